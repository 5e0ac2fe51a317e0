/*
 * Connects a window to the cross-process text panel and builds the single-instance hand-over on
 * top of it. TMyMessagePanel owns a platform::PanelEndpoint, named by the window's class, which
 * passes incoming texts to OnTextChange, reports the window's state and raises the window on
 * request. Its callbacks hold a QPointer, so they do nothing once the panel object is destroyed.
 * The free functions send a text to one panel or broadcast it to all, find panels by window or
 * class, and raise windows, using an X11 startup id when one exists. FindRunningInstance waits for
 * the running player's panel, then hands it the command line with its paths made absolute for the
 * sender's folder.
 */
#include "widgets/mymessagepanel.h"

#include "lists/myparam.h"
#include "platform/instancelock.h"
#include "platform/x11window.h"
#include "platform/uihooks.h"
#include "widgets/appinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace {

// How long a second start waits for the running player's window when the lock is held but the
// window is not there yet (the first player is still starting).
constexpr int kWindowWaitMs = 5000;

} // namespace

TMyMessagePanel::TMyMessagePanel(QWidget *owner, const QString &className)
    : QObject(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("MyMessagePanel1"));
    // The class name is the given one, else the owner's C++ class name from its meta-object, else
    // a fixed fallback; FindWindowPanel looks panels up by this name.
    const QString cls = !className.isEmpty() ? className
                        : owner             ? QString::fromLatin1(owner->metaObject()->className())
                                            : QStringLiteral("TMyMessagePanel");
    m_endpoint = std::make_unique<platform::PanelEndpoint>(cls);
    QPointer<TMyMessagePanel> self(this);
    m_endpoint->SetTextHandler([self](const QString &text) {
        if (self)
            self->Receive(text);
    });
    m_endpoint->SetStateProvider([self] {
        platform::PanelState state;
        // A default PanelState is returned when the panel is gone, and its window fields stay at
        // their defaults when there is no owner window.
        if (!self)
            return state;
        state.shownFile = self->m_shownFile;
        if (QWidget *w = self->m_owner ? self->m_owner->window() : nullptr) {
            state.visible = w->isVisible();
            state.minimized = w->isMinimized();
            // internalWinId is 0 while no native window has been created.
            state.windowId = quint64(w->internalWinId());
        }
        return state;
    });
    m_endpoint->SetRaiseHandler([self](const QString &startupId) {
        if (self && self->m_owner)
            RestoreAndRaise(self->m_owner.data(), startupId);
    });
}

TMyMessagePanel::~TMyMessagePanel() = default;

bool TMyMessagePanel::IsOpen() const { return m_endpoint->IsOpen(); }
QString TMyMessagePanel::ErrorText() const { return m_endpoint->ErrorText(); }
platform::PanelHandle TMyMessagePanel::Handle() const { return m_endpoint->Handle(); }
QString TMyMessagePanel::ClassName() const { return m_endpoint->ClassName(); }

void TMyMessagePanel::Receive(const QString &text)
{
    // Copying the handler first keeps the called target fixed for this call, even if the handler
    // reassigns OnTextChange.
    if (TMyTextChangeEvent handler = OnTextChange)
        handler(this, text);
}

bool SendPanelText(const QString &text, platform::PanelHandle panel)
{
    // A handle of 0 or below means no panel; FindMessagePanel and FindWindowPanel return 0 when
    // they find none.
    if (panel <= 0)
        return false;
    return platform::DeliverPanelText(panel, text);
}

bool SendPanelText(const QString &text, QObject *window)
{
    TMyMessagePanel *panel = FindMessagePanelObject(window);
    if (!panel)
        return false;
    if (!panel->IsOpen()) {
        // A panel without its socket still takes texts from its own process.
        panel->Receive(text);
        return true;
    }
    return SendPanelText(text, panel->Handle());
}

