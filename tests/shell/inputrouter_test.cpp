// The player window's mouse gestures and buttons on its surfaces (offscreen): a stroke runs the
// command of its slot, a click opens the context menu, a skip cancels the stroke, the middle
// button captures.
#include "custom/actionbuilder.h"
#include "custom/keybindings.h"
#include "shell/infopanel.h"
#include "shell/inputrouter.h"
#include "shell/mediaplayer.h"
#include "shell/transport.h"
#include "shell/videoarea.h"
#include "support/playerwindowfixture.h"
#include "support/waits.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

class InputRouterTest : public PlayerWindowFixture<> {
protected:
    void SetUp() override
    {
        PlayerWindowFixture::SetUp();
        m_savedGestures = GestureBindings();
        NewWindow();
        window->resize(640, 480);
        window->show();
        Settled([&] { return window->windowHandle() && window->windowHandle()->isExposed(); });
        // The commands a gesture may reach record their runs.
        for (const char16_t *name : {u"actPlay_PlayPause", u"actPlay_Replay", u"actPlay_Back", u"actPlay_Next",
                                     u"actZoom_Up", u"actZoom_Capture", u"actOpt_Random"}) {
            const QString n = QString::fromUtf16(name);
            window->Commands->Attach(n, [this, n](QObject *) { runs << n; });
        }
    }

    void TearDown() override
    {
        GestureBindings() = m_savedGestures;
        PlayerWindowFixture::TearDown();
    }

    // A right-button stroke on the widget from its centre by (dx, dy); true when the context
    // menu opened.
    bool Stroke(QWidget *w, QPoint by)
    {
        QMenu *popup = window->mnuPopup;
        popup->hide();
        const QPoint from = w->rect().center();
        QTest::mousePress(w, Qt::RightButton, {}, from);
        QTest::mouseRelease(w, Qt::RightButton, {}, from + by);
        const bool shown = popup->isVisible();
        popup->hide();
        return shown;
    }

    QStringList runs;
    TMyGestureSlots m_savedGestures;
};

TEST_F(InputRouterTest, StrokesRunTheirSlotsAndClicksOpenTheMenu)
{
    QWidget *video = VideoAreaOf(window.get());
    GestureBindings()[1] = QString();  // down: emptied
    struct Case {
        QWidget *on;
        QPoint by;
        bool menu;
        const char *runs;  // the command a stroke ran, "" for none
    } cases[] = {
        {video, {0, -60}, false, "actPlay_PlayPause"},
        {video, {-80, 30}, false, "actPlay_Back"},
        {video, {60, -50}, false, "actPlay_Next"},           // up-right, flatter than a diagonal
        {window->pnlInfo, {70, 0}, false, "actPlay_Next"},
        {window->pnlInfo->Label_Title, {-70, -5}, false, "actPlay_Back"},
        {video, {0, 60}, false, ""},                         // an empty slot does nothing
        {video, {10, 5}, true, ""},                          // inside the dead zone: a click
        {window->pnlInfo, {0, 0}, true, ""},
        {window->lblTime, {0, -60}, false, ""},              // not the window's surface
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.on->objectName().toStdString() << " " << c.by.x() << "," << c.by.y());
        runs.clear();
        EXPECT_EQ(Stroke(c.on, c.by), c.menu);
        EXPECT_EQ(runs, *c.runs ? QStringList{QString::fromUtf8(c.runs)} : QStringList());
    }
}

// A gesture runs its command as a menu would: a disabled command does not run and a toggle flips.
TEST_F(InputRouterTest, AGestureRunsItsCommandsNormalExecution)
{
    QWidget *video = VideoAreaOf(window.get());
    GestureBindings()[0] = QStringLiteral("actOpt_Random");
    const bool was = window->IsChecked(u"actOpt_Random");
    Stroke(video, {0, -60});
    EXPECT_EQ(runs, QStringList{QStringLiteral("actOpt_Random")});
    EXPECT_NE(window->IsChecked(u"actOpt_Random"), was);
    runs.clear();
    window->Command(u"actOpt_Random")->setEnabled(false);
    Stroke(video, {0, -60});
    EXPECT_TRUE(runs.isEmpty());
}

// A skip while the right button is held (the wheel) forgets the press: the release does nothing.
TEST_F(InputRouterTest, ASkipCancelsTheStroke)
{
    QWidget *video = VideoAreaOf(window.get());
    const QPoint from = video->rect().center();
    QTest::mousePress(video, Qt::RightButton, {}, from);
    EXPECT_TRUE(window->Input->StrokeStarted());
    window->Transport->Skip(+1);
    EXPECT_FALSE(window->Input->StrokeStarted());
    QTest::mouseRelease(video, Qt::RightButton, {}, from);
    EXPECT_FALSE(window->mnuPopup->isVisible());
    EXPECT_TRUE(runs.isEmpty());
}

TEST_F(InputRouterTest, TheMiddleButtonCapturesWhenCaptureIsAvailable)
{
    QWidget *video = VideoAreaOf(window.get());
    QAction *capture = window->Command(u"actZoom_Capture");
    for (bool enabled : {false, true}) {
        runs.clear();
        capture->setEnabled(enabled);
        QTest::mouseClick(video, Qt::MiddleButton, {}, video->rect().center());
        EXPECT_EQ(runs, enabled ? QStringList{QStringLiteral("actZoom_Capture")} : QStringList());
    }
}

} // namespace
