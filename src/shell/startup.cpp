#include "shell/startup.h"

#include "custom/myinifile.h"
#include "engine/gststart.h"
#include "engine/mediameasurer.h"
#include "engine/dsplayer.h"
#include "engine/playersignals.h"
#include "lists/myparam.h"
#include "lists/textencoding.h"
#include "platform/appdirs.h"
#include "platform/appstate.h"
#include "platform/displayplatform.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/memory.h"
#include "platform/messagepanel.h"
#include "platform/qttranslation.h"
#include "platform/termsignals.h"
#include "platform/uihooks.h"
#include "property/mediaproperty.h"
#include "shell/aftershown.h"
#include "shell/appguard.h"
#include "shell/mediaopening.h"
#include "shell/mediaplayer.h"
#include "shell/mprisbinding.h"
#include "shell/startupstamp.h"
#include "shell/subplayer.h"
#include "tags/taglibrary.h"
#include "widgets/appinfo.h"
#include "widgets/mymessagepanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QTimer>
#include <QVariantAnimation>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// How long after the first file has started the start's freed memory goes back to the system.
constexpr int kStartSettledMs = 2000;

PropertyWindowFactory &PropertyFactory()
{
    static PropertyWindowFactory factory;
    return factory;
}

// From here on a termination signal (SIGTERM, SIGINT, SIGHUP) closes the windows the way the
// user closes them, so their panels go and their settings can be written, and ends the event loop.
void CloseOnTerminationSignals()
{
    platform::InstallTerminationSignals([](int) {
        platform::SetTerminating(true);
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
}

// Runs the event loop, unless a termination signal came while the windows were being made.
int RunUntilClosed(QApplication &app)
{
    if (!platform::TerminationSignalReceived())
        return app.exec();
    platform::SetTerminating(true);
    QApplication::closeAllWindows();
    return 0;
}

int RunPropertyMode(QApplication &app, const TMyParam &params)
{
    const QString given = params.NonSwitchArg(1);
    const QFileInfo info(given);
    if (given.isEmpty() || !info.isFile()) {
        MsgBoxInfo(QStringLiteral("%1\rファイルが存在しません").arg(given), QStringLiteral("tavio"));
        return 0;
    }
    // Other processes compare the path and players match notices against their own entries:
    // it must not depend on this process's working folder.
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    if (const int panel = FindPropertyWindowPanel(path)) {
        RestoreAndRaise(panel);
        return 0;
    }
    CloseOnTerminationSignals();
    std::unique_ptr<QWidget> window(PropertyFactory() ? PropertyFactory()(path) : new TApp_MediaProperty(path, params.RestOfCommandLine()));
    window->show();
    return RunUntilClosed(app);
}

int RunSubPlayer(QApplication &app, const TMyParam &params)
{
    app.setQuitOnLastWindowClosed(false);
    CloseOnTerminationSignals(); // the hidden form is not closed by it; the loop's end ends it
    TApp_MEDIAPlayerSubForm form(params.RestOfCommandLine());
    QObject::connect(&form, &TApp_MEDIAPlayerSubForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!form.Timer2->isActive())
        return 0; // closed while it was being created
    return RunUntilClosed(app);
}

// Whether the first file given needs the decoders' plugin (the first of the arguments that are
// not switches is the program's own name).
bool FirstGivenNeedsDecoders(const TMyParam &params)
{
    return params.NonSwitchCount > 1 && engine::NeedsDecoderPlugin(params.NonSwitchArg(1));
}

// What the first opening needs of the media framework, as far as the command line tells.
engine::TFirstOpening FirstOpeningOf(const TMyParam &params)
{
    engine::TFirstOpening first;
    first.any = params.NonSwitchCount > 1 || QFileInfo::exists(ResumeListPath());
    first.needsDecoders = FirstGivenNeedsDecoders(params);
    first.showsVideo = QGuiApplication::platformName() == QLatin1String("xcb");
    return first;
}

// While the media framework's worker loads a plugin it holds the program loader's lock, for
// longer than the window takes to make when it is the decoders' plugin. This thread needs that
// lock for its locale services, the image readers' plugins, and the first use of each of its
// thread-local objects that has a destructor (among them the animation timers of the tool bars
// and menus): all of them come first.
void PrepareWindowThread()
{
    platform::PrepareLocaleServices();
    QImageReader::supportedImageFormats();
    QVariantAnimation animation;
    animation.setDuration(1);
    animation.start();
    animation.stop();
}

int RunPlayer(QApplication &app, std::optional<engine::TGStreamerStart> &gstreamer, const TMyParam &params,
              const QString &displayNotice)
{
    if (!DuplicationAllowed() &&
        FindRunningInstance(InstanceMutexName(), QStringLiteral("TApp_MEDIAPlayer"), QStringLiteral("tavio"), QString()))
        return 0;
    // The media framework's worker (begun before the toolkit for a film given first) goes on for
    // the first opening beside the window's creation (a start that hands its command line over
    // never gets here); the opening waits for what is not ready yet.
    PrepareWindowThread();
    if (!gstreamer)
        gstreamer.emplace();
    gstreamer->PrepareFirstOpening(FirstOpeningOf(params));
    CloseOnTerminationSignals();
    // The database opens when the tag library is first used, not before the window shows;
    // without a usable database the library is off and the rest works.
    OpenLibraryOnFirstUse();
    int result = 0;
    {
        TApp_MEDIAPlayer window;
        StampFirstPicture(window.plyMedia());
        // Queued, so that a window closed before the event loop runs (a first start with "/EXIT")
        // still ends the loop as soon as it starts: nothing is left holding the lock and the panel.
        QObject::connect(&window, &TApp_MEDIAPlayer::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        window.ApplyStartupSettingsWords(params);  // "/LOADINI:OFF" acts before the settings are read
        // The first file opens, and starts, before the playlist window and the sub-player are made.
        auto firstOpening = std::make_shared<std::optional<TShownWorkHold>>(std::in_place);
        {
            TMyIniFile settings;
            // Shows the window, then reopens the resume list unless files were given.
            window.LoadSettings(settings, params.ArgumentsWithoutFirst.size() > 0);
        }
        if (!displayNotice.isEmpty())
            QTimer::singleShot(0, &window, [displayNotice] { MsgBoxInfo(displayNotice, QStringLiteral("tavio")); });
        // The desktop's media controls: players only, never property windows or the sub-player.
        new TMyMprisBinding(&window);
        window.HandleStartupCommandLine(params.RestOfCommandLine());
        TMyDSPlayer *player = window.plyMedia();
        // What the start freed (the plugin registry's reading, the plugins' and the fonts' set-up,
        // the first opening's trials) lies among live data in the heaps: once the first file
        // plays, its pages go back to the system (about 3 MB with a film).
        const auto returnFreeMemory = [] {
            QTimer::singleShot(kStartSettledMs, [] { platform::ReturnFreeMemory(); });
        };
        const bool playing = player->IsOpen() && player->GetPlayState() == psRunning;
        if (playing && !player->Started()) {
            // Until it has started (or failed): what waits runs by its own limit at the latest.
            TMyPlayerSignals *events = TMyPlayerSignals::Of(player);
            const auto release = [firstOpening] { firstOpening->reset(); };
            for (auto signal : {&TMyPlayerSignals::mediaStarted, &TMyPlayerSignals::mediaClosed,
                                &TMyPlayerSignals::mediaError})
                QObject::connect(events, signal, events, release, Qt::SingleShotConnection);
            QObject::connect(events, &TMyPlayerSignals::mediaStarted, events, returnFreeMemory,
                             Qt::SingleShotConnection);
        } else {
            firstOpening->reset();
            if (playing)
                returnFreeMemory();  // it started before the event loop did
        }
        result = RunUntilClosed(app);
        TMyIniFile settings;
        window.SaveSettings(settings);
        // A file that cannot be written is passed over; one line in the log tells of it.
        if (settings.Modified() && !settings.UpdateFile())
            qWarning("tavio: the settings file %s could not be written", qUtf8Printable(settings.FileName()));
    }
    CloseLibrary();
    return result;
}

} // namespace

QString InstanceMutexName() { return QStringLiteral("dgdo19dkg?Idodxx"); }

QString DuplicationMarkerPath() { return platform::DataFolder() + QStringLiteral("/allow.duplication"); }

bool DuplicationAllowed() { return QFileInfo::exists(DuplicationMarkerPath()); }

bool SetAllowDuplication(bool allow)
{
    const QString path = DuplicationMarkerPath();
    if (allow)
        return WriteTextFile(path, u"allow duplication\r\n", TextEncoding::Ansi);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

void SetPropertyWindowFactory(PropertyWindowFactory factory) { PropertyFactory() = std::move(factory); }

int FindPropertyWindowPanel(const QString &path)
{
    const QString exe = ExePath();
    for (const platform::PanelEntry &entry : platform::ListPanels(QStringLiteral("TApp_MediaProperty"))) {
        // A window that does not answer within half a second is taken as hung and passed over.
        const auto id = platform::QueryPanel(entry.handle, 500);
        if (id && (id->state.visible || id->state.minimized) && id->state.shownFile == path &&
            id->executablePath == exe)
            return entry.handle;
    }
    return 0;
}

void InstallUiHooks()
{
    // The Escape key is watched by the application object itself (TMyApplication).
    if (auto *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { platform::SetTerminating(true); });
    platform::SetMessageHandler([](const QString &text) { MsgBoxInfo(text); });
    platform::SetBeepHandler([] { QApplication::beep(); });
    const QString log = qEnvironmentVariable("TAVIO_MSGBOX_LOG");
    if (!log.isEmpty()) {
        SetMsgBoxAnswerer([log](const QString &text, const QString &caption, int flags) {
            QFile file(log);
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write((caption + QLatin1Char('\t') + text + QLatin1Char('\n')).toUtf8());
            return DefaultMsgBoxAnswer(flags);
        });
        // Beeps go to the same log, as a line of their own.
        platform::SetBeepHandler([log] {
            QFile file(log);
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write("(beep)\n");
            QApplication::beep();
        });
    }
}

QStringList DecodeProgramArguments(int argc, char **argv, QString &notice)
{
    QStringList arguments;
    QStringList skipped;
    for (int i = 0; i < argc && argv[i]; ++i) {
        const QByteArrayView bytes(argv[i], qsizetype(std::strlen(argv[i])));
        QString argument;
        if (i == 0) {
            arguments << QFile::decodeName(argv[i]);
        } else if (!platform::DecodeFileName(bytes, argument)) {
            skipped << (bytes.size() <= platform::kMaxPathBytes
                            ? platform::EscapedBytes(bytes)
                            : platform::EscapedBytes(bytes.first(64)) + QStringLiteral("…(%1 バイト)").arg(bytes.size()));
        } else if (!platform::FitsPathLimits(argument)) {
            skipped << QStringLiteral("(%1 バイトの引数)").arg(bytes.size());
        } else {
            arguments << argument;
        }
    }
    notice = skipped.isEmpty() ? QString()
                               : QStringLiteral("ファイル名にならない引数を飛ばしました: ") + skipped.join(QStringLiteral(" "));
    return arguments;
}

int TavioMain(int argc, char **argv)
{
    // Every argument is the program's: the application object gets the program name alone (and
    // the display platform chosen here), so a file named "-style" or "--platform" is not taken
    // for one of the toolkit's options. The toolkit's own settings come from the environment.
    QString argumentNotice;
    SetProcessArguments(DecodeProgramArguments(argc, argv, argumentNotice));
    // For a film given first to a player the media framework sets itself up from here, beside the
    // toolkit's: its decoders take longer to load than the window takes to make, and the first
    // frame waits for them. Otherwise it starts once the toolkit is up: earlier, it only slows
    // the window (an empty one by about 5 ms, one with a folder of songs by about 9).
    std::optional<engine::TGStreamerStart> gstreamer;
    if (const TMyParam &given = ProcessParams();
        !given.HasSwitch(u"property") && !given.HasSwitch(u"subplayer") && FirstGivenNeedsDecoders(given))
        gstreamer.emplace();
    if (!argumentNotice.isEmpty())
        std::fprintf(stderr, "tavio: %s\n", argumentNotice.toLocal8Bit().constData());
    const platform::DisplayPlatformChoice display = platform::ChooseDisplayPlatform();
    if (!display.notice.isEmpty())
        std::fprintf(stderr, "tavio: %s\n", display.notice.toLocal8Bit().constData());
    static char fallbackName[] = "tavio";
    static char platformOption[] = "-platform";
    QByteArray platformName = display.platform;
    std::vector<char *> toolkitArgv{argc > 0 && argv[0] ? argv[0] : fallbackName};
    if (!platformName.isEmpty()) {
        toolkitArgv.push_back(platformOption);
        toolkitArgv.push_back(platformName.data());
    }
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = int(toolkitArgv.size()) - 1;
    KeepLaunchStartupId();  // before the toolkit takes it out of the environment
    TMyApplication app(toolkitArgc, toolkitArgv.data());  // exceptions of handlers end in one box
    QApplication::setApplicationName(QStringLiteral("tavio"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tavio"));    // the desktop's menu entry
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tavio.svg")));  // compiled into the executable
    platform::InstallQtTranslation(app);  // the dialogs' own texts in Japanese
    // Dates and times read as the Japanese interface writes them ("2026/12/10 9:05:02"),
    // whatever the environment's locale says, like the fixed Japanese collation.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    InstallUiHooks();
    InstallStartupStamp();
    engine::InstallMediaMeasurer();
    const TMyParam &params = ProcessParams();

    // Without the private folder there is no safe way to talk to other tavio processes.
    QString folderError;
    if (platform::PanelFolder(&folderError).isEmpty()) {
        MsgBoxInfo(folderError, QStringLiteral("tavio"));
        return 1;
    }
    if (params.HasSwitch(u"property"))
        return RunPropertyMode(app, params);
    if (params.HasSwitch(u"subplayer"))
        return RunSubPlayer(app, params);
    return RunPlayer(app, gstreamer, params, display.notice);
}
