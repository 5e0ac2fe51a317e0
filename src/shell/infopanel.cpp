/*
 * Builds the information panel from one table of rows and fills and empties its value labels. Each
 * row gives a caption, the object names of its two labels and the panel member that receives the
 * value label. The constructor walks the table, so the five named members are set when it returns.
 * Clear walks the same table and empties only the values; the captions stay.
 */
#include "shell/infopanel.h"

#include "shell/playerbinding.h"

#include <QGridLayout>
#include <QLabel>


namespace {

struct InfoRow {
    const char16_t *caption;
    const char16_t *captionName;
    const char16_t *name;
    // The constructor stores the new value label through this member pointer, so each row's label
    // and its named field stay matched.
    QLabel *TMyInfoPanel::*value;
};

constexpr InfoRow kRows[] = {
    {u"ファイル名", u"lblFileName", u"Label_FileName", &TMyInfoPanel::Label_FileName},
    {u"タイトル", u"lblTitle", u"Label_Title", &TMyInfoPanel::Label_Title},
    {u"アーティスト", u"lblArtist", u"Label_Artist", &TMyInfoPanel::Label_Artist},
    {u"アルバム", u"lblAlbum", u"Label_Album", &TMyInfoPanel::Label_Album},
    {u"ファイル情報", u"lblFileInfo", u"Label_FileInfo", &TMyInfoPanel::Label_FileInfo},
};

} // namespace

TMyInfoPanel::TMyInfoPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlInfo"));
    setFixedHeight(81);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    int row = 0;
    for (const InfoRow &r : kRows) {
        auto *caption = new QLabel(QString::fromUtf16(r.caption), this);
        caption->setObjectName(QString::fromUtf16(r.captionName));
        auto *value = new QLabel(this);
        value->setObjectName(QString::fromUtf16(r.name));
        value->setTextFormat(Qt::PlainText);
        value->setMinimumWidth(1);
        // A long value does not widen the panel or the window: Ignored horizontally, with a
        // minimum width of 1, lets the label be cut to the space the grid gives it.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        this->*r.value = value;
        ++row;
    }
    // The value column takes all spare width; the captions keep their own.
    grid->setColumnStretch(1, 1);
}

void TMyInfoPanel::ShowEntry(const QString &shownName, const TMyShownTags &tags)
{
    Label_FileName->setText(shownName);
    Label_Title->setText(tags.Title);
    Label_Artist->setText(tags.Artist);
    Label_Album->setText(tags.Album);
}

void TMyInfoPanel::ShowFileInfo(const QString &text)
{
    if (Label_FileInfo->text() != text)
        Label_FileInfo->setText(text);
}

void TMyInfoPanel::ClearFileInfo() { Label_FileInfo->clear(); }

void TMyInfoPanel::Clear()
{
    for (const InfoRow &r : kRows)
        (this->*r.value)->clear();
}
