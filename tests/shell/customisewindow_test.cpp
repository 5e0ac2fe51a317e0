// The customise window as the player window makes it (offscreen): its pages opened by name and
// by the commands, a key set on the shortcut page acting at once and kept over a restart, the
// options page in step with the commands, and the allowed-extension list.
#include "custom/actionbuilder.h"
#include "custom/keybindings.h"
#include "custom/myinifile.h"
#include "customise/bindinggrid.h"
#include "customise/custombaseform.h"
#include "customise/custommenu.h"
#include "customise/customtoolbar.h"
#include "customise/customshortcut.h"
#include "customise/customversioninfo.h"
#include "customise/optionpage.h"
#include "playlist/mediaplaylist.h"
#include "shell/mediaopening.h"
#include "shell/mediaplayer.h"
#include "shell/opener.h"
#include "shellint/myfiledialogs.h"
#include "support/playerwindowfixture.h"
#include "support/waits.h"
#include "widgets/toolbarlayouts.h"
#include "widgets/wraptoolbar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// gtest picks up this overload for QString values in failure messages and prints the text as UTF-8
// in quotes. It sits at global scope, beside QString, so argument-dependent lookup finds it.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The literals, Japanese captions among them, are UTF-8.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

class CustomiseWindowTest : public PlayerWindowFixture<> {
protected:
    // Key and gesture bindings are process-wide, so they are set back to the defaults before the
    // window is made. This way the window starts from known keys whatever an earlier test did.
    void SetUp() override
    {
        PlayerWindowFixture::SetUp();
        KeyBindings() = DefaultKeyBindings();
        GestureBindings() = DefaultGestureBindings();
        NewWindow();
        form = window->App_CustomBaseForm;
    }
    // Reset again after the fixture's own teardown, so bindings changed here do not reach the next
    // test.
    void TearDown() override
    {
        PlayerWindowFixture::TearDown();
        KeyBindings() = DefaultKeyBindings();
        GestureBindings() = DefaultGestureBindings();
    }

    QWidget *CurrentPage() const { return form->PageControl1->currentWidget(); }
    QListWidget *Extensions() const { return form->OptionPage->lstAllowExt; }
    // Returns null when the extension is not listed, which lets the tests check presence with
    // EXPECT_TRUE and EXPECT_FALSE.
    QListWidgetItem *ExtensionItem(const char *ext) const
    {
        const QList<QListWidgetItem *> found = Extensions()->findItems(S(ext), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    TApp_CustomBaseForm *form = nullptr;
};

// The form is made hidden. ShowCustomizePage both shows it and switches the page. An unknown name
// returns false and leaves the current page as it was.
TEST_F(CustomiseWindowTest, PagesOpenByNameAndByCommand)
{
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->isVisible()) << "made hidden";
    EXPECT_EQ(form->windowTitle(), S("カスタマイズ"));
    QStringList captions;
    for (int i = 0; i < form->PageControl1->count(); ++i)
        captions << form->PageControl1->tabText(i);
    EXPECT_EQ(captions, (QStringList{S("一覧設定"), S("メニュー"), S("ツールバー"), S("ショートカット"), S("ショートカットヘルプ")}));

    EXPECT_TRUE(form->ShowCustomizePage(S("Shortcut")));
    EXPECT_EQ(CurrentPage(), form->tabShortCut);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->ShowCustomizePage(S("Keys")));
    EXPECT_EQ(CurrentPage(), form->tabShortCut);
    form->hide();

    // Each command, with the page it must bring to the front. Each one is also checked to be
    // enabled.
    const struct {
        const char16_t *command;
        QWidget *page;
    } opens[] = {{u"actCustom_Setting", form->tabOpt},   {u"actCustom_ShortCut", form->tabShortCut},
                 {u"actCustom_Menu", form->tabMenu},     {u"actCustom_ToolBar", form->tabToolBar},
                 {u"Action_HelpVersionInfo", form->tabHelp}};
    for (const auto &o : opens) {
        QAction *a = window->Command(o.command);
        EXPECT_TRUE(a->isEnabled()) << QString::fromUtf16(o.command).toStdString();
        a->trigger();
        EXPECT_EQ(CurrentPage(), o.page) << QString::fromUtf16(o.command).toStdString();
    }
    EXPECT_EQ(window->Command(u"Action_HelpVersionInfo")->shortcut(), QKeySequence(Qt::Key_F1));
    // Each hosted form is made once.
    TApp_CustomShortCut *shortCut = form->ShortCutPage();
    form->EnsurePages();
    EXPECT_EQ(form->ShortCutPage(), shortCut);
    EXPECT_EQ(form->tabShortCut->findChildren<TApp_CustomShortCut *>().size(), 1);
}

