// The send-to menus on real folders: desktop entries and programs started with every target as
// one argument (through a program that records what it gets), the menus of several components
// following the folder, registering with its questions, the folder messages and the settings.

#include "shellint/myfiledialogs.h"
#include "shellint/myshortcut.h"
#include "shellint/mysendto.h"

#include "custom/myinifile.h"
#include "lists/fileutils.h"
#include "platform/process.h"
#include "support/argrecorder.h"
#include "support/tempdir.h"
#include "support/testapp.h"
#include "support/waits.h"
#include "widgets/appinfo.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Names that a shell or an Exec line would take apart.
const QString kAwkward = QStringLiteral("a b \"q\" 'x' $HOME `id` \\n 100% 日本語 ;|&*?[");

QString MakeRecorder(const QString &folder) { return MakeArgRecorder(folder, QStringLiteral("rec $1 \"q\" 100% 録音")); }
QStringList Recorded(const QString &recorder) { return RecordedArgs(recorder); }

class SendToTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env.SetPath("TAVIO_HOME", m_home.Root());
        m_env.SetPath("XDG_CONFIG_HOME", m_home.Root());
        EnsureTestApp();
        SetMsgBoxAnswerer([this](const QString &text, const QString &, int) {
            boxes << text;
            return answers.isEmpty() ? IDCANCEL : answers.takeFirst();
        });
        platform::SetDesktopOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        SetFileDialogHook(nullptr);
        SetMsgBoxAnswerer(nullptr);
        platform::SetDesktopOpener(nullptr);
    }

    // A window with one "送る(&N)" item carrying the component's menu.
    struct Window {
        QWidget widget;
        QMenu menu{&widget};
        QAction *host = nullptr;
        TMySendTo *sendTo = nullptr;
        explicit Window(const QString &hostName)
        {
            host = menu.addAction(QStringLiteral("送る(&N)"));
            host->setObjectName(hostName);
            sendTo = new TMySendTo(&widget);
            sendTo->AddHostMenuItem(host);
            sendTo->RebuildSendToMenus();
        }
        // "name:caption" of every item under the host, "-" for the separator.
        QStringList Items() const
        {
            QStringList items;
            for (QAction *a : host->menu()->actions())
                items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + u':' + a->text());
            return items;
        }
    };

    QString SendToFolder() const { return m_home.Path(QStringLiteral("SendTo/")); }

    TestDir m_home, m_files;
    ScopedEnvironment m_env;
    QStringList boxes, opened;
    QList<int> answers;
};

TEST(ExecLineTest, EveryArgumentComesBackWhole)
{
    for (const QString &arg : {QStringLiteral("plain"), QStringLiteral("a b"), QStringLiteral("\"quoted\""),
                               QStringLiteral("$HOME"), QStringLiteral("back\\slash"), QStringLiteral("50%"),
                               QStringLiteral("%f"), kAwkward, QString()}) {
        EXPECT_EQ(SplitExecLine(QuoteExecArgument(arg) + QStringLiteral(" %F")), QStringList{arg}) << arg.toStdString();
    }
    const struct {
        const char *line;
        QStringList words;
    } lines[] = {
        {"prog %f", {"prog"}},
        {"\"/opt/my prog\" --x %U end", {"/opt/my prog", "--x", "end"}},
        {"prog 100%% \"a\\$b\"", {"prog", "100%", "a$b"}},
        {"prog \"unterminated", {"prog"}},
    };
    for (const auto &l : lines)
        EXPECT_EQ(SplitExecLine(QString::fromUtf8(l.line)), l.words) << l.line;
}

