#include "shell/inputrouter.h"

#include "custom/actionbuilder.h"
#include "custom/keybindings.h"
#include "custom/keycodes.h"
#include "custom/strokes.h"
#include "shell/transport.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

bool IsMediaKey(int key)
{
    switch (key) {
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaNext:
    case Qt::Key_MediaPrevious:
    case Qt::Key_MediaStop:
        return true;
    default:
        return false;
    }
}

// The plain key code of a Qt key, 0 for keys without one.
quint16 PlainKeyCode(int qtKey)
{
    return KeyCode::Plain(KeyCodeFromQtKey(QKeyCombination(Qt::NoModifier, Qt::Key(qtKey))));
}

bool IsBound(int qtKey)
{
    const quint16 code = PlainKeyCode(qtKey);
    return code != 0 && !BoundCommand(KeyBindings(), code).isEmpty();
}

} // namespace

TMyInputRouter::TMyInputRouter(Parts parts, QObject *parent) : QObject(parent), m(std::move(parts))
{
    connect(m.transport, &TMyTransport::skipping, this, [this] { m_pressPoint.reset(); });
    qApp->installEventFilter(this);
    m_watching = true;
}

TMyInputRouter::~TMyInputRouter() { Stop(); }

void TMyInputRouter::Stop()
{
    if (m_watching)
        qApp->removeEventFilter(this);
    m_watching = false;
}

bool TMyInputRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Each key event is looked at once, at its first widget (the window system's window
        // sees it before, the parents after). Presses and releases alternate, so one seen with
        // the same address, type and key is the same event passing on to a parent.
        auto *key = static_cast<QKeyEvent *>(event);
        if (event == m_lastKeyEvent && event->type() == m_lastKeyType && key->key() == m_lastKey)
            return false;
        m_lastKeyEvent = event;
        m_lastKeyType = event->type();
        m_lastKey = key->key();
        return HandleKeyEvent(watched, key);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return HandleMouseEvent(watched, event);
    default:
        return false;
    }
}

bool TMyInputRouter::HandleKeyEvent(QObject *watched, QKeyEvent *event)
{
    QWidget *active = QApplication::activeWindow();
    if (!active || !m.alive())
        return false;
    if (IsMediaKey(event->key()))
        return HandleMediaKey(event);
    // The rest only while the main window itself is the active window and the key goes to one
    // of its controls: other windows (the playlist, dialogs) and popup menus, the window's own
    // included, keep their keys.
    if (active->window() != m.window || QApplication::activePopupWidget() ||
        static_cast<QWidget *>(watched)->window() != m.window)
        return false;
    if (event->key() == Qt::Key_Menu) {
        if (event->type() == QEvent::KeyRelease && !event->isAutoRepeat())
            m.commands->Execute(u"actMenu_Main");
        return true;
    }
    if ((event->modifiers() & Qt::AltModifier) || !IsBound(event->key()))
        return false;
    // A bound key belongs to its command: the press is consumed too (Space does not also click
    // the focused button), and the command runs once, on the key's release.
    if (event->type() == QEvent::KeyRelease && !event->isAutoRepeat())
        DispatchBoundKey(event->key(), event->modifiers());
    return true;
}

bool TMyInputRouter::HandleMediaKey(QKeyEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        if (!event->isAutoRepeat())
            m_mediaKeyHeld = false;
        return true;
    }
    if (m_mediaKeyHeld || event->isAutoRepeat())
        return true;
    m_mediaKeyHeld = true;
    switch (event->key()) {
    case Qt::Key_MediaNext:
        m.commands->Execute(u"actPlay_Next");
        break;
    case Qt::Key_MediaPrevious:
        m.commands->Execute(u"actPlay_Back");
        break;
    case Qt::Key_MediaStop:
        m.mediaStop();
        break;
    default:
        m.commands->Execute(u"actPlay_PlayPause");
    }
    return true;
}

