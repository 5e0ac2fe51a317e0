// The file commands in the player window on a playing clip: renaming and moving the playing
// file keep it playing from where it was, under its new name, through the window's own
// commands and dialogs.

#include "shellint/fileoperations.h"

#include "engine/dsplaylist.h"
#include "shell/transport.h"
#include "shellint/myfiledialogs.h"
#include "support/mediafixtures.h"
#include "support/playerwindowfixture.h"
#include "support/waits.h"
#include "tags/mytag.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

class PlayerFileOpsTest : public PlayerWindowFixture<> {
protected:
    void TearDown() override
    {
        SetFileDialogHook(nullptr);
        PlayerWindowFixture<>::TearDown();
    }
    // The next dialog gets this name typed and accepted.
    static void Answer(const QString &name)
    {
        SetFileDialogHook([name](QFileDialog *dlg) {
            if (auto *view = dlg->findChild<QAbstractItemView *>(QStringLiteral("listView")))
                view->clearSelection();
            dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
            static_cast<QDialog *>(dlg)->accept();
        });
    }
};

TEST_F(PlayerFileOpsTest, RenamingAndMovingThePlayingFilePlaysOnFromWhereItWas)
{
    const QString a = m_files.Path(QStringLiteral("a.wav"));
    ASSERT_TRUE(MakeMediaFile(a, Words(QStringLiteral(
                                     "audiotestsrc num-buffers=100 samplesperbuffer=4410 ! audio/x-raw,rate=44100 ! wavenc"))));
    TApp_MEDIAPlayer &w = NewWindow();
    TMyDSPlayer *player = w.plyMedia();
    w.OpenPaths({a}, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->GetPlayState() == psRunning; }, kLoadedWaitMs));
    // The record as the tag reader leaves it for a file without a title: the name as its title.
    TMyTag *tag = player->Playlist()->Tag(0);
    ASSERT_TRUE(tag);
    tag->AssignValue(tag->GetValue());
    ASSERT_EQ(tag->Texts().Title, QStringLiteral("a"));
    QDir().mkpath(m_files.Path(QStringLiteral("moved")));
    const struct {
        const char *command;
        QString target;
        QString typed;  // what the dialog gets
    } steps[] = {
        {"Action_FileCmdRename", m_files.Path(QStringLiteral("renamed.wav")), m_files.Path(QStringLiteral("renamed.wav"))},
        {"Action_FileCmdMoveAs", m_files.Path(QStringLiteral("moved/as.wav")), m_files.Path(QStringLiteral("moved/as.wav"))},
        {"Action_FileCmdMove", m_files.Path(QStringLiteral("as.wav")), m_files.Root()},
    };
    double at = 2.0;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.command);
        player->SetPosition(at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !player->SeekPending(); }, kLoadedWaitMs));
        const QString before = player->FileName();
        Answer(s.typed);
        ASSERT_TRUE(w.Execute(QString::fromLatin1(s.command)));
        EXPECT_FALSE(QFile::exists(before));
        EXPECT_TRUE(QFile::exists(s.target));
        EXPECT_EQ(player->Playlist()->Get(0), s.target);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->GetPlayState() == psRunning && player->FileName() == s.target; },
                                    kLoadedWaitMs));
        EXPECT_NEAR(player->Position(), at, 1.0);
        // A file without a title shows its new name.
        EXPECT_TRUE(w.windowTitle().contains(QFileInfo(s.target).completeBaseName())) << w.windowTitle().toStdString();
        EXPECT_EQ(player->ItemIndex, 0);
        at += 1.5;
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