// A registered program and the desktop entry made for it get every target as one argument,
// unchanged; a desktop entry GIO cannot load starts nothing.
TEST_F(SendToTest, EveryTargetIsOneArgument)
{
    Window window(QStringLiteral("mniSendTo"));
    const QString recorder = MakeRecorder(m_files.Path(QStringLiteral("odd 'folder' $x")));
    ASSERT_TRUE(window.sendTo->RegisterSendToProgram(recorder));
    const QString entry = SendToFolder() + ExtractFileName(recorder) + QStringLiteral(".desktop");
    ASSERT_TRUE(QFile::exists(entry));
    const TMyShortCut shortcut(entry);
    EXPECT_EQ(shortcut.Target, recorder);
    EXPECT_EQ(shortcut.WorkingDirectory, m_files.Path(QStringLiteral("odd 'folder' $x")));

    const QStringList targetLists[] = {
        {m_files.Path(kAwkward + QStringLiteral(".mp3"))},
        {QStringLiteral("/m/one.mp3"), QStringLiteral("/m/two three.ogg")},
        {},
    };
    for (const QString &program : {entry, recorder}) {
        for (const QStringList &targets : targetLists) {
            ASSERT_TRUE(TMySendTo::RunWithTargets(program, targets)) << program.toStdString();
            EXPECT_EQ(Recorded(recorder), targets) << program.toStdString();
        }
    }
    const QString broken = m_home.Write(QStringLiteral("SendTo/broken.desktop"), "[Desktop Entry]\nType=Application\n");
    EXPECT_FALSE(TMySendTo::RunWithTargets(broken, {QStringLiteral("/m/a.mp3")}));
    EXPECT_FALSE(TMySendTo::RunWithTargets(SendToFolder() + QStringLiteral("gone.desktop"), {}));
}

// Two windows' menus follow the folder: a burst of new files is one rebuild, entries come in
// natural order (subfolders included) under the fixed commands, a removed file leaves every
// menu, and a folder removed and made anew is watched again.
TEST_F(SendToTest, MenusFollowTheFolder)
{
    Window player(QStringLiteral("mniSendTo")), playlist(QStringLiteral("MenuItem_PSendTo"));
    const QStringList fixed = {QStringLiteral("MenuItem_SendToOpenFileFolder_1:ファイルのフォルダを開く(&F)"),
                               QStringLiteral("MenuItem_SendToSelectProgram_1:プログラムから開く(&H)..."),
                               QStringLiteral("MenuItem_SendToRegistProgram_1:プログラムを登録(&R)..."),
                               QStringLiteral("MenuItem_SendToOpenSendToFolder_1:「送る」フォルダを開く(&S)"),
                               QStringLiteral("-")};
    EXPECT_EQ(player.Items(), fixed);
    EXPECT_TRUE(player.host->menu()->actions().at(4)->text().isEmpty());  // a plain line, no titled section
    const auto entries = [](const Window &w) { return w.Items().mid(5); };

    const int before = player.sendTo->RebuildCount();
    for (const char *name : {"p10.desktop", "p9.desktop", "a&b", "sub/z1"}) {
        QDir().mkpath(SendToFolder() + QStringLiteral("sub"));
        m_home.Write(QStringLiteral("SendTo/") + QString::fromUtf8(name), "x");
    }
    const QStringList all = {QStringLiteral("__mniSendTo_1:a&&b"), QStringLiteral("__mniSendTo_2:p9.desktop"),
                             QStringLiteral("__mniSendTo_3:p10.desktop"), QStringLiteral("__mniSendTo_4:z1")};
    ASSERT_TRUE(WaitUntil([&] { return entries(player).size() == 4 && entries(playlist).size() == 4; }, kLoadedWaitMs))
        << entries(player).join(u' ').toStdString();
    EXPECT_EQ(entries(player), all);
    EXPECT_EQ(entries(playlist).first(), QStringLiteral("__MenuItem_PSendTo_1:a&&b"));
    EXPECT_EQ(player.sendTo->RebuildCount(), before + 1);
    // A rebuild runs no events: windows rebuild while they are being made, and a command that
    // arrived meanwhile must wait for them.
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    player.sendTo->RebuildSendToMenus();
    EXPECT_FALSE(ran);
    EXPECT_EQ(player.host->menu()->actions().at(5)->statusTip(), SendToFolder() + QStringLiteral("a&b"));

    QFile::remove(SendToFolder() + QStringLiteral("p9.desktop"));
    ASSERT_TRUE(WaitUntil([&] { return entries(player).size() == 3 && entries(playlist).size() == 3; }, kLoadedWaitMs));
    EXPECT_FALSE(entries(playlist).join(u' ').contains(QLatin1String("p9")));

    ASSERT_TRUE(QDir(SendToFolder()).removeRecursively());
    ASSERT_TRUE(WaitUntil([&] { return entries(player).isEmpty() && entries(playlist).isEmpty(); }, kLoadedWaitMs));
    QDir().mkpath(SendToFolder());
    m_home.Write(QStringLiteral("SendTo/back"), "x");
    ASSERT_TRUE(WaitUntil([&] { return entries(player).size() == 1 && entries(playlist).size() == 1; }, kLoadedWaitMs));
    m_home.Write(QStringLiteral("SendTo/again"), "x");
    EXPECT_TRUE(WaitUntil([&] { return entries(player).size() == 2; }, kLoadedWaitMs));
}