bool TMyInputRouter::HandlePlaylistKey(QKeyEvent *event)
{
    // What is typed into a text box (the find box) is the box's, and the keys that move the
    // grid's row and its own Ctrl shortcuts stay the grid's; other bound keys act as on the
    // player window.
    if (!m.alive() || qobject_cast<QLineEdit *>(QApplication::focusWidget()) ||
        (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false;
    default:
        break;
    }
    if (!IsBound(event->key()))
        return false;
    if (event->type() == QEvent::KeyRelease && !event->isAutoRepeat())
        DispatchBoundKey(event->key(), event->modifiers());
    return true;
}

bool TMyInputRouter::DispatchBoundKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::AltModifier)
        return false;
    const quint16 code = PlainKeyCode(qtKey);
    const QString name = code ? BoundCommand(KeyBindings(), code) : QString();
    QAction *command = name.isEmpty() ? nullptr : m.commands->Action(name);
    if (!command)
        return false;
    // A check command flips first; its enabled state is not asked.
    if (command->isCheckable() &&
        !(command->actionGroup() && command->actionGroup()->isExclusive() && command->isChecked()))
        command->setChecked(!command->isChecked());
    m.commands->Execute(name, command);
    return true;
}

bool TMyInputRouter::HandleMouseEvent(QObject *watched, QEvent *event)
{
    auto *widget = static_cast<QWidget *>(watched);
    // The frame buttons repeat their step while the left button holds them.
    const QVariant direction = widget->property("FrameDirection");
    if (direction.isValid()) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m.transport->StartFrameRepeat(direction.toInt());
        else if (event->type() == QEvent::MouseButtonRelease)
            m.transport->StopFrameRepeat();
        return false;
    }
    if (widget == m.timeLabel) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (QAction *a = m.commands->Action(u"actDisp_TimeVerbose"))
                a->trigger();
            return true;
        }
        return false;
    }
    if (widget->window() != m.window)
        return false;  // another window's (the playlist's) own
    if (event->type() == QEvent::Wheel)
        return HandleWheel(widget, event);
    // The window's own surface: the video, the information panel and the background. Buttons,
    // bars and labels with menus of their own keep their buttons and double clicks.
    // A press a control let pass reaches the background too: that one is the control's.
    auto *mouse = static_cast<QMouseEvent *>(event);
    const bool background = widget == m.client && !m.client->childAt(mouse->position().toPoint());
    const bool overVideo = widget == m.video || m.video->isAncestorOf(widget);
    if (!background && !overVideo && widget != m.info && !m.info->isAncestorOf(widget))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton && (background || overVideo)) {
            m.toggleFullScreen();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::RightButton)
            return false;
        m_pressPoint = mouse->globalPosition().toPoint();
        return true;
    case QEvent::MouseButtonRelease:
        switch (mouse->button()) {
        case Qt::RightButton:
            EndStroke(mouse->globalPosition().toPoint());
            return true;
        case Qt::MiddleButton:
            if (QAction *capture = m.commands->Action(u"actZoom_Capture"); capture && capture->isEnabled())
                capture->trigger();
            return true;
        case Qt::LeftButton:
            m.video->setFocus(Qt::MouseFocusReason);
            return false;
        default:
            return false;
        }
    default:
        return false;
    }
}

bool TMyInputRouter::HandleWheel(QWidget *widget, QEvent *event)
{
    // Controls that take the wheel themselves keep it; but the seek bar's thumb seeks only when
    // dropped, so a wheel there would move it away from the playing second: the wheel is the
    // window's there too.
    if ((qobject_cast<QAbstractSlider *>(widget) && widget != m.seekBar) || qobject_cast<QAbstractScrollArea *>(widget))
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    const int delta = wheel->angleDelta().y();
    if (delta == 0)
        return false;
    if (wheel->buttons() & Qt::RightButton)
        m.transport->Skip(delta > 0 ? -1 : +1);
    else if (m.zoomWheel)
        m.zoomWheel(delta);
    return true;
}

void TMyInputRouter::EndStroke(QPoint release)
{
    if (!m_pressPoint)
        return;  // a skip ran meanwhile, or the press was elsewhere
    const QPoint press = *m_pressPoint;
    m_pressPoint.reset();
    const QString direction = StrokeDirection(press, release);
    if (direction.isEmpty()) {
        m.popupMenu(release);
        return;
    }
    const int slot = GestureSlotOfDirection(direction);
    const QString name = GestureBindings()[size_t(slot)];
    if (QAction *command = name.isEmpty() ? nullptr : m.commands->Action(name))
        command->trigger();
}
