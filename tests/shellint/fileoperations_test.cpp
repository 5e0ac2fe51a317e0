// The file commands' cores on real files in a temporary folder, with a fake player: the
// questions and their answers, the entries that follow a file, progress and cancelling, the
// error texts, and the trash.

#include "shellint/fileoperations.h"

#include "platform/appstate.h"
#include "platform/fileops.h"
#include "platform/files.h"
#include "support/tempdir.h"
#include "widgets/appinfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QDateTime>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <sys/stat.h>

// Runs the rename, move, copy and trash cores against real files in temporary folders. FakeHost
// stands in for the player and playlist, and ScriptedOperations answers the file and folder
// dialogs from a queue of names. Each test fills Host's list, queues dialog answers in Ops->Names
// and message box replies in Answers, then calls one core. It checks the returned flag, the boxes
// recorded as caption|text, the host's paths, tags and call log, and the files on disk. Faults
// come in through platform::SetFileStepFault and the escape key handler, and the PrintTo overload
// lets googletest print QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// The player and playlist windows as the cores see them; it records what they were asked.
class FakeHost : public TMyFileCmdHost {
public:
    // One record per entry: the file name it was read for and that file's write time. SetList
    // seeds WriteTime with 1, so a record a core refreshed shows the file's real time instead.
    struct Tag {
        QString FileName;
        qint64 WriteTime = 0;
    };
    // The playlist entries. Tags runs parallel index for index, and SetList, SetEntryPath and
    // DeleteEntry keep both lists the same length.
    QStringList Paths;
    QList<Tag> Tags;
    // Index of the current entry, -1 until Play is called. State becomes 1 after ReleasePlaying or
    // Close and 3 after Play, and the cores read it through PlayState.
    int Item = -1;
    int State = 1;
    // Name the player holds open; ReleasePlaying and Close empty it.
    QString Open;
    QStringList Log;       // "release", "close", "play N", "delete N"
    QStringList Captions;  // every caption shown

    // Reseeds every tag with its own path and write time 1, so each case starts from records no
    // core has refreshed.
    void SetList(const QStringList &paths)
    {
        Paths = paths;
        Tags.clear();
        for (const QString &p : paths)
            Tags << Tag{p, 1};
    }
    // Sets the playing entry without logging, so Log records only what the cores themselves call.
    void Play(int index)
    {
        Item = index;
        State = 3;
        Open = Paths[index];
    }

    int EntryCount() const override { return int(Paths.size()); }
    QString EntryPath(int index) const override { return Paths[index]; }
    // The cores call this for each entry of a renamed or moved file. The tag follows only when
    // refreshTag is set, and it then takes the new file's real write time.
    void SetEntryPath(int index, const QString &path, bool refreshTag) override
    {
        Paths[index] = path;
        if (refreshTag)
            Tags[index] = {path, platform::GetFileStatus(path).writeTime};
    }
    // Path and tag go together so the lists stay aligned; the logged index is what the trash test
    // compares, as "delete 0".
    void DeleteEntry(int index) override
    {
        Paths.removeAt(index);
        Tags.removeAt(index);
        Log << QStringLiteral("delete %1").arg(index);
    }
    int ItemIndex() const override { return Item; }
    int PlayState() const override { return State; }
    QString OpenFileName() const override { return Open; }
    // Logged so a test can see the playing file was let go before the cores touched it. A trash
    // logs "close" instead.
    void ReleasePlaying() override
    {
        Log << QStringLiteral("release");
        Open.clear();
        State = 1;
    }
    void Close() override
    {
        Log << QStringLiteral("close");
        Open.clear();
        State = 1;
    }
    // Logs before playing, so a trash that removes the playing entry shows "play N" after "delete
    // N".
    void PlayIndex(int index) override
    {
        Log << QStringLiteral("play %1").arg(index);
        Play(index);
    }
    // Ignores the index asked about: it returns the current item while that is still in range,
    // else the last entry. After entry 0 of two is deleted with Item 0, it gives 0, the entry that
    // moved up; an empty list gives -1.
    int NextIndex(int) const override { return Item < EntryCount() ? Item : EntryCount() - 1; }
    // A counter, so nested enters and leaves balance; a refused command must still bring it back
    // to 0.
    void EnterBusy() override { ++Busy; }
    void LeaveBusy() override { --Busy; }
    void StopTagRefresh() override {}
    void ResumeTagRefresh() override {}
    void RepaintList() override {}
    void RefreshList(bool) override {}
    void ClearSortState() override {}
    void ShowCaption(const QString &text) override { Captions << text; }
    void ResetCaptions() override {}
    QWidget *DialogOwner() const override { return nullptr; }
    bool PlaylistActive() const override { return false; }
    QList<int> SelectedRows() const override { return {}; }
    int Busy = 0;
};