// Registering: a program becomes "<name>.desktop"; a second time the question comes with the
// present entry's fields; "No" picks another name, which is checked again (the same name asks
// once more); a picked desktop entry is copied and asks with sizes and times; files that are
// no program are refused without a question.
TEST_F(SendToTest, RegisterAsksBeforeReplacing)
{
    Window window(QStringLiteral("mniSendTo"));
    // The rename dialog reads double quotes as name separators: a plain name here.
    const QString program = MakeArgRecorder(m_files.Path(QStringLiteral("bin")), QStringLiteral("viewer 1"));
    const QString name = ExtractFileName(program);
    const QString entry = SendToFolder() + name + QStringLiteral(".desktop");
    ASSERT_TRUE(window.sendTo->RegisterSendToProgram(program));
    EXPECT_TRUE(boxes.isEmpty());
    const QByteArray first = TestDir::Read(entry);
    QStringList picks;  // names typed into the rename dialog, in turn
    SetFileDialogHook([&picks](QFileDialog *dlg) {
        if (picks.isEmpty()) {
            dlg->reject();
            return;
        }
        dlg->findChild<QAbstractItemView *>(QStringLiteral("listView"))->clearSelection();
        dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(picks.takeFirst());
        static_cast<QDialog *>(dlg)->accept();
    });

    const struct {
        QList<int> answers;
        QStringList picks;
        bool written;
        int questions;
        const char *newEntry;  // an entry that must now exist, or ""
    } cases[] = {
        {{IDCANCEL}, {}, false, 1, ""},
        {{IDNO}, {}, false, 1, ""},                                        // the name dialog cancelled
        {{IDNO}, {QStringLiteral("other")}, true, 1, "other.desktop"},     // ".desktop" added
        {{IDNO, IDCANCEL}, {name + QStringLiteral(".desktop")}, false, 2, ""},  // the same name: asked again
        {{IDYES}, {}, true, 1, ""},
    };
    for (const auto &c : cases) {
        boxes.clear();
        answers = c.answers;
        picks = c.picks;
        EXPECT_EQ(window.sendTo->RegisterSendToProgram(program), c.written) << c.newEntry;
        EXPECT_EQ(boxes.size(), c.questions);
        EXPECT_TRUE(boxes.value(0).startsWith(name + QStringLiteral("へのショートカットを作成しようとしていますが、既に\"") +
                                              name + QStringLiteral(".desktop\"と同名のショートカットが存在します\r\r現在のショートカット\rリンク先:") +
                                              program + QStringLiteral("\r引数:\r作業フォルダ:") + m_files.Path(QStringLiteral("bin"))))
            << boxes.value(0).toStdString();
        EXPECT_TRUE(boxes.value(0).endsWith(QStringLiteral("[はい]で上書きします\r[いいえ]で名前を変えて保存します\r[キャンセル]で中止します")));
        if (*c.newEntry) {
            EXPECT_TRUE(QFile::exists(SendToFolder() + QString::fromUtf8(c.newEntry)));
        }
        EXPECT_EQ(TestDir::Read(entry), first);  // replaced by the same content at most
    }

    // A desktop entry is copied as it is; over a file of its name the file question comes.
    const QString picked = m_files.Write(QStringLiteral("viewer.desktop"), "[Desktop Entry]\nType=Application\nExec=/bin/true %F\n");
    m_home.Write(QStringLiteral("SendTo/viewer.desktop"), "old");
    boxes.clear();
    answers = {IDYES};
    ASSERT_TRUE(window.sendTo->RegisterSendToProgram(picked));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("既に\"viewer.desktop\"と同名のファイルが存在します\r\r現在のファイル\r")));
    EXPECT_EQ(TestDir::Read(SendToFolder() + QStringLiteral("viewer.desktop")), TestDir::Read(picked));

    boxes.clear();
    const QString plain = m_files.Write(QStringLiteral("notes.txt"), "text");
    EXPECT_FALSE(window.sendTo->RegisterSendToProgram(plain));
    EXPECT_FALSE(window.sendTo->RegisterSendToProgram(m_files.Path(QStringLiteral("missing"))));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(QFile::exists(SendToFolder() + QStringLiteral("notes.txt.desktop")));
}