void BroadcastPanelTextExcept(const QString &text, const QList<platform::PanelHandle> &except)
{
    // Each receiver gets a limited time: one that hangs is passed over, and the others still
    // hear the text (a writer that waits for every player to let go of a file then decides by
    // the file's lock, which a hung player still holds).
    const int waitMs = platform::CurrentPanelLimits().broadcastWaitMs;
    for (const platform::PanelEntry &entry : platform::ListPanels()) {
        if (except.contains(entry.handle))
            continue;
        // A failed delivery is logged only when the handle still names a panel; a panel that
        // vanished in the meantime is passed over without a warning.
        if (!platform::DeliverPanelText(entry.handle, text, waitMs) && platform::IsPanel(entry.handle))
            qWarning("tavio: panel %d did not answer within %d ms and was passed over", entry.handle, waitMs);
        platform::ProcessEvents();
    }
}

void BroadcastPanelText(const QString &text) { BroadcastPanelTextExcept(text, {}); }

TMyMessagePanel *FindMessagePanelObject(QObject *window)
{
    if (!window)
        return nullptr;
    if (auto *panel = qobject_cast<TMyMessagePanel *>(window))
        return panel;
    return window->findChild<TMyMessagePanel *>();
}

platform::PanelHandle FindMessagePanel(QObject *window)
{
    TMyMessagePanel *panel = FindMessagePanelObject(window);
    return panel ? panel->Handle() : 0;
}

platform::PanelHandle FindWindowPanel(const QString &className)
{
    // The first listed handle that is still a live panel is returned, so stale entries are
    // skipped.
    for (const platform::PanelEntry &entry : platform::ListPanels(className))
        if (platform::IsPanel(entry.handle))
            return entry.handle;
    return 0;
}

void RestoreAndRaise(QWidget *window, const QString &startupId)
{
    if (!window)
        return;
    QWidget *w = window->window();
    // Only the minimized bit is cleared, which keeps a maximized or full-screen state, and
    // activation is requested.
    if (w->isMinimized())
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->raise();
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // With X11 and a startup id, the launch's startup notification is ended; if the id carries a
    // nonzero timestamp and the window is shown, activation is requested with that time in place
    // of activateWindow.
    if (x11 && !startupId.isEmpty()) {
        platform::EndStartupNotification(x11->connection(), startupId);
        if (const quint32 time = platform::StartupIdTimestamp(startupId); time != 0 && w->isVisible()) {
            platform::ActivateWindow(x11->connection(), platform::NativeWindow(w->winId()), time);
            return;
        }
    }
    w->activateWindow();
}

void RestoreAndRaise(platform::PanelHandle panel, const QString &startupId)
{
    // Handle 0 or below sends nothing; otherwise the raise request goes to the panel's process
    // together with the startup id.
    if (panel > 0)
        platform::RequestPanelRaise(panel, startupId);
}

namespace {

QString &KeptStartupId()
{
    // The function-local static is created on first use and shared by the three accessors below.
    static QString id;
    return id;
}

} // namespace

// LaunchStartupId returns an empty string until this or SetLaunchStartupId is called; when the
// variable is unset, an empty id is stored.
void KeepLaunchStartupId() { KeptStartupId() = qEnvironmentVariable("DESKTOP_STARTUP_ID"); }

QString LaunchStartupId() { return KeptStartupId(); }

void SetLaunchStartupId(const QString &startupId) { KeptStartupId() = startupId; }

namespace {

// Words whose value names a file the player writes: a relative name means the sender's folder.
constexpr QStringView kPathWords[] = {u"LISTSAVE"};

bool NamesPathWord(QStringView switchArgument)
{
    // For "/LISTSAVE:out.txt" the name is "LISTSAVE", the characters between the leading slash and
    // the colon; without a colon the argument names no path word.
    const qsizetype colon = switchArgument.indexOf(u':');
    if (colon < 0)
        return false;
    const QStringView name = switchArgument.mid(1, colon - 1);
    return std::any_of(std::begin(kPathWords), std::end(kPathWords),
                       [&](QStringView word) { return name.compare(word, Qt::CaseInsensitive) == 0; });
}

QString AbsoluteIn(const QDir &base, const QString &path)
{
    // Empty paths and paths that are already absolute pass unchanged; "a/../b" with base /home/u
    // becomes /home/u/b.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    return QDir::cleanPath(base.absoluteFilePath(path));
}

} // namespace

