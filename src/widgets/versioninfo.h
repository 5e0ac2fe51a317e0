#pragma once
// THelp_VersionInfo: the small modal box that tells what the program is, for the tools that
// run without the customise window (user-interface thread).
//
// A title line "<title>Ver <version>", the program's description, an optional read-only note
// and an optional help address shown as a link. One box at a time: the first operation makes
// it, ShowVersionInfo shows it modally, closing frees it, ReleaseVersionInfo forgets it.
//
//   VersionInfoWindow(opener);
//   SetVersionTitle(QStringLiteral("Varnel"));
//   SetVersionAddress(address);
//   ShowVersionInfo();
//   ReleaseVersionInfo();
//
// Sizes (client area): designed 408 x 214 with a 40-pixel header and a 50-pixel footer that
// holds the address line above the OK button. Without a note the box is header and footer only;
// a note makes the note area 80 pixels high. An address widens the box until the whole link
// shows; no address takes the link's line out of the footer. The size at the first showing is
// the smallest the user can make it.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class THelp_VersionInfo : public QDialog {
    Q_OBJECT
public:
    explicit THelp_VersionInfo(QWidget *parent = nullptr);

    static constexpr int kDesignWidth = 408;
    static constexpr int kDesignHeight = 214;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kFooterHeight = 50;
    static constexpr int kMemoHeight = 80;
    static constexpr int kUrlLeft = 8;

    void SetVersionTitle(const QString &title);
    void SetVersionAddress(const QString &address);
    void SetVersionMemo(const QString &text);
    // Opens the help address (the link's click); set by the caller, who may reach the desktop.
    std::function<void(const QString &address)> OpenAddress;

    QWidget *pnlVer = nullptr;
    QLabel *imgIcon = nullptr;
    QLabel *lblHelp_Ver = nullptr;
    QLabel *lblHelp_Description = nullptr;
    QWidget *pnlMemo = nullptr;
    QPlainTextEdit *edtMemo = nullptr;
    QWidget *pnlCmd = nullptr;
    QLabel *lblURL = nullptr;
    QPushButton *btnClose = nullptr;

    QString Title() const { return m_title; }
    bool AddressShown() const { return m_addressShown; }
    bool MemoShown() const { return m_memoShown; }
    int FooterHeight() const { return m_footerHeight; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Arrange();
    int UrlLineHeight() const;

    QString m_title;
    int m_footerHeight = kFooterHeight;
    bool m_addressShown = true;  // the line keeps its place until an address is applied
    bool m_memoShown = true;
    bool m_shownOnce = false;
};

// The box, made first when there is none. An opener given here opens the help address.
THelp_VersionInfo *VersionInfoWindow(std::function<void(const QString &address)> openAddress = {});
void SetVersionTitle(const QString &title);
void SetVersionAddress(const QString &address);
void SetVersionMemo(const QString &text);
// Applies the address and the note again (the size fits them), then shows the box modally until
// it is closed.
void ShowVersionInfo();
// Frees the box (when it is still there) and forgets it.
void ReleaseVersionInfo();
