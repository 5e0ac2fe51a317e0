/*
 * Keeps one fixed table that pairs each attribute name with its ID3v2.3 frame id and text field.
 * Lookups scan it in order, and the list of names is built from it once.
 */
#include "tagwrite/tagfields.h"

#include "tagwrite/tagwriter.h"

namespace tagwrite {

const TagFieldDef (&TagFieldTable())[17]
{
    // A function-local static is built on its first call. Its order sets the order of
    // TagAttributeNames.
    static const TagFieldDef table[17] = {
        {"WM/TrackNumber", "TRCK", &TMyTagTexts::Track},
        {"Title", "TIT2", &TMyTagTexts::Title},
        {"Author", "TPE1", &TMyTagTexts::Artist},
        {"WM/AlbumTitle", "TALB", &TMyTagTexts::Album},
        {"WM/AlbumArtist", "TPE2", &TMyTagTexts::AlbumArtist},
        {"WM/Writer", "TEXT", &TMyTagTexts::Writer},
        {"WM/Composer", "TCOM", &TMyTagTexts::Composer},
        {"WM/Conductor", "TPE3", &TMyTagTexts::Conductor},
        {"WM/Genre", "TCON", &TMyTagTexts::Genre},
        {"WM/Year", "TYER", &TMyTagTexts::Year},
        {"WM/PartOfSet", "TPOS", &TMyTagTexts::PartOfSet},
        {"WM/Publisher", "TPUB", &TMyTagTexts::Publisher},
        {"WM/OriginalArtist", "TOPE", &TMyTagTexts::OriginalArtist},
        {"WM/OriginalAlbumTitle", "TOAL", &TMyTagTexts::OriginalAlbum},
        {"WM/OriginalLyricist", "TOLY", &TMyTagTexts::OriginalLyricist},
        {"Description", "COMM", &TMyTagTexts::Comment},
        {"WM/Lyrics", "USLT", &TMyTagTexts::Lyrics},
    };
    return table;
}

const TagFieldDef *FindTagField(QStringView attribute)
{
    // A linear scan of 17 entries. The match is exact and case-sensitive, so "title" finds
    // nothing.
    for (const TagFieldDef &def : TagFieldTable())
        if (attribute == QLatin1StringView(def.attribute))
            return &def;
    return nullptr;
}

const QList<QString> &TagAttributeNames()
{
    // Built on the first call, with the language making that first build happen once across
    // threads. It is returned by reference, so every caller shares one list.
    static const QList<QString> names = [] {
        QList<QString> list;
        for (const TagFieldDef &def : TagFieldTable())
            list.append(QString::fromLatin1(def.attribute));
        return list;
    }();
    return names;
}

} // namespace tagwrite