// The cores with the dialogs answered from a list: a name (or folder) accepts it, an empty
// text cancels.
class ScriptedOperations : public TMyFileOperations {
public:
    using TMyFileOperations::TMyFileOperations;
    // Dialog answers, taken front first, one per dialog shown. An empty string or an empty queue
    // counts as cancel.
    QStringList Names;
    // Counts every dialog shown, cancelled ones included.
    int Shown = 0;

protected:
    // The save dialog's FileName gets the answer; on cancel it keeps what it had.
    bool RunFileDialog(TMySaveFileDialog &dialog) override { return Answer(dialog.FileName); }
    // Replaces the folder list with the single answered folder, as a user picking one folder
    // would.
    bool RunFolderDialog(TMyOpenFolderDialog &dialog) override
    {
        QString folder;
        if (!Answer(folder))
            return false;
        dialog.Folders.Clear();
        dialog.Folders.Add(folder);
        return true;
    }

private:
    bool Answer(QString &into)
    {
        ++Shown;
        // takeFirst only when the queue is non-empty; running out of names cancels instead of
        // failing.
        const QString answer = Names.isEmpty() ? QString() : Names.takeFirst();
        if (answer.isEmpty())
            return false;
        into = answer;
        return true;
    }
};

// gtest builds a new fixture for each test, so every test gets a fresh Dir, Host and Ops, while
// the QApplication is shared by the whole process.
class FileOperationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv, so they are static to outlive it.
        static int argc = 1;
        static char name[] = "fileoperations_test";
        static char *argv[] = {name, nullptr};
        // Another suite in the same process may already have made the one QApplication Qt allows.
        if (!qApp)
            new QApplication(argc, argv);
    }
    void SetUp() override
    {
        Ops = std::make_unique<ScriptedOperations>(&Host, nullptr);
        // Every box is recorded as caption|text. Queued Answers reply in turn; once they run out,
        // each box gets the default answer for its flags, so a test queues only the replies it
        // cares about.
        SetMsgBoxAnswerer([this](const QString &text, const QString &caption, int flags) {
            Boxes << caption + u'|' + text;
            if (!Answers.isEmpty())
                return Answers.takeFirst();
            return DefaultMsgBoxAnswer(flags);
        });
    }
    // The answerer, fault and key hooks are process-wide, so they are cleared here to keep one
    // test's hooks from reaching the next.
    void TearDown() override
    {
        SetMsgBoxAnswerer(nullptr);
        platform::SetFileStepFault(nullptr);
        platform::SetEscapeKeyHandler(nullptr);
    }
    // Parent folders are made first, so names such as "out/a.mp3" work. The file closes when f is
    // destroyed on return.
    QString Make(const QString &name, const QByteArray &bytes = "data")
    {
        const QString path = Dir.Path(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Keeps only the permission bits (07777) and drops the file type bits, so results compare with
    // values like 0640.
    static uint32_t Mode(const QString &path) { return platform::GetFileStatus(path).mode & 07777; }
    // The files of the folder (hidden ones too), sorted.
    QStringList Listing(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    TestDir Dir;
    FakeHost Host;
    std::unique_ptr<ScriptedOperations> Ops;
    QStringList Boxes;
    QList<int> Answers;
};

// Each row renames (or moves with a new name) "a.mp3" in a fresh folder. The box column lists,
// in order, a phrase each box must hold; the answers answer them in turn.
struct QuestionCase {
    // Shown by SCOPED_TRACE to name the failing row.
    const char *what;
    bool move;           // move-as instead of rename
    // The source is set to 0444 before the call.
    bool sourceReadOnly;
    const char *existing;  // a file already there under this name ("" none)
    // The existing file is set to 0440.
    bool existingReadOnly;
    const char *chosen;  // the dialog's answer ("" cancel)
    // Replies to the boxes in order. boxes holds a phrase each recorded box must contain, checked
    // position by position, and the counts must match.
    QList<int> answers;
    QStringList boxes;
    // What the core returns. When true, the file must now be at the chosen path with the source
    // bytes and the host must list it there.
    bool result;
};

// Rows with no answers and no boxes expect the core to ask nothing. A changed extension is asked
// about before an existing target. A read-only source is asked about first, worded differently for
// rename and move, and a read-only target gets one combined question in place of the plain
// overwrite one. The last two rows give a path that cleans to the source itself, which is refused
// with a box.
const QuestionCase kQuestionCases[] = {
    {"plain rename", false, false, "", false, "b.mp3", {}, {}, true},
    {"extension question, No", false, false, "", false, "b.wav", {IDNO}, {".mp3 → .wav"}, false},
    {"extension Yes, overwrite No", false, false, "b.wav", false, "b.wav", {IDYES, IDNO},
     {".mp3 → .wav", "は既に存在します。上書きしますか"}, false},
    {"extension Yes, overwrite Yes", true, false, "b.wav", false, "b.wav", {IDYES, IDYES},
     {".mp3 → .wav", "は既に存在します。上書きしますか"}, true},
    {"read-only source, No", false, true, "", false, "b.mp3", {IDNO}, {"には読み取り専用属性がついています。名前を変更しますか"}, false},
    {"read-only source, Yes, dialog cancelled", false, true, "", false, "", {IDYES},
     {"には読み取り専用属性がついています。名前を変更しますか"}, false},
    {"read-only source moved", true, true, "", false, "sub/b.mp3", {IDYES}, {"には読み取り専用属性がついています。移動しますか"}, true},
    {"read-only source, overwrite No", true, true, "b.mp3", false, "b.mp3", {IDYES, IDNO},
     {"移動しますか", "上書きしますか"}, false},
    {"read-only target, No", false, false, "b.mp3", true, "b.mp3", {IDNO},
     {"は既に存在し読み取り専用属性がついています。解除して上書きしますか"}, false},
    {"read-only target replaced", true, false, "b.mp3", true, "b.mp3", {IDYES}, {"解除して上書きしますか"}, true},
    {"case-only rename", false, false, "", false, "A.mp3", {}, {}, true},
    {"case-only rename onto another file asks", false, false, "A.mp3", false, "A.mp3", {IDNO}, {"上書きしますか"}, false},
    {"unchanged name does nothing", false, false, "", false, "a.mp3", {}, {}, false},
    {"moving onto itself is refused", true, false, "", false, "a.mp3", {}, {"同じファイルを指定することはできません"}, false},
    {"moving onto itself through ..", true, false, "", false, "sub/../a.mp3", {}, {"同じファイルを指定することはできません"}, false},
};

TEST_F(FileOperationsTest, QuestionsAndAnswers)
{
    // Each row gets its own TestDir so one row's leftovers cannot meet the next. The fixture's
    // Host, Boxes and Answers are shared and reset by hand.
    for (const QuestionCase &c : kQuestionCases) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        const QString source = dir.Write(QStringLiteral("a.mp3"), "source bytes");
        QDir().mkpath(dir.Path(QStringLiteral("sub")));
        // An empty existing means no file is made under that name.
        const QString existing = *c.existing ? dir.Write(QString::fromUtf8(c.existing), "old bytes") : QString();
        if (c.sourceReadOnly) {
            ASSERT_TRUE(platform::SetFileMode(source, 0444));
        }
        if (c.existingReadOnly) {
            ASSERT_TRUE(platform::SetFileMode(existing, 0440));
        }
        // Modes are read after the chmods, to compare with what a finished or refused command
        // leaves.
        const uint32_t sourceMode = Mode(source);
        const uint32_t existingMode = existing.isEmpty() ? 0 : Mode(existing);
        Host.SetList({source});
        Boxes.clear();
        Answers = c.answers;
        // An empty chosen queues an empty name, which ScriptedOperations treats as cancel.
        const QString chosen = *c.chosen ? dir.Path(QString::fromUtf8(c.chosen)) : QString();
        Ops->Names = {chosen};
        const bool result = c.move ? Ops->MoveEntryFile(0, true) : Ops->RenameEntryFile(0);
        EXPECT_EQ(result, c.result);
        // On failure, every box text is printed, so a count mismatch shows what was asked.
        ASSERT_EQ(Boxes.size(), c.boxes.size()) << Boxes.join(u'\n').toStdString();
        for (qsizetype i = 0; i < Boxes.size(); ++i)
            EXPECT_TRUE(Boxes[i].contains(c.boxes[i])) << Boxes[i].toStdString();
        // All boxes of one command share one caption, which differs only between move and rename.
        const QString caption = c.move ? QStringLiteral("tavio - 名前をつけてファイル移動") : QStringLiteral("tavio - ファイル名変更");
        for (const QString &box : Boxes)
            EXPECT_TRUE(box.startsWith(caption + u'|')) << box.toStdString();
        if (c.result) {
            // cleanPath gives the form the host's list must hold, so "sub/../a.mp3" would be
            // compared as "a.mp3" in the row's folder.
            const QString target = QDir::cleanPath(chosen);
            EXPECT_EQ(Host.Paths, QStringList{target});
            EXPECT_EQ(TestDir::Read(target), "source bytes");
            // The file keeps its mode; a replaced read-only file leaves its name read-only.
            if (c.sourceReadOnly) {
                EXPECT_EQ(Mode(target), sourceMode);
            } else {
                EXPECT_EQ(platform::GetFileStatus(target).readOnly, c.existingReadOnly);
            }
            // The source name must be gone unless the target cleans to the source itself.
            if (QDir::cleanPath(chosen) != source) {
                EXPECT_FALSE(QFile::exists(source));
            }
        } else {
            // "No" or a cancel: both files as they were, bytes and modes.
            EXPECT_EQ(Host.Paths, QStringList{source});
            EXPECT_EQ(TestDir::Read(source), "source bytes");
            EXPECT_EQ(Mode(source), sourceMode);
            if (!existing.isEmpty()) {
                EXPECT_EQ(TestDir::Read(existing), "old bytes");
                EXPECT_EQ(Mode(existing), existingMode);
            }
        }
    }
}

TEST_F(FileOperationsTest, EveryEntryOfTheFileFollowsAndAMoveRefreshesItsTagRecord)
{
    const QString a = Make(QStringLiteral("a.mp3"));
    const QString other = Make(QStringLiteral("other.mp3"));
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "rename");
        // The second pass starts from where the first left the file, its renamed path.
        const QString from = Host.Paths.isEmpty() ? a : Host.Paths[0];
        // The same file is listed twice around another, so every entry of it must change, not only
        // the one acted on.
        Host.SetList({from, other, from});
        // Entry 2 is playing, so the file is open when the command runs.
        Host.Play(2);
        const QString target = Dir.Path(move ? QStringLiteral("moved/a.mp3") : QStringLiteral("renamed.mp3"));
        Ops->Names = {target};
        ASSERT_TRUE(move ? Ops->MoveEntryFile(2, true) : Ops->RenameEntryFile(2));
        EXPECT_EQ(Host.Paths, (QStringList{target, other, target}));
        // The playing file was released before it was touched.
        EXPECT_EQ(Host.Log, QStringList{QStringLiteral("release")});
        Host.Log.clear();
        if (move) {
            // Only the move refreshes the records, replacing the seeded time 1 with the moved
            // file's real write time.
            EXPECT_EQ(Host.Tags[0].FileName, target);
            EXPECT_EQ(Host.Tags[0].WriteTime, platform::GetFileStatus(target).writeTime);
            EXPECT_EQ(Host.Tags[2].FileName, target);
        } else {
            EXPECT_EQ(Host.Tags[0].FileName, from);  // a rename leaves the records alone
        }
        EXPECT_EQ(Host.Tags[1].FileName, other);
    }
}

