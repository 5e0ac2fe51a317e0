/*
 * Holds two D-Bus inhibitors. ScreenSaverInhibitor asks the session screen saver to stay off, and
 * SleepWatcher takes a logind delay lock so the program can act before suspend. Each keeps its
 * bookkeeping in a State held by shared_ptr, and the asynchronous answer callbacks capture that
 * pointer. An answer that arrives after its owner is destroyed therefore still finds the State,
 * and can release or drop what it got. Each object has at most one request out at a time, marked
 * by pending.
 */
#include "platform/screensaver.h"

#include "platform/dbusbus_p.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <optional>

namespace platform {
namespace {

// Sent as the application name in both Inhibit calls.
const QString kAppName = QStringLiteral("tavio");

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// Desktops differ in where they put the object; the first that answers is used.
const QString kScreenSaverPaths[] = {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")};

const QString kLoginService = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kLoginInterface = QStringLiteral("org.freedesktop.login1.Manager");

using dbus::Bus;
using dbus::OpenBus;

// Runs done(watcher) once the call has an answer (or timed out); the watcher then goes away.
template <class Done>
void WhenAnswered(const QDBusPendingCall &call, Done done)
{
    auto *watcher = new QDBusPendingCallWatcher(call);
    // The watcher is the connection's context, so the connection ends with it; deleteLater lets
    // done still read w during this call.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        done(*w);
    });
}

} // namespace

// Shared with the answers still under way, so an answer that comes after the inhibitor is gone
// can still be released.
struct ScreenSaverInhibitor::State {
    // Not connected until the constructor assigns the opened bus; every request first checks
    // isConnected().
    QDBusConnection bus{QString()};
    // What the owner last asked for; this can differ from whether a cookie is actually held.
    bool wanted = false;
    bool pending = false;
    std::optional<uint> cookie;
    // Index into kScreenSaverPaths of the object that granted the cookie; UnInhibit must go to
    // that same object.
    int pathIndex = 0;
    QString reason;
};

namespace {

void ReleaseCookie(ScreenSaverInhibitor::State &s, int pathIndex, uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPaths[pathIndex],
                                                       kScreenSaverInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    s.bus.send(call);
}

void RequestInhibit(const std::shared_ptr<ScreenSaverInhibitor::State> &s, int pathIndex)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPaths[pathIndex],
                                                       kScreenSaverInterface, QStringLiteral("Inhibit"));
    call << kAppName << s->reason;
    // Set before the call so that SetInhibited does not start a second request while this one is
    // out.
    s->pending = true;
    WhenAnswered(s->bus.asyncCall(call, kInhibitCallTimeoutMs), [s, pathIndex](const QDBusPendingCall &answer) {
        const QDBusPendingReply<uint> reply = answer;
        if (reply.isError()) {
            const QDBusError::ErrorType type = reply.error().type();
            // These errors mean nothing answers at this path, so the next path is worth trying;
            // any other error, a timeout included, ends the attempt.
            const bool noSuchObject = type == QDBusError::UnknownObject || type == QDBusError::UnknownMethod ||
                                      type == QDBusError::UnknownInterface;
            // With the two paths, a failure at index 0 retries at index 1, and a failure there
            // stops; no retry once the owner has released.
            if (noSuchObject && pathIndex + 1 < int(std::size(kScreenSaverPaths)) && s->wanted) {
                RequestInhibit(s, pathIndex + 1);
                return;
            }
            s->pending = false; // no screen saver service: nothing to hold
            return;
        }
        s->pending = false;
        if (!s->wanted) { // released while the answer was on its way
            ReleaseCookie(*s, pathIndex, reply.value());
            return;
        }
        // The path is stored with the cookie so a later release reaches the same object.
        s->cookie = reply.value();
        s->pathIndex = pathIndex;
    });
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(const QString &busAddress, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    m_state->bus = OpenBus(Bus::Session, busAddress);
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    // Releases a held cookie; a request still under way is released by its callback, which sees
    // wanted false through the shared State.
    SetInhibited(false, QString());
}