// The folder commands: each target's folder, the send-to folder, or the message of a missing
// one; without a target nothing opens.
TEST_F(SendToTest, FolderCommands)
{
    Window window(QStringLiteral("mniSendTo"));
    const QString there = m_files.Write(QStringLiteral("song.mp3"), "x");
    const struct {
        QString target;
        QAction *TMySendTo::*command;
        QString opened;
        QString message;
    } cases[] = {
        {there, &TMySendTo::Action_SendToOpenFileFolder, m_files.Root() + u'/', {}},
        {m_files.Path(QStringLiteral("gone/song.mp3")), &TMySendTo::Action_SendToOpenFileFolder, {},
         m_files.Path(QStringLiteral("gone/")) + QStringLiteral("\rフォルダが存在しません")},
        {{}, &TMySendTo::Action_SendToOpenFileFolder, {}, {}},
        {{}, &TMySendTo::Action_SendToOpenSendToFolder, SendToFolder(), {}},
    };
    for (const auto &c : cases) {
        opened.clear();
        boxes.clear();
        window.sendTo->SetSendToTarget(c.target);
        (window.sendTo->*c.command)->trigger();
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened}) << c.target.toStdString();
        EXPECT_EQ(boxes, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.target.toStdString();
    }
    ASSERT_TRUE(QDir(SendToFolder()).removeRecursively());
    boxes.clear();
    window.sendTo->Action_SendToOpenSendToFolder->trigger();
    EXPECT_EQ(boxes, QStringList{SendToFolder() + QStringLiteral("\rフォルダが存在しません")});
}

// The two dialog folders are kept crosswise and read back into the dialog they came from; a
// destroyed component leaves the process's list.
TEST_F(SendToTest, SettingsAndComponentList)
{
    const qsizetype before = TMySendTo::Components().size();
    {
        Window window(QStringLiteral("mniSendTo"));
        EXPECT_EQ(TMySendTo::Components().size(), before + 1);
        window.sendTo->SelectDialog->InitialDir = QStringLiteral("/s");
        window.sendTo->RegisterDialog->InitialDir = QStringLiteral("/r");
        TMyIniFile ini(m_home.Path(QStringLiteral("t.ini")));
        window.sendTo->SaveSendToSettings(ini);
        EXPECT_EQ(ini.ReadString(QStringLiteral("SendToDialog"), QStringLiteral("SelectProgram"), {}), QStringLiteral("/r"));
        EXPECT_EQ(ini.ReadString(QStringLiteral("SendToDialog"), QStringLiteral("RegistProgram"), {}), QStringLiteral("/s"));
        Window other(QStringLiteral("mniPSendTo"));
        other.sendTo->LoadSendToSettings(ini);
        EXPECT_EQ(other.sendTo->SelectDialog->InitialDir, QStringLiteral("/s"));
        EXPECT_EQ(other.sendTo->RegisterDialog->InitialDir, QStringLiteral("/r"));
        window.sendTo->SelectDialog->InitialDir = QStringLiteral("/picked");
        window.sendTo->SyncDialogFolders(TMySendTo::TDialogKind::Select);
        EXPECT_EQ(other.sendTo->SelectDialog->InitialDir, QStringLiteral("/picked"));
        EXPECT_EQ(other.sendTo->RegisterDialog->InitialDir, QStringLiteral("/r"));
    }
    EXPECT_EQ(TMySendTo::Components().size(), before);
}

} // namespace
