#include "engine/mediadetails.h"

#include "engine/discovery.h"
#include "engine/gstsupport.h"
#include "platform/files.h"
#include "tags/mytag.h"

#include <QSet>

#include <cmath>

namespace engine {

namespace {

// A shown value is cut after this many characters (lyrics and comments can be very long, and a
// broken tag can hold megabytes); a tag with more values than this shows the first ones.
constexpr int kMaxValueChars = 4096;
constexpr guint kMaxValues = 64;

// The editable fields under their established names, in the order shown: the GStreamer tags a
// name is read from (first one present wins), and the text our own tag readers give for it.
// GStreamer has no tag for the writer and the "original" fields; our readers do.
struct EditableName {
    const char *attribute;
    const char *tags[2];
    QString TMyTagTexts::*field;
};

const EditableName kEditableNames[] = {
    {"Title", {GST_TAG_TITLE, nullptr}, &TMyTagTexts::Title},
    {"Author", {GST_TAG_ARTIST, nullptr}, &TMyTagTexts::Artist},
    {"WM/AlbumTitle", {GST_TAG_ALBUM, nullptr}, &TMyTagTexts::Album},
    {"WM/AlbumArtist", {GST_TAG_ALBUM_ARTIST, nullptr}, &TMyTagTexts::AlbumArtist},
    {"WM/Writer", {nullptr, nullptr}, &TMyTagTexts::Writer},
    {"WM/Composer", {GST_TAG_COMPOSER, nullptr}, &TMyTagTexts::Composer},
    {"WM/Conductor", {GST_TAG_CONDUCTOR, nullptr}, &TMyTagTexts::Conductor},
    {"WM/Genre", {GST_TAG_GENRE, nullptr}, &TMyTagTexts::Genre},
    {"WM/Year", {GST_TAG_DATE_TIME, GST_TAG_DATE}, &TMyTagTexts::Year},
    {"WM/PartOfSet", {GST_TAG_ALBUM_VOLUME_NUMBER, nullptr}, &TMyTagTexts::PartOfSet},
    {"WM/Publisher", {GST_TAG_PUBLISHER, nullptr}, &TMyTagTexts::Publisher},
    {"WM/OriginalArtist", {nullptr, nullptr}, &TMyTagTexts::OriginalArtist},
    {"WM/OriginalAlbumTitle", {nullptr, nullptr}, &TMyTagTexts::OriginalAlbum},
    {"WM/OriginalLyricist", {nullptr, nullptr}, &TMyTagTexts::OriginalLyricist},
    {"WM/Lyrics", {GST_TAG_LYRICS, nullptr}, &TMyTagTexts::Lyrics},
    {"Description", {GST_TAG_COMMENT, nullptr}, &TMyTagTexts::Comment},
    {"WM/TrackNumber", {GST_TAG_TRACK_NUMBER, nullptr}, &TMyTagTexts::Track},
};

QString Capped(QString text)
{
    if (text.size() <= kMaxValueChars)
        return text;
    int cut = kMaxValueChars;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    text.truncate(cut);
    return text + QChar(0x2026);
}

// A value as text. Bytes are never shown: a buffer or sample (a picture, a private frame) is
// described by its type and size.
QString ValueText(const GValue *value)
{
    const GType type = G_VALUE_TYPE(value);
    if (type == G_TYPE_STRING)
        return Capped(QString::fromUtf8(g_value_get_string(value)));
    if (type == GST_TYPE_SAMPLE || type == GST_TYPE_BUFFER) {
        GstBuffer *buffer = nullptr;
        QString kind;
        if (type == GST_TYPE_SAMPLE) {
            GstSample *sample = gst_value_get_sample(value);
            buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
            GstCaps *caps = sample ? gst_sample_get_caps(sample) : nullptr;
            const GstStructure *about = sample ? gst_sample_get_info(sample) : nullptr;
            if (caps && gst_caps_get_size(caps) > 0)
                kind = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
            else if (about)
                kind = QString::fromUtf8(gst_structure_get_name(about));
        } else {
            buffer = gst_value_get_buffer(value);
        }
        const QString size = QStringLiteral("%1 bytes").arg(buffer ? gst_buffer_get_size(buffer) : 0);
        return kind.isEmpty() ? size : kind + QStringLiteral(", ") + size;
    }
    if (type == GST_TYPE_DATE_TIME) {
        GstDateTime *dt = static_cast<GstDateTime *>(g_value_get_boxed(value));
        return dt ? TakeGString(gst_date_time_to_iso8601_string(dt)) : QString();
    }
    if (type == G_TYPE_DATE) {
        const GDate *date = static_cast<const GDate *>(g_value_get_boxed(value));
        if (!date || !g_date_valid(date))
            return {};
        return QString::asprintf("%04d-%02d-%02d", int(g_date_get_year(date)), int(g_date_get_month(date)),
                                 int(g_date_get_day(date)));
    }
    if (gchar *text = gst_value_serialize(value))
        return Capped(TakeGString(text));
    return QString::fromUtf8(g_type_name(type));
}

// Every value of a tag, joined.
QString TagText(const GstTagList *tags, const char *tag)
{
    const guint count = std::min(gst_tag_list_get_tag_size(tags, tag), kMaxValues);
    QString text;
    for (guint i = 0; i < count && text.size() <= kMaxValueChars; ++i) {
        const GValue *value = gst_tag_list_get_value_index(tags, tag, i);
        if (!value)
            continue;
        const QString one = ValueText(value);
        if (one.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("; ");
        text += one;
    }
    return Capped(text);
}

// The year of a date or date-time tag.
QString YearText(const GstTagList *tags, const char *tag)
{
    const GValue *value = gst_tag_list_get_value_index(tags, tag, 0);
    if (!value)
        return {};
    if (G_VALUE_TYPE(value) == GST_TYPE_DATE_TIME) {
        GstDateTime *dt = static_cast<GstDateTime *>(g_value_get_boxed(value));
        return dt && gst_date_time_has_year(dt) ? QString::number(gst_date_time_get_year(dt)) : QString();
    }
    if (G_VALUE_TYPE(value) == G_TYPE_DATE) {
        const GDate *date = static_cast<const GDate *>(g_value_get_boxed(value));
        return date && g_date_valid(date) ? QString::number(g_date_get_year(date)) : QString();
    }
    return {};
}

// The tags of every stream and of the container, each tag once (the first stream that has it
// gives its values).
GstTagList *AllTags(GstDiscovererInfo *info)
{
    GstTagList *all = gst_tag_list_new_empty();
    ForEachStream(info, [all](GstDiscovererStreamInfo *stream) {
        const GstTagList *tags = GST_IS_DISCOVERER_CONTAINER_INFO(stream)
                                     ? gst_discoverer_container_info_get_tags(GST_DISCOVERER_CONTAINER_INFO(stream))
                                     : gst_discoverer_stream_info_get_tags(stream);
        if (tags)
            gst_tag_list_insert(all, tags, GST_TAG_MERGE_KEEP);
    });
    return all;
}

// Bits per second from a tag list: the measured rate, else the nominal one; 0 without either.
qint64 TaggedBitRate(const GstTagList *tags)
{
    guint rate = 0;
    if (tags && (gst_tag_list_get_uint(tags, GST_TAG_BITRATE, &rate) ||
                 gst_tag_list_get_uint(tags, GST_TAG_NOMINAL_BITRATE, &rate)))
        return rate;
    return 0;
}

// The container's rate; else the sum over the sound and picture streams when every one of them
// tells its rate (a partial sum would understate the file); else 0.
qint64 StreamBitRate(GstDiscovererInfo *info)
{
    qint64 container = 0;
    qint64 sum = 0;
    bool complete = true;
    int counted = 0;
    ForEachStream(info, [&](GstDiscovererStreamInfo *stream) {
        if (GST_IS_DISCOVERER_CONTAINER_INFO(stream)) {
            if (container == 0)
                container = TaggedBitRate(gst_discoverer_container_info_get_tags(GST_DISCOVERER_CONTAINER_INFO(stream)));
            return;
        }
        qint64 rate = 0;
        if (GST_IS_DISCOVERER_AUDIO_INFO(stream)) {
            rate = TaggedBitRate(gst_discoverer_stream_info_get_tags(stream));
            if (rate == 0)
                rate = gst_discoverer_audio_info_get_bitrate(GST_DISCOVERER_AUDIO_INFO(stream));
        } else if (GST_IS_DISCOVERER_VIDEO_INFO(stream)) {
            if (gst_discoverer_video_info_is_image(GST_DISCOVERER_VIDEO_INFO(stream)))
                return;
            rate = TaggedBitRate(gst_discoverer_stream_info_get_tags(stream));
            if (rate == 0)
                rate = gst_discoverer_video_info_get_bitrate(GST_DISCOVERER_VIDEO_INFO(stream));
        } else {
            return;
        }
        ++counted;
        if (rate > 0)
            sum += rate;
        else
            complete = false;
    });
    if (container > 0)
        return container;
    return complete && counted > 0 ? sum : 0;
}

// Facts of the streams that tags do not always carry, under GStreamer's names: the container and
// codec descriptions, and the channels and sample rate of the first sound stream.
QList<TMyMediaAttribute> StreamFacts(GstDiscovererInfo *info)
{
    QList<TMyMediaAttribute> facts;
    QSet<QString> named;
    const auto add = [&](const char *name, const QString &value) {
        const QString key = QString::fromLatin1(name);
        if (!value.isEmpty() && !named.contains(key)) {
            named.insert(key);
            facts.append({key, Capped(value)});
        }
    };
    ForEachStream(info, [&](GstDiscovererStreamInfo *stream) {
        QString description;
        if (GstCaps *caps = gst_discoverer_stream_info_get_caps(stream)) {
            description = TakeGString(gst_pb_utils_get_codec_description(caps));
            gst_caps_unref(caps);
        }
        if (GST_IS_DISCOVERER_CONTAINER_INFO(stream)) {
            add(GST_TAG_CONTAINER_FORMAT, description);
        } else if (GST_IS_DISCOVERER_AUDIO_INFO(stream)) {
            auto *audio = GST_DISCOVERER_AUDIO_INFO(stream);
            add(GST_TAG_AUDIO_CODEC, description);
            if (const guint channels = gst_discoverer_audio_info_get_channels(audio))
                add("channels", QString::number(channels));
            if (const guint rate = gst_discoverer_audio_info_get_sample_rate(audio))
                add("rate", QString::number(rate));
        } else if (GST_IS_DISCOVERER_VIDEO_INFO(stream)) {
            if (!gst_discoverer_video_info_is_image(GST_DISCOVERER_VIDEO_INFO(stream)))
                add(GST_TAG_VIDEO_CODEC, description);
        } else if (GST_IS_DISCOVERER_SUBTITLE_INFO(stream)) {
            add(GST_TAG_SUBTITLE_CODEC, description);
        }
    });
    return facts;
}

} // namespace

TMyMediaDetails DiscoverMediaDetails(const QString &fileName, std::chrono::milliseconds timeout)
{
    const DiscoveryClock::time_point deadline = DiscoveryClock::now() + timeout;
    DiscovererInfoRef info = DiscoverFile(fileName, timeout);
    if (!info)
        return {};
    const TMediaInfo media = MediaInfoOfDiscovery(info.get(), fileName, deadline);
    if (DiscoveryClock::now() > deadline)
        return {};

    TMyMediaDetails details;
    details.ok = true;
    details.durationMs = qint64(std::llround(media.Duration * 1000.0));
    details.width = media.Width;
    details.height = media.Height;
    details.frameRate = media.FrameRate;

    const qint64 fileSize = platform::GetFileStatus(fileName).size;
    details.bitRate = StreamBitRate(info.get());
    // The streams' rates are often the encoder's nominal one, read from the first frame; in a
    // variable-rate MP3 that frame carries the rate of its header, not of the music (224 kbit/s for
    // a file that averages 32). Where the stated rate is far from the file's own average, the
    // average is what the file has.
    if (fileSize > 0 && media.Duration > 0) {
        const qint64 average = qint64(std::llround(double(fileSize) * 8.0 / media.Duration));
        if (details.bitRate == 0 || details.bitRate * 4 > average * 5 || details.bitRate * 4 < average * 3)
            details.bitRate = average;
    }

    QList<TMyMediaAttribute> &rows = details.attributes;
    const auto addRow = [&rows](const QString &name, const QString &value) {
        if (!value.isEmpty())
            rows.append({name, value});
    };
    if (details.durationMs > 0)
        addRow(QStringLiteral("Duration"), QString::number(details.durationMs / 1000));
    if (fileSize > 0)
        addRow(QStringLiteral("FileSize"), QString::number(fileSize));
    if (details.frameRate > 0)
        addRow(QStringLiteral("FrameRate"), QString::number(std::llround(details.frameRate * 1000.0)));
    if (details.bitRate > 0)
        addRow(QStringLiteral("BitRate"), QString::number(details.bitRate));

    // The editable fields: what our own readers find in an MP3 or ASF file comes first (they are
    // what the fields show and what a write replaces, and they read text in the local code page
    // where GStreamer guesses Latin-1), then GStreamer's tags.
    GstTagList *tags = AllTags(info.get());
    TMyTag ownTag(fileName);
    const TMyTagTexts &own = ownTag.Texts();
    QSet<QString> used;
    for (const EditableName &name : kEditableNames) {
        QString value = own.*name.field;
        if (name.field == &TMyTagTexts::Title && value == ownTag.BaseName())
            value.clear();  // our reader puts the file's name in an empty title
        for (const char *tag : name.tags) {
            if (!tag)
                continue;
            QString tagged = name.field == &TMyTagTexts::Year ? YearText(tags, tag) : TagText(tags, tag);
            if (tagged.isEmpty())
                continue;
            used.insert(QString::fromLatin1(tag));
            if (value.isEmpty())
                value = tagged;
            break;
        }
        addRow(QString::fromLatin1(name.attribute), Capped(value));
    }

    // Every other tag under GStreamer's own name.
    const gint count = gst_tag_list_n_tags(tags);
    for (gint i = 0; i < count; ++i) {
        const char *tag = gst_tag_list_nth_tag_name(tags, guint(i));
        const QString name = QString::fromUtf8(tag);
        if (used.contains(name))
            continue;
        used.insert(name);
        addRow(name, TagText(tags, tag));
    }
    gst_tag_list_unref(tags);

    for (const TMyMediaAttribute &fact : StreamFacts(info.get()))
        if (!used.contains(fact.name))
            rows.append(fact);
    return details;
}

} // namespace engine