TEST_F(FileOperationsTest, SameFolderIsRefusedOncePerEntry)
{
    const QString a = Make(QStringLiteral("a.mp3"));
    const QString b = Make(QStringLiteral("b.mp3"));
    // Playlist commands show the box once per selected entry, with the caption's parts in the
    // other order. The player command acts on the playing entry only.
    struct {
        TMyFileCmd command;
        bool playlist;
        QString box;
    } cases[] = {
        {TMyFileCmd::Move, true, QStringLiteral("ファイル移動 - tavio|%1\r同じフォルダには移動できません")},
        {TMyFileCmd::Copy, true, QStringLiteral("ファイルコピー - tavio|%1\r同じフォルダにはコピーできません")},
        {TMyFileCmd::Move, false, QStringLiteral("tavio - ファイル移動|%1\r同じフォルダには移動できません")},
        {TMyFileCmd::Copy, false, QStringLiteral("tavio - ファイルコピー|%1\r同じフォルダにはコピーできません")},
    };
    // The expected box names the folder with a trailing slash, although the answer was the bare
    // root.
    const QString folder = Dir.Root() + u'/';
    for (const auto &c : cases) {
        Host.SetList({a, b});
        Host.Play(0);
        Boxes.clear();
        // One queued folder serves both playlist rows; a second dialog would cancel and drop a
        // box.
        Ops->Names = {Dir.Root()};
        if (c.playlist)
            Ops->PlaylistCommand(c.command, {0, 1});
        else
            Ops->PlayerCommand(c.command);
        const QString box = c.box.arg(folder);
        EXPECT_EQ(Boxes, c.playlist ? QStringList({box, box}) : QStringList({box}));
        EXPECT_EQ(Host.Paths, (QStringList{a, b}));
        // Back at 0 shows each EnterBusy was matched by LeaveBusy on the refused path too.
        EXPECT_EQ(Host.Busy, 0);
    }
    // The move dialog's next start is the refused folder, slash-ended.
    EXPECT_EQ(Ops->dlgFileCmd_FileMove->InitialDir, folder);
    EXPECT_EQ(Listing(Dir.Root()), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));
}

