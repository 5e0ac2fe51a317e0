/*
 * Builds the version-information page: a header with the window icon, product title, version and
 * comments, a listing of shortcut rows drawn by a private delegate, and a footer with the help
 * address and a close button. Its commands are actions added to the page with a
 * widget-with-children shortcut context, so their keys act only while focus is inside the page.
 * actHelp_UpdateExecute fills the listing from the key and gesture tables at construction and
 * again on request, keeping the top row. The arrow actions, the wheel and the F10 release all
 * scroll through Scroll or pop the menu through an action, and the help label behaves as a link
 * through the event filter.
 */
#include "customise/customversioninfo.h"

#include "custom/keybindings.h"
#include "customise/shortcutlisting.h"
#include "lists/fileutils.h"
#include "platform/process.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// Every listing row is this many pixels tall, whatever the font; sizeHint keeps only the width of
// the default hint.
constexpr int kRowHeight = 16;

// The leading tab only marks a heading and is cut off before drawing.
bool IsHeading(const QString &row) { return row.startsWith(QLatin1Char('\t')); }

// Headings on the button face, the divider as a line, entries as plain text in one line.
class TMyListingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString row = index.data(Qt::DisplayRole).toString();
        const bool heading = IsHeading(row);
        const QPalette &pal = option.palette;
        // save and restore keep this row's pen and font from carrying over to the next row drawn
        // with the same painter.
        painter->save();
        // The background is filled by hand: headings take the button colour, other rows the base
        // colour, and no selection highlight is ever drawn.
        painter->fillRect(option.rect, heading ? pal.button() : pal.base());
        painter->setPen(heading ? pal.buttonText().color() : pal.text().color());
        // The heading marker is dropped, so a row "\tFile" shows as "File".
        const QString text = heading ? row.mid(1) : row;
        QRect r = option.rect;
        // Example for a row 200 pixels wide from x=0: text is drawn from x=10 to x=197 (8 pixels
        // of indent plus 2 of padding), the divider "-" runs from x=2 to x=197 with no indent, and
        // an empty row only gets its background.
        if (text != QLatin1String("-"))
            r.setLeft(r.left() + 8);
        if (!text.isEmpty())
            r.adjust(2, 0, -2, 0);
        if (text == QLatin1String("-")) {
            const int y = r.center().y();
            painter->drawLine(r.left(), y, r.right(), y);
        } else if (!text.isEmpty()) {
            painter->setFont(option.font);
            // TextSingleLine keeps a line break in the row from wrapping it past the fixed row
            // height.
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the height is forced; the width is what the default delegate measures.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }
};

} // namespace