// The menu and tool bar pages edit the player's registered lists; the tool bar page starts at the
// bar of the window that was active.
TEST_F(CustomiseWindowTest, MenuAndToolBarPagesOpenOnTheirLists)
{
    // The playlist window is made active first, so the tool bar page should open on the playlist's
    // own bar instead of the main window's.
    window->show();
    TApp_MEDIAPlaylist *list = window->PlaylistWindow();
    list->show();
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    window->Execute(u"actCustom_ToolBar");
    auto *bars = qobject_cast<TApp_CustomToolBar *>(form->ToolBarPage());
    ASSERT_TRUE(bars);
    EXPECT_EQ(CurrentPage(), form->tabToolBar);
    EXPECT_EQ(bars->SelectedToolBar(), window->ToolBarLayouts->At(window->ToolBarLayouts->IndexOf(list->ToolBar_PlayList)));
    // Like the shortcut page, the menu page hosts exactly one form.
    window->Execute(u"actCustom_Menu");
    EXPECT_TRUE(qobject_cast<TApp_CustomMenu *>(form->MenuPage()));
    EXPECT_EQ(CurrentPage(), form->tabMenu);
    EXPECT_EQ(form->tabMenu->findChildren<TApp_CustomMenu *>().size(), 1);
}

// A key set on the page runs its command on the player window at once, shows in the command
// list, and is there again after a restart.
TEST_F(CustomiseWindowTest, AKeySetOnThePageActsAtOnceAndIsKept)
{
    window->show();
    window->Execute(u"actCustom_ShortCut");
    TApp_CustomShortCut *page = form->ShortCutPage();
    ASSERT_TRUE(page->SelectCommand(u"actOpt_Random"));
    // 65 is the code of Qt::Key_A, the key clicked further down.
    ASSERT_TRUE(page->SelectKey(65));
    page->actShortCutKey_Set->trigger();
    page->SelectCommand(u"actZoom_Up");
    // Dragging the selected command's row onto row 3 of the gesture grid binds a gesture to
    // actZoom_Up. The listing then shows it under the gesture label.
    page->DropRow(page->celCommand, page->celCommand->CurrentRow(), page->celGesture, 3);

    window->Execute(u"Action_HelpVersionInfo");
    QListWidget *listing = form->VersionInfoPage()->lstHelp_ShortCutKey;
    EXPECT_EQ(listing->findItems(S("        [A] オプション/ランダム再生(R)"), Qt::MatchExactly).size(), 1);
    EXPECT_EQ(listing->findItems(S("[ｼﾞｪｽﾁｬ →] ズーム/拡大(U)"), Qt::MatchExactly).size(), 1);
    // A later change rebuilds the listing.
    page->SelectKey(65);
    page->actShortCutKey_Delete->trigger();
    EXPECT_TRUE(listing->findItems(S("        [A] オプション/ランダム再生(R)"), Qt::MatchExactly).isEmpty());
    page->SelectCommand(u"actOpt_Random");
    page->actShortCutKey_Set->trigger();

    form->hide();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The key toggles the command, so the check compares against the state before the click and
    // not a fixed value.
    const bool was = window->IsChecked(u"actOpt_Random");
    QTest::keyClick(window.get(), Qt::Key_A);
    EXPECT_NE(window->IsChecked(u"actOpt_Random"), was);

    const QString path = m_home.Path(QStringLiteral("keys.ini"));
    {
        TMyIniFile ini(path);
        window->SaveSettings(ini);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // The bindings are copied before being reset. The new window must then bring them back from
    // the ini file alone.
    const TMyKeyBindingList keys = KeyBindings();
    const TMyGestureSlots gestures = GestureBindings();
    KeyBindings() = DefaultKeyBindings();
    GestureBindings() = DefaultGestureBindings();
    NewWindow();
    TMyIniFile ini(path);
    window->LoadSettings(ini);
    EXPECT_EQ(KeyBindings(), keys);
    EXPECT_EQ(GestureBindings(), gestures);
    EXPECT_EQ(BoundCommand(KeyBindings(), 65), S("actOpt_Random"));
}

TEST_F(CustomiseWindowTest, OptionBoxesFollowTheirCommandsBothWays)
{
    TMyOptionPage *options = form->OptionPage;
    const QList<QCheckBox *> checks = options->grpOption->findChildren<QCheckBox *>();
    QStringList captions;
    for (const QCheckBox *box : checks)
        captions << box->text();
    EXPECT_EQ(captions, (QStringList{S("オリジナルサイズで開く(O)"), S("ランダム再生(R)"), S("レジューム再生(P)"), S("複数起動(D)"),
                                     S("スクリーンセーバーを許可(S)"), S("情報パネル(I)"), S("時間を詳細表示(V)")}));
    // Index 1 is the random box in the caption order checked above. A click changes the command,
    // and triggering the command changes the box back.
    QCheckBox *random = checks[1];
    const bool was = window->IsChecked(u"actOpt_Random");
    random->click();
    EXPECT_NE(window->IsChecked(u"actOpt_Random"), was);
    EXPECT_EQ(random->isChecked(), !was);
    window->Command(u"actOpt_Random")->trigger();
    EXPECT_EQ(random->isChecked(), was);
    // Duplication is the marker file.
    QCheckBox *duplication = checks[3];
    duplication->click();
    EXPECT_TRUE(window->IsChecked(u"actOpt_AllowDuplication"));
    EXPECT_TRUE(QFileInfo::exists(m_home.Path(QStringLiteral("allow.duplication"))));
    EXPECT_TRUE(options->chkAllowExt->isChecked());
    EXPECT_EQ(options->chkAllowExt->text(), S("拡張子を限定する(X)"));
    // The settings switch runs without a handler of its own to do.
    window->Command(u"actOpt_NotSaveIni")->trigger();
    EXPECT_TRUE(window->IsChecked(u"actOpt_NotSaveIni"));

    // "リセット(&E)": two questions; the display options come back on Yes.
    window->Command(u"actDisp_InfoPanel")->trigger();
    ASSERT_FALSE(window->IsChecked(u"actDisp_InfoPanel"));
    // The reset asks two questions, display settings and then option settings. With the fixture's
    // answer both resets run, so the info panel comes back on and duplication goes off.
    boxes.clear();
    options->actSetting_Reset->trigger();
    EXPECT_EQ(boxes, (QStringList{S("tavio - 確認|表示設定の設定値をリセットします。よろしいですか"),
                                        S("tavio - 確認|オプション設定の設定値をリセットします。よろしいですか")}));
    EXPECT_TRUE(window->IsChecked(u"actDisp_InfoPanel"));
    EXPECT_FALSE(window->IsChecked(u"actOpt_AllowDuplication"));
    EXPECT_FALSE(QFileInfo::exists(m_home.Path(QStringLiteral("allow.duplication"))));
}

TEST_F(CustomiseWindowTest, AllowedExtensions)
{
    TMyOptionPage *options = form->OptionPage;
    EXPECT_EQ(Extensions()->count(), DefaultAllowedExtensions().size());
    // The text typed into the edit box, the message expected, and whether the list grows by one.
    struct Add {
        const char *typed;
        const char *box;   // "" for none
        bool added;
    } adds[] = {
        {" ape ", "", true},
        {".EXE", "tavio|この拡張子は追加できません", false},
        {"mp4", "", false},  // there already
        {"", "", false},
    };
    // " ape " is trimmed and gets a leading dot. ".EXE" is refused with a message. An extension
    // already listed and an empty entry change nothing and show no message.
    for (const Add &a : adds) {
        SCOPED_TRACE(a.typed);
        boxes.clear();
        const qsizetype before = window->Opener->AllowedExtensions.size();
        options->edtAllowExt->setText(S(a.typed));
        options->actAllowExt_Add->trigger();
        EXPECT_EQ(boxes, *a.box ? QStringList{S(a.box)} : QStringList());
        EXPECT_EQ(window->Opener->AllowedExtensions.size(), before + (a.added ? 1 : 0));
    }
    EXPECT_TRUE(window->Opener->AllowedExtensions.contains(S(".ape")));
    EXPECT_TRUE(ExtensionItem(".ape"));

    // The focused entry decides; always-allowed ones among the selected stay.
    boxes.clear();
    // Only the current item decides. With .mp3 current the delete is refused as a whole, even
    // though .flv is selected too.
    Extensions()->setCurrentItem(ExtensionItem(".mp3"));
    ExtensionItem(".flv")->setSelected(true);
    options->actAllowExt_Del->trigger();
    EXPECT_EQ(boxes, QStringList{S("tavio|この拡張子は削除できません")});
    EXPECT_TRUE(ExtensionItem(".flv"));
    boxes.clear();
    Extensions()->clearSelection();
    Extensions()->setCurrentItem(ExtensionItem(".flv"));
    ExtensionItem(".mkv")->setSelected(true);
    ExtensionItem(".mp3")->setSelected(true);
    // A No answer deletes nothing. On Yes, the selected entries go except .mp3, which is always
    // allowed. The question names only the current entry, once per trigger.
    answer = IDNO;
    options->actAllowExt_Del->trigger();
    EXPECT_TRUE(ExtensionItem(".flv"));
    answer = IDYES;
    options->actAllowExt_Del->trigger();
    EXPECT_EQ(boxes, (QStringList{S("tavio|.flvを拡張子限定リストから削除します\rよろしいですか"),
                                  S("tavio|.flvを拡張子限定リストから削除します\rよろしいですか")}));
    EXPECT_FALSE(ExtensionItem(".flv"));
    EXPECT_FALSE(ExtensionItem(".mkv"));
    EXPECT_TRUE(ExtensionItem(".mp3"));
    EXPECT_FALSE(window->Opener->AllowedExtensions.contains(S(".mkv")));

    boxes.clear();
    // The reset asks once and puts back the default list.
    options->actAllowExt_Reset->trigger();
    EXPECT_EQ(boxes, QStringList{S("tavio|拡張子のリストをリセットします。よろしいですか")});
    EXPECT_EQ(window->Opener->AllowedExtensions, DefaultAllowedExtensions());
}

// An extension picked from a file goes the same way as a typed one; a file without one adds
// nothing, and the dialog opens next in the picked file's folder.
TEST_F(CustomiseWindowTest, AnExtensionPickedFromAFile)
{
    QStringList picks;
    // Each dialog takes the next queued file, or is rejected when the queue is empty. So each
    // trigger below uses exactly one pick.
    SetFileDialogHook([&picks](QFileDialog *dlg) {
        if (picks.isEmpty()) {
            dlg->reject();
            return;
        }
        dlg->selectFile(picks.takeFirst());
        static_cast<QDialog *>(dlg)->accept();
    });
    const struct {
        const char *file;
        const char *box;
        bool added;
    } cases[] = {{"song.wv", "", true}, {"README", "", false}, {"setup.EXE", "tavio|この拡張子は追加できません", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        boxes.clear();
        const QString path = m_files.Write(S(c.file), "x");
        picks = {path};
        const qsizetype before = window->Opener->AllowedExtensions.size();
        form->OptionPage->actAllowExt_Sel->trigger();
        EXPECT_EQ(boxes, *c.box ? QStringList{S(c.box)} : QStringList());
        EXPECT_EQ(window->Opener->AllowedExtensions.size(), before + (c.added ? 1 : 0));
    }
    EXPECT_TRUE(ExtensionItem(".wv"));
    // The picker's start folder follows the folder of the last picked file.
    EXPECT_EQ(QDir(form->OptionPage->dlgAllowExt()->InitialDir), QDir(m_files.Root()));
    SetFileDialogHook(nullptr);
}

// The command list scrolls one row per wheel event whatever its size, and F10 opens its menu;
// the customise window hands both over from any of its controls.
TEST_F(CustomiseWindowTest, TheCommandListTakesTheWheelAndF10)
{
    window->Execute(u"Action_HelpVersionInfo");
    TApp_CustomVersionInfo *help = form->VersionInfoPage();
    form->resize(600, 300);
    QListWidget *listing = help->lstHelp_ShortCutKey;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QScrollBar *bar = listing->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 3);
    bar->setValue(0);
    // Wheel deltas of -360, -120 and -1 each move one row down, and 120 moves one row up. The step
    // is one row whatever the size of the delta.
    for (const int delta : {-360, -120, -1, 120}) {
        const int before = bar->value();
        const QPointF at = listing->viewport()->rect().center();
        QWheelEvent wheel(at, listing->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(listing->viewport(), &wheel);
        EXPECT_EQ(bar->value(), before + (delta > 0 ? -1 : 1)) << delta;
    }
    EXPECT_FALSE(help->mnuHelp->isVisible());
    // F10 on any control of the form opens the help menu. Ctrl+F10 does not.
    QTest::keyClick(help->btnClose, Qt::Key_F10);
    EXPECT_TRUE(help->mnuHelp->isVisible());
    help->mnuHelp->close();
    QTest::keyClick(help->btnClose, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_FALSE(help->mnuHelp->isVisible());
}

// The reset list is the one from before the settings were read.
TEST_F(CustomiseWindowTest, TheExtensionResetIgnoresTheSettings)
{
    // The ini file adds .ape through its ALLOWEXT section when a fresh window loads it.
    const QString path = m_home.Write(QStringLiteral("ext.ini"), "[ALLOWEXT]\r\n.ape\r\n");
    NewWindow();
    form = window->App_CustomBaseForm;
    {
        TMyIniFile ini(path);
        window->LoadSettings(ini);
    }
    form->ShowCustomizePage(S("option"));
    EXPECT_TRUE(ExtensionItem(".ape"));
    // The reset goes back to the defaults, not to the list as it was after the settings were read.
    form->OptionPage->actAllowExt_Reset->trigger();
    EXPECT_FALSE(ExtensionItem(".ape"));
    EXPECT_EQ(window->Opener->AllowedExtensions, DefaultAllowedExtensions());
}

} // namespace
