#include "tagwrite/tagsave.h"

#include "tagwrite/tagfields.h"

#include <QFile>

#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

namespace tagwrite {
namespace {

TagLib::String ToTagString(const QString &text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

// Every frame we make says UTF-16 itself; TagLib's default encoding is never touched, so the
// frames we leave alone keep the encoding they were stored in.
void SetId3Frame(TagLib::ID3v2::Tag *tag, const TagFieldDef &def, const QString &value)
{
    const TagLib::ByteVector id(def.frame, 4);
    tag->removeFrames(id);
    if (id == "TYER")
        tag->removeFrames("TDRC");  // how TagLib holds a read TYER
    if (value.isEmpty())
        return;
    if (id == "COMM") {
        auto *frame = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF16);
        frame->setLanguage("jpn");
        frame->setText(ToTagString(value));
        tag->addFrame(frame);
    } else if (id == "USLT") {
        auto *frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF16);
        frame->setLanguage("jpn");
        frame->setText(ToTagString(value));
        tag->addFrame(frame);
    } else {
        auto *frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF16);
        frame->setText(ToTagString(value));
        tag->addFrame(frame);
    }
}

bool SaveMpeg(const QString &path, const QList<TagFieldEdit> &edits, const QList<TagFieldEdit> &seed,
              bool *unsupported)
{
    const QByteArray name = QFile::encodeName(path);
    TagLib::MPEG::File file(name.constData(), false);
    // A file without one MPEG audio frame is no MP3, whatever its name says.
    if (!file.isValid() || file.firstFrameOffset() < 0) {
        *unsupported = true;
        return false;
    }
    if (!file.hasID3v2Tag()) {
        for (const TagFieldEdit &edit : seed)
            if (const TagFieldDef *def = FindTagField(edit.attribute); def && !edit.value.isEmpty())
                SetId3Frame(file.ID3v2Tag(true), *def, edit.value);
    }
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    for (const TagFieldEdit &edit : edits)
        if (const TagFieldDef *def = FindTagField(edit.attribute))
            SetId3Frame(tag, *def, edit.value);
    // Only the ID3v2 tag, as version 2.3; an ID3v1 tag is neither stripped nor filled (a copy
    // there would bring a cleared field back through the v1 tag).
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3,
                     TagLib::File::DoNotDuplicate);
}

bool SaveAsf(const QString &path, const QList<TagFieldEdit> &edits, bool *unsupported)
{
    const QByteArray name = QFile::encodeName(path);
    TagLib::ASF::File file(name.constData(), false);
    if (!file.isValid() || !file.tag()) {
        *unsupported = true;
        return false;
    }
    TagLib::ASF::Tag *tag = file.tag();
    for (const TagFieldEdit &edit : edits) {
        const TagLib::String value = ToTagString(edit.value);
        // The content description holds these three; the rest are attributes.
        if (edit.attribute == u"Title")
            tag->setTitle(value);
        else if (edit.attribute == u"Author")
            tag->setArtist(value);
        else if (edit.attribute == u"Description")
            tag->setComment(value);
        else if (FindTagField(edit.attribute)) {
            const TagLib::String attribute = ToTagString(edit.attribute);
            tag->removeItem(attribute);
            if (edit.value.isEmpty())
                continue;
            if (edit.attribute == u"WM/TrackNumber")
                tag->setAttribute(attribute, TagLib::ASF::Attribute(edit.value.toUInt()));
            else
                tag->setAttribute(attribute, TagLib::ASF::Attribute(value));
        }
    }
    return file.save();
}

} // namespace

MediaKind MediaKindOf(QStringView path)
{
    if (path.endsWith(u".mp3", Qt::CaseInsensitive))
        return MediaKind::Mpeg;
    if (path.endsWith(u".wma", Qt::CaseInsensitive) || path.endsWith(u".wmv", Qt::CaseInsensitive))
        return MediaKind::Asf;
    return MediaKind::None;
}

bool SaveTags(const QString &path, MediaKind kind, const QList<TagFieldEdit> &edits,
              const QList<TagFieldEdit> &seed, bool *unsupported)
{
    *unsupported = false;
    switch (kind) {
    case MediaKind::Mpeg:
        return SaveMpeg(path, edits, seed, unsupported);
    case MediaKind::Asf:
        return SaveAsf(path, edits, unsupported);
    case MediaKind::None:
        break;
    }
    *unsupported = true;
    return false;
}

} // namespace tagwrite
