#pragma once
// What a player window test runs in. The window gets a runtime folder and settings home of the
// test's own (the environment is put back after the test) and starts no child programs (no
// sub-player, no property window). The fixture also answers the window's message boxes, records
// them, and takes the window down before anything it may still reach.

#include "engine/dsplayer.h"
#include "shell/appguard.h"
#include "shell/mediaplayer.h"
#include "shell/videoowner.h"
#include "support/tempdir.h"
#include "support/testapp.h"
#include "widgets/appinfo.h"
#include "widgets/heldmodifiers.h"

#include <gtest/gtest.h>

#include <memory>

// Points the player at the given runtime folder and settings home (the configuration folder too,
// so nothing of the user's is read) and turns the child programs off.
inline void UseTestHome(ScopedEnvironment &env, const TestDir &runtime, const TestDir &home)
{
    env.SetPath("XDG_RUNTIME_DIR", runtime.Root());
    env.SetPath("TAVIO_HOME", home.Root());
    env.SetPath("XDG_CONFIG_HOME", home.Root());
    TMyVideoOwner::SetSubPlayerProgram(QString());
    TApp_MEDIAPlayer::SetPropertyProgram(QString());
}

// The home alone, for tests that run the window without the fixture (or the real program).
class PlayerTestHome {
public:
    PlayerTestHome() { UseTestHome(env, runtime, home); }

    TestDir runtime, home;
    ScopedEnvironment env;
};

// The fixture of the player window tests; Window is the window's class (a test may record what
// the window does through a class of its own).
template <class Window = TApp_MEDIAPlayer>
class PlayerWindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApp<TMyApplication>(); }

    void SetUp() override
    {
        UseTestHome(m_env, m_runtime, m_home);
        SetMsgBoxAnswerer([this](const QString &text, const QString &caption, int flags) {
            boxes << caption + QLatin1Char('|') + text;
            boxTexts << text;
            return answer ? answer : DefaultMsgBoxAnswer(flags);
        });
    }

    // The window goes first: while it goes it may still ask a question or read the keys.
    void TearDown() override
    {
        window.reset();
        SetMsgBoxAnswerer({});
        ClearHeldModifiers();
    }

    // A new window (in place of the last one), its sound going nowhere.
    Window &NewWindow()
    {
        window = std::make_unique<Window>();
        window->plyMedia()->AudioSinkDescription = QStringLiteral("fakesink sync=true");
        return *window;
    }

    TestDir m_runtime, m_home, m_files;
    ScopedEnvironment m_env;
    // Every message box shown: "caption|text", and its text alone.
    QStringList boxes, boxTexts;
    // The button every box is answered with; 0 answers each with its default button.
    int answer = 0;
    std::unique_ptr<Window> window;
};
