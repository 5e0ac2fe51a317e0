#pragma once
// The application object of the window benches: made once, offscreen, with its own settings
// home and runtime folder so that a bench neither reads nor writes the user's.

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <type_traits>

// Starter: the class that starts the player windows' sub-players (TMyVideoOwner) when the bench
// makes player windows (they then start none); void when it makes none.
template <class Starter = void>
void EnsureBenchApp()
{
    static int argc = 1;
    static char name[] = "tavio_bench";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir home, runtime;
    qputenv("TAVIO_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    new QApplication(argc, argv);
    if constexpr (!std::is_void_v<Starter>)
        Starter::SetSubPlayerProgram(QString());
}