TEST_F(FileOperationsTest, CopyOntoItselfThroughALinkIsRefused)
{
    const QString a = Make(QStringLiteral("music/a.mp3"), "the only copy");
    const QString links = Dir.Path(QStringLiteral("links"));
    QDir().mkpath(links);
    // A symbolic link to the file, then one named alias to its folder.
    ASSERT_TRUE(QFile::link(a, links + QStringLiteral("/a.mp3")));
    ASSERT_TRUE(QFile::link(Dir.Path(QStringLiteral("music")), Dir.Path(QStringLiteral("alias"))));
    Host.SetList({a});
    // A link and a ".." path both lead to the source itself, so the copy must refuse rather than
    // write over its only copy.
    for (const QString &target : {links + QStringLiteral("/a.mp3"), Dir.Path(QStringLiteral("music/../music/a.mp3"))}) {
        Boxes.clear();
        Ops->Names = {target};
        EXPECT_FALSE(Ops->CopyEntryFile(0, true));
        EXPECT_EQ(Boxes, QStringList{QStringLiteral("tavio - 名前をつけてファイルコピー|%1\r同じファイルを指定することはできません").arg(a)});
    }
    // Into a folder that is the entry's own under another name.
    Boxes.clear();
    Host.Play(0);
    Ops->Names = {Dir.Path(QStringLiteral("alias"))};
    // Copying into alias is copying into the entry's own folder, refused in the same-folder words.
    Ops->PlayerCommand(TMyFileCmd::Copy);
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes.value(0).contains(QStringLiteral("同じフォルダにはコピーできません")));
    EXPECT_EQ(TestDir::Read(a), "the only copy");
}