void ScreenSaverInhibitor::SetInhibited(bool on, const QString &reason)
{
    State &s = *m_state;
    // A repeated call does nothing, so the reason of an inhibit already wanted is not replaced.
    if (on == s.wanted)
        return;
    s.wanted = on;
    if (on) {
        s.reason = reason;
        // Switching off and back on while a request is out starts nothing new: that request's
        // answer finds wanted true and keeps the cookie.
        if (!s.pending && !s.cookie && s.bus.isConnected())
            RequestInhibit(m_state, 0);
    } else if (s.cookie) {
        ReleaseCookie(s, s.pathIndex, *s.cookie);
        s.cookie.reset();
    }
}

bool ScreenSaverInhibitor::Inhibited() const
{
    // Can be true while no cookie is held; Held tells whether the screen saver actually granted
    // it.
    return m_state->wanted;
}

bool ScreenSaverInhibitor::Held() const
{
    return m_state->cookie.has_value();
}

struct SleepWatcher::State {
    QDBusConnection bus{QString()};
    QString reason;
    // Cleared by the destructor so that a late answer is discarded.
    bool alive = true;
    bool pending = false;
    QDBusUnixFileDescriptor delay; // the delay inhibitor: held while valid
};

namespace {

void TakeDelay(const std::shared_ptr<SleepWatcher::State> &s)
{
    // At most one delay lock: nothing while a request is out, while a lock is held, or without a
    // bus.
    if (s->pending || s->delay.isValid() || !s->bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kLoginService, kLoginPath, kLoginInterface, QStringLiteral("Inhibit"));
    // The lock covers sleep, in "delay" mode: suspend waits for the descriptor to be closed
    // instead of being blocked.
    call << QStringLiteral("sleep") << kAppName << s->reason << QStringLiteral("delay");
    s->pending = true;
    WhenAnswered(s->bus.asyncCall(call, kInhibitCallTimeoutMs), [s](const QDBusPendingCall &answer) {
        s->pending = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = answer;
        // An answer after the watcher is gone is dropped, which closes its descriptor.
        if (!reply.isError() && s->alive)
            s->delay = reply.value();
    });
}

} // namespace

SleepWatcher::SleepWatcher(const QString &reason, const QString &busAddress, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    m_state->reason = reason;
    // logind is reached on the system bus, unlike the screen saver on the session bus.
    m_state->bus = OpenBus(Bus::System, busAddress);
    if (!m_state->bus.isConnected())
        return;
    // D-Bus signals reach a slot named by its signature only.
    m_state->bus.connect(kLoginService, kLoginPath, kLoginInterface, QStringLiteral("PrepareForSleep"), this,
                         SLOT(PrepareForSleep(bool)));
    TakeDelay(m_state);
}

SleepWatcher::~SleepWatcher()
{
    m_state->alive = false;
    if (m_state->bus.isConnected())
        m_state->bus.disconnect(kLoginService, kLoginPath, kLoginInterface, QStringLiteral("PrepareForSleep"), this,
                                SLOT(PrepareForSleep(bool)));
    // Closes the descriptor now, releasing the lock at once; the State itself may live on while an
    // answer is pending.
    m_state->delay = QDBusUnixFileDescriptor();
}

bool SleepWatcher::HoldsDelay() const
{
    return m_state->delay.isValid();
}

void SleepWatcher::PrepareForSleep(bool starting)
{
    // The callback runs before the lock is dropped, so whatever it does on starting = true happens
    // while suspend still waits.
    if (OnPrepareForSleep)
        OnPrepareForSleep(starting);
    if (starting)
        m_state->delay = QDBusUnixFileDescriptor(); // ready: the system may sleep now
    else
        TakeDelay(m_state);
}

} // namespace platform
