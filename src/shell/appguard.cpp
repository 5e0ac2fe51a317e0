/*
 * Reports exceptions that escape event delivery and tracks the Escape key for the application
 * object. notify records the Escape state, then delivers through GuardedCall. Any exception
 * reaches ReportCurrentException, which sorts it by type and hands the message to Report. Report
 * logs it, then calls the installed handler or shows an error box, with a reentry flag so an
 * exception while reporting opens no second report.
 */
#include "shell/appguard.h"

#include "engine/playererror.h"
#include "platform/appstate.h"
#include "widgets/appinfo.h"

#include <QKeyEvent>
#include <QtGlobal>

#include <exception>

namespace {

ApplicationExceptionHandler &Handler()
{
    // A function-local static exists on first use regardless of static initialisation order. It
    // stays empty until SetApplicationExceptionHandler sets it.
    static ApplicationExceptionHandler handler;
    return handler;
}

bool g_reporting = false;

void Report(const QString &message, bool fromPlayer)
{
    qWarning("ApplicationException: %s", qUtf8Printable(message));
    if (g_reporting)
        return; // an exception inside the report itself: the first box is enough
    g_reporting = true;
    // The guard clears the flag on every way out, including the early return after the handler, so
    // the next exception is reported again.
    struct Reset {
        ~Reset() { g_reporting = false; }
    } reset;
    if (Handler()) {
        try {
            Handler()(message, fromPlayer);
        } catch (...) {
            qWarning("ApplicationException: the handler failed too");
        }
        return;
    }
    MsgBox(ApplicationExceptionText(message, fromPlayer), QStringLiteral("エラー"), MB_OK | MB_ICONERROR);
}

} // namespace

void SetApplicationExceptionHandler(ApplicationExceptionHandler handler) { Handler() = std::move(handler); }

QString ApplicationExceptionText(const QString &message, bool fromPlayer)
{
    return (fromPlayer ? QStringLiteral("メディアプレイヤーのエラーです\r%1") : QStringLiteral("アプリケーションのエラーです\r%1"))
        .arg(message);
}

bool ReportCurrentException()
{
    // Rethrows the exception in flight so the catch clauses can sort it. Without a current
    // exception, a bare throw calls std::terminate, so this must run inside a catch block.
    try {
        throw;
    } catch (const EMediaPlayerError &e) {
        Report(QString::fromUtf8(e.what()), true);
    } catch (const std::exception &e) {
        Report(QString::fromUtf8(e.what()), false);
    } catch (...) {
        Report(QStringLiteral("不明な例外"), false);
    }
    return false;
}

TMyApplication::TMyApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The platform layer polls the flag through this callback. The destructor clears it, so no
    // poll reaches a destroyed application.
    platform::SetEscapeKeyHandler([this] { return m_escapeHeld; });
}

TMyApplication::~TMyApplication() { platform::SetEscapeKeyHandler(nullptr); }

bool TMyApplication::notify(QObject *receiver, QEvent *event)
{
    WatchEscape(event);
    return GuardedCall([&] { return QApplication::notify(receiver, event); });
}

void TMyApplication::WatchEscape(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // Auto-repeats are skipped, so only real presses and releases change the flag.
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
            m_escapeHeld = event->type() == QEvent::KeyPress;
        break;
    }
    case QEvent::ApplicationDeactivate:
        m_escapeHeld = false;  // the release goes to another program
        break;
    default:
        break;
    }
}