TEST_F(FileOperationsTest, AMoveAcrossFileSystemsCopiesWithProgressAndKeepsModeAndTime)
{
    // Several MiB, so the copy reports intermediate percentages besides 0% and 100%.
    const QByteArray bytes(3 * (1 << 20) + 5, 'x');
    const QString a = Make(QStringLiteral("a.mp3"), bytes);
    ASSERT_TRUE(platform::SetFileMode(a, 0640));
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is set back an hour, so a kept write time differs from when the copy was made.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    const qint64 sourceTime = platform::GetFileStatus(a).writeTime;
    // EXDEV from the rename step makes the move fall back to copying, as across file systems;
    // every other step runs for real.
    platform::SetFileStepFault([](platform::FileStep step, const QString &, const QString &) {
        return step == platform::FileStep::Rename ? EXDEV : 0;
    });
    Host.SetList({a});
    const QString target = Dir.Path(QStringLiteral("other/a.mp3"));
    Ops->Names = {target};
    ASSERT_TRUE(Ops->MoveEntryFile(0, true));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(TestDir::Read(target), bytes);
    EXPECT_EQ(Mode(target), 0640u);
    EXPECT_EQ(platform::GetFileStatus(target).writeTime, sourceTime);
    // The first caption has no percentage; later ones carry it in front.
    EXPECT_EQ(Host.Captions.first(), QStringLiteral("移動 a.mp3"));
    EXPECT_TRUE(Host.Captions.contains(QStringLiteral("0% 移動 a.mp3")));
    EXPECT_TRUE(Host.Captions.contains(QStringLiteral("33% 移動 a.mp3")));
    EXPECT_EQ(Host.Captions.last(), QStringLiteral("100% 移動 a.mp3"));
    // Only the target is in the folder, so no temporary name is left beside it.
    EXPECT_EQ(Listing(Dir.Path(QStringLiteral("other"))), QStringList{QStringLiteral("a.mp3")});
}

TEST_F(FileOperationsTest, EscapeCancelsSilentlyAndLeavesNoPartialFile)
{
    const QByteArray bytes(3 * (1 << 20), 'y');
    const QString a = Make(QStringLiteral("a.mp3"), bytes);
    const QString old = Make(QStringLiteral("out/a.mp3"), "old target");
    int calls = 0;
    // Escape reads as held from the third poll on, so the copy stops part way.
    platform::SetEscapeKeyHandler([&calls] { return ++calls > 2; });  // held during the copy
    platform::SetFileStepFault([](platform::FileStep step, const QString &, const QString &) {
        return step == platform::FileStep::Rename ? EXDEV : 0;
    });
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        calls = 0;
        Host.SetList({a});
        Boxes.clear();
        // The target exists, so the one box is the overwrite question, and Yes lets the copy
        // start.
        Answers = {IDYES};  // replace the old target
        Ops->Names = {old};
        EXPECT_FALSE(move ? Ops->MoveEntryFile(0, true) : Ops->CopyEntryFile(0, true));
        EXPECT_EQ(Boxes.size(), 1) << Boxes.join(u'\n').toStdString();  // the overwrite question only
        EXPECT_EQ(TestDir::Read(a), bytes);
        // The old target survives the cancel, so the copy did not write over it in place.
        EXPECT_EQ(TestDir::Read(old), "old target");
        // No partial or temporary file is left in out.
        EXPECT_EQ(Listing(Dir.Path(QStringLiteral("out"))), QStringList{QStringLiteral("a.mp3")});
        EXPECT_EQ(Host.Paths, QStringList{a});
    }
}