QStringList HandOverArguments(const QStringList &arguments, const QString &workingFolder)
{
    QStringList result = arguments;
    const QDir base(workingFolder);
    // The loop starts at 1, so arguments[0], the program, is left as is.
    for (qsizetype i = 1; i < result.size(); ++i) {
        const QString arg = result[i];
        // An argument starting with '/' is either a switch or an absolute file path, and
        // IsSwitchArgument tells the two apart.
        if (arg.startsWith(QLatin1Char('/'))) {
            if (!IsSwitchArgument(arg))
                continue;  // an absolute path
            const bool path = NamesPathWord(arg);
            if (arg.endsWith(QLatin1Char(':'))) {
                // "/LISTSAVE:" takes the next argument as its value.
                if (++i < result.size() && path)
                    result[i] = AbsoluteIn(base, result[i]);
            } else if (path) {
                const qsizetype colon = arg.indexOf(QLatin1Char(':'));
                // For example, "/LISTSAVE:l.m3u" sent from /home/u becomes
                // "/LISTSAVE:/home/u/l.m3u".
                result[i] = arg.left(colon + 1) + AbsoluteIn(base, arg.mid(colon + 1));
            }
            continue;
        }
        if (arg.isEmpty())
            continue;
        // Any other argument is made absolute only when a file or folder of that name exists under
        // the working folder; anything else, such as a URL or a plain word, is passed as given.
        const QFileInfo info(base, arg);
        if (info.exists())
            result[i] = QDir::cleanPath(info.absoluteFilePath());
    }
    return result;
}

QString HandOverText(const QStringList &arguments, const QString &workingFolder)
{
    // The text is built from the rewritten arguments, so the receiver sees absolute paths rather
    // than paths relative to the sender's folder.
    return RestOfCommandLine(JoinCommandLine(HandOverArguments(arguments, workingFolder)));
}

bool FindRunningInstance(const QString &mutexName, const QString &className, const QString &caption,
                         const QString &extraText)
{
    return FindRunningInstance(mutexName, className, caption, extraText, ProcessArguments());
}

bool FindRunningInstance(const QString &mutexName, const QString &className, const QString &caption,
                         const QString &extraText, const QStringList &arguments)
{
    platform::PanelHandle panel = 0;
    QElapsedTimer clock;
    clock.start();
    // The loop polls every 50 ms. It returns false as soon as this process can take the lock, for
    // example once the other player has quit, and it stops waiting for the panel after
    // kWindowWaitMs, which is about 100 polls.
    for (;;) {
        if (platform::AcquireInstanceLock(mutexName) != platform::InstanceLockResult::HeldElsewhere)
            return false; // first instance (or no lock to be had: run on our own)
        panel = FindWindowPanel(className);
        if (panel || clock.elapsed() > kWindowWaitMs)
            break;
        // The lock's holder is still starting (or ending): give it a moment, and take over
        // when it has gone.
        QThread::msleep(50);
    }
    // With a panel and at least one parameter, the command line is handed over. Otherwise the user
    // is told a player is already running and extraText, if any, is sent; sent to handle 0, that
    // text is not delivered.
    if (panel && TMyParam::FromArguments(arguments).ParamCount() > 0) {
        SendPanelText(HandOverText(arguments, QDir::currentPath()), panel);
    } else {
        MsgBoxInfo(QStringLiteral("すでに起動しています"), caption);
        if (!extraText.isEmpty())
            SendPanelText(extraText, panel);
    }
    // Past the loop the result is always true, meaning another instance holds the lock, even when
    // no panel was found; raising handle 0 does nothing.
    RestoreAndRaise(panel, LaunchStartupId());
    return true;
}
