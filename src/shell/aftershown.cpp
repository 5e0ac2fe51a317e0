#include "shell/aftershown.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

namespace {

int g_holds = 0;
int g_holdLimitMs = 1000;

// The waiting work of one window, a child of it.
class ShownWork : public QObject {
public:
    explicit ShownWork(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("ShownWork"));
        QCoreApplication::instance()->installEventFilter(this);
    }

    void Add(std::function<void()> work, int fallbackMs)
    {
        m_work.push_back(std::move(work));
        if (m_exposed) {
            QTimer::singleShot(0, this, [this] { RunWhenFree(); });
            return;
        }
        QTimer::singleShot(fallbackMs, this, [this] { RunWhenFree(); });
    }

    // Runs the work, or while held, once the hold ends or its limit has passed.
    void RunWhenFree()
    {
        if (g_holds == 0 || m_holdExpired) {
            RunNow();
            return;
        }
        if (m_held)
            return;
        m_held = true;
        QTimer::singleShot(g_holdLimitMs, this, [this] {
            m_holdExpired = true;
            RunNow();
        });
    }

    void HoldEnded()
    {
        if (m_held)
            RunNow();
    }

    void RunNow()
    {
        m_held = false;
        // Work may add work or run this again: take the list first.
        while (!m_work.empty()) {
            std::vector<std::function<void()>> work = std::exchange(m_work, {});
            for (auto &w : work) {
                const QPointer<ShownWork> alive(this);
                w();
                if (!alive)
                    return;  // the window went with it
            }
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_exposed && event->type() == QEvent::Expose && m_window->windowHandle() == watched &&
            m_window->windowHandle()->isExposed()) {
            m_exposed = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // Let this expose paint the window first.
            QTimer::singleShot(0, this, [this] { RunWhenFree(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    std::vector<std::function<void()>> m_work;
    bool m_exposed = false;
    bool m_held = false;         // due, and waiting for the hold to end
    bool m_holdExpired = false;  // waited as long as a hold may make it wait
};

ShownWork *WorkOf(QWidget *window)
{
    if (auto *work = window->findChild<ShownWork *>(QStringLiteral("ShownWork"), Qt::FindDirectChildrenOnly))
        return work;
    return new ShownWork(window);
}

} // namespace

TShownWorkHold::TShownWorkHold(int holdLimitMs)
{
    ++g_holds;
    g_holdLimitMs = holdLimitMs;
}

TShownWorkHold::~TShownWorkHold()
{
    if (--g_holds > 0)
        return;
    // Each waiting window's work runs on the next turn of the event loop, not inside whatever
    // ends the hold.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *work = window->findChild<ShownWork *>(QStringLiteral("ShownWork"), Qt::FindDirectChildrenOnly))
            QTimer::singleShot(0, work, [work] { work->HoldEnded(); });
}

void RunWhenShown(QWidget *window, std::function<void()> work, int fallbackMs)
{
    if (!window || !work)
        return;
    WorkOf(window->window())->Add(std::move(work), fallbackMs);
}