// A file that takes the target's name after the questions (none was there when they were
// asked) is never replaced: on one file system, and across file systems where the move copies.
TEST_F(FileOperationsTest, ATargetThatAppearsAfterTheQuestionsIsNotReplaced)
{
    const struct {
        const char *what;
        bool move;
        platform::FileStep appearsAt;  // the step before which the file appears
        int stepError;                 // what that step then fails with (EXDEV: the move copies)
    } cases[] = {
        {"rename", false, platform::FileStep::Rename, 0},
        {"move", true, platform::FileStep::Rename, 0},
        {"move across file systems", true, platform::FileStep::Rename, EXDEV},
        {"move across file systems, during the copy", true, platform::FileStep::Copy, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        const QString source = dir.Write(QStringLiteral("a.mp3"), "source bytes");
        const QString target = dir.Path(QStringLiteral("b.mp3"));
        const auto appearsAt = c.appearsAt;
        const int stepError = c.stepError;
        // Before the row's step, a file is made at the destination with NewOnly, which fails if
        // one is already there, and the step then fails with the row's error. For the during-copy
        // row, the rename step answers EXDEV first, so the move takes the copy path and the file
        // appears before the copy.
        platform::SetFileStepFault([appearsAt, stepError](platform::FileStep step, const QString &, const QString &to) {
            if (step == platform::FileStep::Rename && appearsAt == platform::FileStep::Copy)
                return EXDEV;
            if (step != appearsAt)
                return 0;
            QFile appeared(to);
            if (appeared.open(QIODevice::NewOnly))
                appeared.write("someone else's");
            return stepError;
        });
        Host.SetList({source});
        Boxes.clear();
        Ops->Names = {target};
        EXPECT_FALSE(c.move ? Ops->MoveEntryFile(0, true) : Ops->RenameEntryFile(0));
        ASSERT_EQ(Boxes.size(), 1);
        // Every row ends in one error box carrying EEXIST's code, and the appeared file keeps its
        // bytes.
        EXPECT_TRUE(Boxes[0].endsWith(QStringLiteral("エラーコード %1").arg(EEXIST))) << Boxes[0].toStdString();
        EXPECT_EQ(TestDir::Read(target), "someone else's");
        EXPECT_EQ(TestDir::Read(source), "source bytes");
        EXPECT_EQ(Host.Paths, QStringList{source});
        EXPECT_EQ(Listing(dir.Root()), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));
    }
}

// Names that are links of the file itself: one that differs only in letter case is tried as a
// change of letters, which a file system that tells case refuses without losing either name;
// any other changes nothing and asks nothing.
TEST_F(FileOperationsTest, ANameThatIsTheFileItselfLosesNoName)
{
    const struct {
        const char *link;
        QString box;
    } cases[] = {
        {"A.mp3", QStringLiteral("エラーコード %1").arg(EEXIST)},
        {"b.mp3", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        TestDir dir;
        const QString source = dir.Write(QStringLiteral("a.mp3"), "source bytes");
        const QString link = dir.Path(QString::fromLatin1(c.link));
        // A hard link, so both names are one file.
        ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(link).constData()), 0);
        Host.SetList({source});
        Boxes.clear();
        Ops->Names = {link};
        // Both rows return false. The case-only name shows one box ending in EEXIST's code; the
        // other shows no box at all.
        EXPECT_FALSE(Ops->RenameEntryFile(0));
        EXPECT_EQ(Boxes.size(), c.box.isEmpty() ? 0 : 1);
        if (!c.box.isEmpty() && !Boxes.isEmpty()) {
            EXPECT_TRUE(Boxes[0].endsWith(c.box)) << Boxes[0].toStdString();
        }
        // Both names are still listed, sorted as Listing sorts.
        QStringList names{QString::fromLatin1(c.link), QStringLiteral("a.mp3")};
        names.sort();
        EXPECT_EQ(Listing(dir.Root()), names);
        EXPECT_EQ(TestDir::Read(source), "source bytes");
        EXPECT_EQ(Host.Paths, QStringList{source});
    }
}

