/*
 * Holds the property window's 17 field descriptions, the tag-text member each field reads, and the
 * order the edits are made in. PropertyFields and PropertyWriteOrder hand out the constant tables,
 * and PropertyFieldSource reads one field's text from a tag. The tables share one index: entry i
 * of kFields and kSources describe the same field, and kWriteOrder holds such indexes, so adding
 * or moving a field means changing all three in step.
 */
#include "property/propertyfields.h"

namespace {

// The trailing true is Memo; only the comment and lyrics entries set it, which makes them the two
// multi-line edits.
constexpr std::array<TMyPropertyField, 17> kFields = {{
    {u"pnlTrack", u"edtTrack", u" トラック", u"WM/TrackNumber", u"トラックの番号、セット中の位置"},
    {u"pnlTitle", u"edtTitle", u" タイトル", u"Title", u"タイトル、曲名"},
    {u"pnlArtist", u"edtArtist", u" アーティスト", u"Author", u"主なアーティストや演奏家、ソリスト、演奏グループ、主な出演者など"},
    {u"pnlAlbum", u"edtAlbum", u" アルバム", u"WM/AlbumTitle", u"アルバム名や映画、ショーのタイトル"},
    {u"pnlAlbumArtist", u"edtAlbumArtist", u" アルバムのアーティスト", u"WM/AlbumArtist", u"バンド、オーケストラ、伴奏など"},
    {u"pnlWriter", u"edtWriter", u" 作詞家", u"WM/Writer", u"作詞家、ライター"},
    {u"pnlComposer", u"edtComposer", u" 作曲家", u"WM/Composer", u"作曲家"},
    {u"pnlConductor", u"edtConductor", u" 指揮者", u"WM/Conductor", u"指揮者"},
    {u"pnlGenre", u"edtGenre", u" ジャンル", u"WM/Genre", u"ジャンル"},
    {u"pnlYear", u"edtYear", u" 年", u"WM/Year", u"発表した年、演奏した年など"},
    {u"pnlPartOfSet", u"edtPartOfSet", u" セット", u"WM/PartOfSet", u"2枚組みアルバムの1枚目など"},
    {u"pnlPublisher", u"edtPublisher", u" レーベル/スタジオ", u"WM/Publisher", u"レーベル/スタジオ、出版社"},
    {u"pnlOriginalArtist", u"edtOriginalArtist", u" オリジナルのアーティスト", u"WM/OriginalArtist", u"オリジナルのアーティストや演奏者"},
    {u"pnlOriginalAlbum", u"edtOriginalAlbum", u" オリジナルのアルバム", u"WM/OriginalAlbumTitle", u"オリジナルのアルバム名や映画、ショーのタイトル"},
    {u"pnlOriginalWriter", u"edtOriginalWriter", u" オリジナルの作詞家", u"WM/OriginalLyricist", u"オリジナルの作詞家、文書作成者"},
    {u"pnlComment", u"edtComment", u" コメント", u"Description", u"コメント、説明", true},
    {u"pnlLyrics", u"edtLyrics", u" 歌詞", u"WM/Lyrics", u"歌詞", true},
}};

// Where each field's text lives in the tag record, in the order of kFields.
constexpr std::array<QString TMyTagTexts::*, 17> kSources = {
    &TMyTagTexts::Track,          &TMyTagTexts::Title,          &TMyTagTexts::Artist,
    &TMyTagTexts::Album,          &TMyTagTexts::AlbumArtist,    &TMyTagTexts::Writer,
    &TMyTagTexts::Composer,       &TMyTagTexts::Conductor,      &TMyTagTexts::Genre,
    &TMyTagTexts::Year,           &TMyTagTexts::PartOfSet,      &TMyTagTexts::Publisher,
    &TMyTagTexts::OriginalArtist, &TMyTagTexts::OriginalAlbum,  &TMyTagTexts::OriginalLyricist,
    &TMyTagTexts::Comment,        &TMyTagTexts::Lyrics,
};

// Lyrics (16) and comment (15) come first, then 0 to 14 in table order; each index from 0 to 16
// appears exactly once.
constexpr std::array<int, 17> kWriteOrder = {16, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

} // namespace

const std::array<TMyPropertyField, 17> &PropertyFields() { return kFields; }

const std::array<int, 17> &PropertyWriteOrder() { return kWriteOrder; }

QString PropertyFieldSource(const TMyTag &tag, int field)
{
    // An index outside 0..16 gives an empty string instead of reading past the table.
    if (field < 0 || field >= int(kSources.size()))
        return {};
    // The title is the one field not read straight from the texts, because TitleOrName supplies
    // its fallback. Comparing member pointers ties this to the member, not to index 1.
    if (kSources[size_t(field)] == &TMyTagTexts::Title)
        return tag.TitleOrName();
    // Every other field reads its member through the pointer-to-member, e.g. field 3 gives
    // tag.Texts().Album.
    return tag.Texts().*kSources[size_t(field)];
}
