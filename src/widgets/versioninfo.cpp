/*
 * Builds one version-information dialog, kept in a guarded pointer and created on first use by
 * VersionInfoWindow; the free functions all reach it through that call. The setters change the
 * title, the link address and the note, and resize the dialog so that a 40-pixel header, a footer
 * and an optional note area fit. Arrange then places every child by absolute geometry, and
 * resizeEvent reruns it. Because the dialog deletes itself on close, the next call after a close
 * builds a fresh one, and ReleaseVersionInfo deletes whatever is left.
 */
#include "widgets/versioninfo.h"

#include "lists/fileutils.h"
#include "widgets/appinfo.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// QPointer becomes null when the dialog is destroyed, including the self-deletion on close, so
// VersionInfoWindow can tell that it must build a new one.
QPointer<THelp_VersionInfo> g_box;

} // namespace

THelp_VersionInfo::THelp_VersionInfo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Help_VersionInfo"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QApplication::windowIcon());
    // Takes on stay-on-top from an active window that has it, so that a topmost main window does
    // not cover the box.
    if (const QWidget *main = QApplication::activeWindow(); main && (main->windowFlags() & Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);

    pnlVer = new QWidget(this);
    pnlVer->setObjectName(QStringLiteral("pnlVer"));
    imgIcon = new QLabel(pnlVer);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    imgIcon->setGeometry(4, 4, 32, 32);
    lblHelp_Ver = new QLabel(pnlVer);
    lblHelp_Ver->setObjectName(QStringLiteral("lblHelp_Ver"));
    lblHelp_Description = new QLabel(pnlVer);
    lblHelp_Description->setObjectName(QStringLiteral("lblHelp_Description"));
    lblHelp_Description->setText(ExecutableComments());

    pnlMemo = new QWidget(this);
    pnlMemo->setObjectName(QStringLiteral("pnlMemo"));
    edtMemo = new QPlainTextEdit(pnlMemo);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    edtMemo->setReadOnly(true);
    edtMemo->setFrameShape(QFrame::NoFrame);
    edtMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edtMemo->setBackgroundRole(QPalette::Base);

    pnlCmd = new QWidget(this);
    pnlCmd->setObjectName(QStringLiteral("pnlCmd"));
    lblURL = new QLabel(pnlCmd);
    lblURL->setObjectName(QStringLiteral("lblURL"));
    lblURL->setCursor(Qt::PointingHandCursor);
    lblURL->setForegroundRole(QPalette::Link);
    // Hover underlining and the click are handled in eventFilter rather than through rich-text
    // link handling.
    lblURL->installEventFilter(this);
    btnClose = new QPushButton(QStringLiteral("OK"), pnlCmd);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);  // Esc rejects: closes as well

    // Starts at the design size, which SetVersionMemo then shrinks: with m_memoShown initially
    // true, the empty note removes 214 − 40 − 50 = 124 pixels, leaving 90.
    resize(kDesignWidth, kDesignHeight);
    // The title falls back from the product title to the application title, and then to the
    // executable's file name.
    QString title = ProductTitle();
    if (title.isEmpty())
        title = AppTitle();
    if (title.isEmpty())
        title = ExtractFileName(ExePath());
    SetVersionTitle(title);
    SetVersionMemo(QString());
    lblURL->clear();
}

void THelp_VersionInfo::SetVersionTitle(const QString &title)
{
    m_title = title;
    // "Varnel" becomes "Varnel:", giving "Varnel:Ver <version>"; an empty title stays empty,
    // giving "Ver <version>".
    if (!m_title.isEmpty() && !m_title.endsWith(QLatin1Char(':')))
        m_title += QLatin1Char(':');
    lblHelp_Ver->setText(QStringLiteral("%1Ver %2").arg(m_title, ExecutableVersion()));
    lblHelp_Ver->adjustSize();
}

int THelp_VersionInfo::UrlLineHeight() const { return lblURL->sizeHint().height(); }

void THelp_VersionInfo::SetVersionAddress(const QString &address)
{
    lblURL->setText(address);
    lblURL->adjustSize();
    if (!address.isEmpty()) {
        // The link plus a kUrlLeft margin on each side: a 420-pixel link asks for 436, so a
        // 408-wide box grows. The box only widens here and never narrows.
        const int wanted = lblURL->sizeHint().width() + 2 * kUrlLeft;
        if (width() < wanted)
            resize(wanted, height());
        // The flag keeps a repeated address from adding the line twice; the footer and the dialog
        // grow by the same amount, so the note area keeps its height.
        if (!m_addressShown) {
            m_footerHeight += UrlLineHeight();
            m_addressShown = true;
            resize(width(), height() + UrlLineHeight());
        }
    } else if (m_addressShown) {
        m_footerHeight -= UrlLineHeight();
        m_addressShown = false;
        resize(width(), height() - UrlLineHeight());
    }
    // A hidden dialog's resize event waits until it is shown, and an unchanged size sends none, so
    // the layout is redone here directly.
    Arrange();
}

