#pragma once
// Waiting in tests: for what the test expects to see, never for a fixed time. The deadline is
// only reached by a test that fails, so it is long enough for a loaded two-core machine.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QtCore/qtestsupport_core.h>

#include <functional>

// How long a test waits for something that normally takes a moment. A wait that is longer on
// purpose is a multiple of it, with the reason beside it.
constexpr int kLoadedWaitMs = 20000;

// Runs what is already posted (a layout, a resize, a zero timer), then lets events run until
// pred() holds or the time is up; pred()'s last answer. Unlike QTest::qWaitFor alone, a
// predicate that already holds does not skip the events the last call posted.
template <class Pred>
bool Settled(Pred pred, int ms = kLoadedWaitMs)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return QTest::qWaitFor(pred, ms);
}

// Lets events run until the condition holds or the time is up; the condition's last answer.
inline bool WaitUntil(const std::function<bool()> &condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Lets events run for a fixed time: for a test that watches what a stretch of playing does,
// never to wait for something.
inline void Spin(int milliseconds)
{
    WaitUntil([] { return false; }, milliseconds);
}