// The named family is asked for first; the monospace style hint and fixed pitch let font matching
// fall back to another fixed-pitch font when it is missing. The size is in pixels, so it does not
// follow the screen's dots per inch.
QFont ListingFont(int pixelSize)
{
    QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

// Commands must exist before the controls, because CreateControls connects btnClose to
// actFile_Close; the listing is filled last, once lstHelp_ShortCutKey exists.
TApp_CustomVersionInfo::TApp_CustomVersionInfo(const QString &helpAddress, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("App_CustomVersionInfo"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setMinimumSize(480, 280);
    CreateCommands();
    CreateControls(helpAddress);
    actHelp_UpdateExecute();
}

void TApp_CustomVersionInfo::CreateCommands()
{
    // Each action is owned by and added to the page, and its key fires only while focus is on the
    // page or one of its children.
    auto command = [this](const char16_t *name, const char16_t *caption, const QKeySequence &key) {
        auto *a = new QAction(QString::fromUtf16(caption), this);
        a->setObjectName(QString::fromUtf16(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    actFile_Close = command(u"actFile_Close", u"閉じる(&C)", QKeySequence(Qt::ALT | Qt::Key_F4));
    actFile_Close->setToolTip(QStringLiteral("閉じる"));
    connect(actFile_Close, &QAction::triggered, this, &TApp_CustomVersionInfo::closeRequested);
    // Up and Down scroll the listing one row each, since the list takes no focus and never sees
    // the arrow keys itself.
    actScroll_Up = command(u"actScroll_Up", u"↑", QKeySequence(Qt::Key_Up));
    connect(actScroll_Up, &QAction::triggered, this, [this] { Scroll(-1); });
    actScroll_Down = command(u"actScroll_Down", u"↓", QKeySequence(Qt::Key_Down));
    connect(actScroll_Down, &QAction::triggered, this, [this] { Scroll(+1); });
    actHelp_OnlineHelp = command(u"actHelp_OnlineHelp", u"オンラインヘルプ(&H)", QKeySequence(Qt::SHIFT | Qt::Key_F1));
    connect(actHelp_OnlineHelp, &QAction::triggered, this, &TApp_CustomVersionInfo::actHelp_OnlineHelpExecute);
    // No key: actHelp_Update and actMenu_Popup run only when triggered, actMenu_Popup by
    // PageKeyUp.
    actHelp_Update = command(u"actHelp_Update", u"作成", QKeySequence());
    connect(actHelp_Update, &QAction::triggered, this, &TApp_CustomVersionInfo::actHelp_UpdateExecute);
    actMenu_Popup = command(u"actMenu_Popup", u"メニュー表示", QKeySequence());
    connect(actMenu_Popup, &QAction::triggered, this, [this] { mnuHelp->popup(mapToGlobal(QPoint(0, 0))); });

    mnuHelp = new QMenu(this);
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->addAction(actHelp_OnlineHelp);
    mnuHelp->addSeparator();
    mnuHelp->addAction(actFile_Close);
    // A right click anywhere pops mnuHelp at the click point; the listing sets NoContextMenu,
    // which defers its right clicks to this page.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) { mnuHelp->popup(mapToGlobal(pos)); });
}

void TApp_CustomVersionInfo::CreateControls(const QString &helpAddress)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    auto *header = new QHBoxLayout;
    imgHelp_Icon = new QLabel(this);
    imgHelp_Icon->setObjectName(QStringLiteral("imgHelp_Icon"));
    imgHelp_Icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    imgHelp_Icon->setFixedSize(32, 32);
    auto *titles = new QVBoxLayout;
    lblHelp_Ver = new QLabel(QStringLiteral("%1:Ver %2").arg(ProductTitle(), ExecutableVersion()), this);
    lblHelp_Ver->setObjectName(QStringLiteral("lblHelp_Ver"));
    lblHelp_Ver->setFont(ListingFont(14));
    lblHelp_Text = new QLabel(ExecutableComments(), this);
    lblHelp_Text->setObjectName(QStringLiteral("lblHelp_Text"));
    titles->addWidget(lblHelp_Ver);
    titles->addWidget(lblHelp_Text);
    header->addWidget(imgHelp_Icon, 0, Qt::AlignTop);
    header->addLayout(titles, 1);
    column->addLayout(header);

    lstHelp_ShortCutKey = new QListWidget(this);
    lstHelp_ShortCutKey->setObjectName(QStringLiteral("lstHelp_ShortCutKey"));
    lstHelp_ShortCutKey->setFrameShape(QFrame::NoFrame);
    lstHelp_ShortCutKey->setFont(ListingFont());
    // Uniform sizes let the view measure a single row, which holds because every row's hint is
    // kRowHeight tall.
    lstHelp_ShortCutKey->setUniformItemSizes(true);
    lstHelp_ShortCutKey->setItemDelegate(new TMyListingDelegate(lstHelp_ShortCutKey));
    lstHelp_ShortCutKey->setSelectionMode(QAbstractItemView::NoSelection);
    lstHelp_ShortCutKey->setFocusPolicy(Qt::NoFocus);
    // With ScrollPerItem the scroll bar counts rows, so Scroll(+1) moves exactly one row.
    lstHelp_ShortCutKey->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    lstHelp_ShortCutKey->setContextMenuPolicy(Qt::NoContextMenu);  // the page's menu
    column->addWidget(lstHelp_ShortCutKey, 1);

    auto *footer = new QHBoxLayout;
    lblHelp_URL = new QLabel(helpAddress, this);
    lblHelp_URL->setObjectName(QStringLiteral("lblHelp_URL"));
    lblHelp_URL->setToolTip(QStringLiteral("オンラインヘルプを表示"));
    // The label takes the palette's link colour; the hover underline and the click come from
    // eventFilter.
    QPalette link = lblHelp_URL->palette();
    link.setColor(QPalette::WindowText, link.color(QPalette::Link));
    lblHelp_URL->setPalette(link);
    lblHelp_URL->installEventFilter(this);
    btnClose = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // The button and Alt+F4 both run actFile_Close, which emits closeRequested.
    connect(btnClose, &QPushButton::clicked, actFile_Close, &QAction::trigger);
    footer->addWidget(lblHelp_URL);
    footer->addStretch(1);
    footer->addWidget(btnClose);
    column->addLayout(footer);
}

void TApp_CustomVersionInfo::actHelp_UpdateExecute()
{
    // The scroll value is a row index here; putting it back after refilling keeps the same top
    // row, clamped by the scroll bar when the new listing is shorter.
    const int top = lstHelp_ShortCutKey->verticalScrollBar()->value();
    lstHelp_ShortCutKey->clear();
    lstHelp_ShortCutKey->addItems(ShortCutListing(KeyBindings(), GestureBindings()));
    lstHelp_ShortCutKey->verticalScrollBar()->setValue(top);
}

// The label's current text is what opens, so the address given to the constructor is the one used.
void TApp_CustomVersionInfo::actHelp_OnlineHelpExecute() { platform::OpenWithDesktop(lblHelp_URL->text()); }

void TApp_CustomVersionInfo::Scroll(int rows)
{
    QScrollBar *bar = lstHelp_ShortCutKey->verticalScrollBar();
    // The scroll bar clamps the value, so scrolling above the first row or past the last does
    // nothing.
    bar->setValue(bar->value() + rows);
}

bool TApp_CustomVersionInfo::PageWheel(QWheelEvent *event)
{
    // Only the direction counts: a positive vertical delta is one row up; any other, zero or a
    // purely horizontal wheel included, is one row down. The event is always reported as handled.
    const int delta = event->angleDelta().y();
    Scroll(delta > 0 ? -1 : +1);
    return true;
}

bool TApp_CustomVersionInfo::PageKeyUp(QKeyEvent *event)
{
    // Shift is allowed: Shift+F10 pops the menu, while Ctrl+F10 or Alt+F10 returns false and is
    // left to the caller.
    if (event->key() != Qt::Key_F10 || (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return false;
    actMenu_Popup->trigger();
    return true;
}

bool TApp_CustomVersionInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The font is copied so only its underline changes; a release of any mouse button over the
    // label opens the help and is consumed, and every other event goes on to the base filter.
    if (watched == lblHelp_URL) {
        QFont font = lblHelp_URL->font();
        switch (event->type()) {
        case QEvent::Enter:
            font.setUnderline(true);
            lblHelp_URL->setFont(font);
            lblHelp_URL->setCursor(Qt::PointingHandCursor);
            break;
        case QEvent::Leave:
            font.setUnderline(false);
            lblHelp_URL->setFont(font);
            lblHelp_URL->unsetCursor();
            break;
        case QEvent::MouseButtonRelease:
            actHelp_OnlineHelp->trigger();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