TEST_F(FileOperationsTest, SystemErrorsAreExplained)
{
    const QString inUse = QStringLiteral(
        "ほかの人またはプログラムによって使用されています。\r"
        "ファイルを使用している可能性があるプログラムをすべて閉じてから、やり直してください。");
    const QString a = Make(QStringLiteral("a.mp3"));
    const QString target = Dir.Path(QStringLiteral("out/b.mp3"));
    QDir().mkpath(Dir.Path(QStringLiteral("out")));
    // The mount point appears in the copy's read-only media wording.
    const QString mount = platform::MountPointOf(target);
    // Each row gives the box tails for rename, move and copy under one errno. EACCES, EPERM and
    // EBUSY share one text, to which the copy adds the target's name.
    const struct {
        int error;
        QString rename, move, copy;
    } cases[] = {
        {EACCES, inUse, inUse, QStringLiteral("\r%1\rが").arg(target) + inUse},
        {EPERM, inUse, inUse, QStringLiteral("\r%1\rが").arg(target) + inUse},
        {EBUSY, inUse, inUse, QStringLiteral("\r%1\rが").arg(target) + inUse},
        {EROFS, QStringLiteral("メディアが書き込み禁止になっています。"), QStringLiteral("移動先のメディアは書き込み禁止になっています。"),
         QStringLiteral("\r移動先のメディア %1 は書き込み禁止になっています。").arg(mount)},
        {ENOSPC, QStringLiteral("エラーコード %1").arg(ENOSPC), QStringLiteral("エラーコード %1").arg(ENOSPC),
         QStringLiteral("\r\rエラーコード %1").arg(ENOSPC)},
    };
    Host.SetList({a});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        const int error = c.error;
        // Every step fails with the row's error, whatever the step.
        platform::SetFileStepFault([error](platform::FileStep, const QString &, const QString &) { return error; });
        Boxes.clear();
        // Three answers, taken in turn by the rename, move and copy below.
        Ops->Names = {target, target, target};
        EXPECT_FALSE(Ops->RenameEntryFile(0));
        EXPECT_FALSE(Ops->MoveEntryFile(0, true));
        EXPECT_FALSE(Ops->CopyEntryFile(0, true));
        EXPECT_EQ(Boxes, (QStringList{
                             QStringLiteral("tavio - ファイル名変更|%1\rの名前を変更できませんでした\r\r").arg(a) + c.rename,
                             QStringLiteral("tavio - 名前をつけてファイル移動|%1\rは移動できませんでした\r\r").arg(a) + c.move,
                             QStringLiteral("tavio - 名前をつけてファイルコピー|%1\rはコピーできませんでした").arg(a) + c.copy,
                         }));
        EXPECT_EQ(Host.Paths, QStringList{a});
    }
    // A real read-only target refuses a copy in the same words, and stays as it was.
    platform::SetFileStepFault(nullptr);
    // With the faults off, a real 0444 target.
    const QString locked = Make(QStringLiteral("out/locked.mp3"), "locked");
    ASSERT_TRUE(platform::SetFileMode(locked, 0444));
    Boxes.clear();
    // Yes to the read-only question lets the copy reach the write, where it fails.
    Answers = {IDYES};
    Ops->Names = {locked};
    EXPECT_FALSE(Ops->CopyEntryFile(0, true));
    // value(1) is the box after the question, and it reads as the EACCES row did.
    EXPECT_EQ(Boxes.value(1), QStringLiteral("tavio - 名前をつけてファイルコピー|%1\rはコピーできませんでした\r%2\rが").arg(a, locked) + inUse);
    EXPECT_EQ(TestDir::Read(locked), "locked");
}

TEST_F(FileOperationsTest, AFailedMoveKeepsAClearedModeCleared)
{
    const QString a = Make(QStringLiteral("a.mp3"));
    ASSERT_TRUE(platform::SetFileMode(a, 0444));
    // Every file step fails with EBUSY.
    platform::SetFileStepFault([](platform::FileStep, const QString &, const QString &) { return EBUSY; });
    Host.SetList({a});
    // Yes to the read-only source question, which clears the mode before the move is tried.
    Answers = {IDYES};
    Ops->Names = {Dir.Path(QStringLiteral("b.mp3"))};
    EXPECT_FALSE(Ops->MoveEntryFile(0, true));
    // After the failure the source stays writable: the cleared mode is not put back.
    EXPECT_FALSE(platform::GetFileStatus(a).readOnly);
}

} // namespace