void THelp_VersionInfo::SetVersionMemo(const QString &text)
{
    // A note made only of whitespace counts as no note.
    const QString note = text.trimmed();
    edtMemo->setPlainText(note);
    if (!note.isEmpty()) {
        m_memoShown = true;
        // Sets the height outright, discarding any height the user gave: 40 + 50 + 80 = 170 while
        // the footer still holds the address line.
        resize(width(), kHeaderHeight + m_footerHeight + kMemoHeight);
    } else if (m_memoShown) {
        // The note area's current height is measured from the present size, so all of it is
        // removed, however the user sized it.
        const int memoHeight = height() - kHeaderHeight - m_footerHeight;
        m_memoShown = false;
        resize(width(), height() - memoHeight);
    }
    Arrange();
}

void THelp_VersionInfo::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Arrange();
}

void THelp_VersionInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The minimum is taken only at the first showing of this dialog object; a box rebuilt after
    // closing takes its own.
    if (!m_shownOnce) {
        m_shownOnce = true;
        setMinimumSize(size());
    }
}

bool THelp_VersionInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblURL) {
        QFont font = lblURL->font();
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
            font.setUnderline(event->type() == QEvent::Enter);
            lblURL->setFont(font);
            break;
        case QEvent::MouseButtonRelease:
            // The release is consumed even when there is no opener or no text.
            if (OpenAddress && !lblURL->text().isEmpty())
                OpenAddress(lblURL->text());
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void THelp_VersionInfo::Arrange()
{
    const int w = width();
    const int h = height();
    // The labels sit beside the 32-pixel icon from x = 44; widths stop at 0 on a narrow box.
    pnlVer->setGeometry(0, 0, w, kHeaderHeight);
    lblHelp_Ver->setGeometry(44, 4, std::max(0, w - 48), 16);
    lblHelp_Description->setGeometry(44, 21, std::max(0, w - 48), 16);
    pnlCmd->setGeometry(0, h - m_footerHeight, w, m_footerHeight);
    pnlMemo->setVisible(m_memoShown);
    // The note panel is still given the space between header and footer while hidden.
    pnlMemo->setGeometry(0, kHeaderHeight, w, std::max(0, h - kHeaderHeight - m_footerHeight));
    edtMemo->setGeometry(8, 0, std::max(0, w - 16), pnlMemo->height());
    lblURL->setVisible(m_addressShown);
    // The button is centred in the footer below the link line: a 50-pixel footer with a 16-pixel
    // line puts it at y = 16 + (50 − 16 − 25) / 2 = 20 and x = (408 − 75) / 2 = 166.
    const int line = m_addressShown ? UrlLineHeight() : 0;
    lblURL->move(kUrlLeft, 2);
    const QSize button(75, 25);
    btnClose->setGeometry((w - button.width()) / 2, line + (m_footerHeight - line - button.height()) / 2,
                          button.width(), button.height());
}

THelp_VersionInfo *VersionInfoWindow(std::function<void(const QString &address)> openAddress)
{
    if (!g_box)
        g_box = new THelp_VersionInfo;
    // An empty function leaves the current opener in place.
    if (openAddress)
        g_box->OpenAddress = std::move(openAddress);
    return g_box;
}

void SetVersionTitle(const QString &title) { VersionInfoWindow()->SetVersionTitle(title); }

void SetVersionAddress(const QString &address) { VersionInfoWindow()->SetVersionAddress(address); }

void SetVersionMemo(const QString &text) { VersionInfoWindow()->SetVersionMemo(text); }

void ShowVersionInfo()
{
    THelp_VersionInfo *box = VersionInfoWindow();
    // On a box whose address was never set, the empty text takes out the footer line that was
    // reserved for it.
    box->SetVersionAddress(box->lblURL->text());
    box->SetVersionMemo(box->edtMemo->toPlainText());
    box->exec();
}

void ReleaseVersionInfo()
{
    // Deleting a null pointer does nothing, so this also works after the box has already closed
    // itself.
    delete g_box.data();
    g_box = nullptr;
}