namespace {

// The desktop's trash of this process lives in a folder of its own, set before anything asks
// for the data folder (the system library reads it once).
QString TrashHome()
{
    // Made once per process. mkdtemp creates a unique folder, and XDG_DATA_HOME points at its data
    // subfolder, so the desktop trash lands under <folder>/data/Trash.
    static const QString home = [] {
        char pattern[] = "/tmp/tavio-trash-XXXXXX";
        const char *made = ::mkdtemp(pattern);
        const QString path = made ? QString::fromLocal8Bit(made) : QString();
        ::setenv("XDG_DATA_HOME", QFile::encodeName(path + QStringLiteral("/data")).constData(), 1);
        return path;
    }();
    return home;
}
// Calls TrashHome during static initialisation, before any test runs, so the variable is set
// before anything reads the data folder.
const QString kTrashHomeAtStart = TrashHome();

TEST_F(FileOperationsTest, TrashTakesTheFileToTheDesktopsTrash)
{
    const QString root = TrashHome();
    ASSERT_FALSE(root.isEmpty());
    QDir().mkpath(root + QStringLiteral("/music"));
    // The files live under the trash root, so the recursive removal at the end takes them too.
    auto make = [&](const QString &name) {
        const QString path = root + QStringLiteral("/music/") + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("song");
        return path;
    };
    // A name with a space and non-ASCII letters, to check the percent-encoded Path in the trash
    // record.
    const QString a = make(QStringLiteral("曲 a.mp3"));
    const QString b = make(QStringLiteral("b.mp3"));
    const QString missing = root + QStringLiteral("/music/gone.mp3");

    // No keeps the file (No is the default button).
    Host.SetList({a, b});
    Host.Play(0);
    int flagsSeen = 0;
    // Replaces the fixture's answerer so that it also keeps the flags of the last box.
    SetMsgBoxAnswerer([&](const QString &text, const QString &caption, int flags) {
        Boxes << caption + u'|' + text;
        flagsSeen = flags;
        return Answers.isEmpty() ? DefaultMsgBoxAnswer(flags) : Answers.takeFirst();
    });
    EXPECT_FALSE(Ops->TrashEntryFile(0, true));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("ファイル削除|%1\rこのファイルをメディアから削除します\rよろしいですか").arg(a)});
    EXPECT_TRUE(flagsSeen & MB_DEFBUTTON2);
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(Host.Log.isEmpty());

    // A failure says so, keeps the entry and plays it on.
    platform::SetFileStepFault([](platform::FileStep step, const QString &, const QString &) {
        return step == platform::FileStep::Trash ? EACCES : 0;
    });
    Boxes.clear();
    Answers = {IDYES};
    EXPECT_FALSE(Ops->TrashEntryFile(0, true));
    EXPECT_EQ(Boxes.size(), 2);
    EXPECT_TRUE(Boxes.value(1).startsWith(QStringLiteral("tavio - ごみ箱へ|%1\rをごみ箱へ移動できませんでした\r\r").arg(a)));
    // The player closed the file before the attempt and, with the entry kept, plays entry 0 again.
    EXPECT_EQ(Host.Log, (QStringList{QStringLiteral("close"), QStringLiteral("play 0")}));
    EXPECT_EQ(Host.Paths, (QStringList{a, b}));
    EXPECT_TRUE(QFile::exists(a));
    platform::SetFileStepFault(nullptr);

    // Yes: into the trash with its record; the player goes on with the entry now in its place.
    Host.Log.clear();
    Answers = {IDYES};
    EXPECT_TRUE(Ops->TrashEntryFile(0, true));
    // The entry that moved into place 0 is played next.
    EXPECT_EQ(Host.Log, (QStringList{QStringLiteral("close"), QStringLiteral("delete 0"), QStringLiteral("play 0")}));
    EXPECT_EQ(Host.Paths, QStringList{b});
    EXPECT_FALSE(QFile::exists(a));
    // The freedesktop trash layout: files/ holds the file and info/ its .trashinfo record.
    const QString trash = root + QStringLiteral("/data/Trash/");
    EXPECT_EQ(TestDir::Read(trash + QStringLiteral("files/曲 a.mp3")), "song");
    const QString info = QString::fromUtf8(TestDir::Read(trash + QStringLiteral("info/曲 a.mp3.trashinfo")));
    EXPECT_TRUE(info.startsWith(QStringLiteral("[Trash Info]\n"))) << info.toStdString();
    // Path holds the original absolute path, percent-encoded with "/" left as it is.
    EXPECT_TRUE(info.contains(QStringLiteral("\nPath=") + QString::fromLatin1(QUrl::toPercentEncoding(a, "/")) + u'\n'))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("\nDeletionDate=")));

    // A file that is already gone only leaves the list, without a question.
    Host.SetList({missing, b});
    Host.Play(1);
    Host.Log.clear();
    Boxes.clear();
    EXPECT_TRUE(Ops->TrashEntryFile(0, true));
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(Host.Log, QStringList{QStringLiteral("delete 0")});
    EXPECT_EQ(Host.Paths, QStringList{b});
    // Removes the folder made by mkdtemp, trash included.
    QDir(root).removeRecursively();
}

} // namespace
