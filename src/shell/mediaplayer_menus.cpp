// The player window's menus and tool bars, made from the tables of playermenus.cpp.
#include "shell/mediaplayer.h"

#include "custom/actionbuilder.h"
#include "custom/commandcatalogue.h"
#include "engine/dsplayer.h"
#include "lists/fileutils.h"
#include "playlist/mediaplaylist.h"
#include "shell/opener.h"
#include "shell/playermenus.h"
#include "shell/taskbarmenu.h"
#include "shell/windowlist.h"
#include "shell/playlisthost.h"
#include "shellint/mysendto.h"
#include "shellint/myfiledialogs.h"
#include "shellint/mysearchlist.h"
#include "shellint/searchmenus.h"
#include "widgets/commanditem.h"
#include "widgets/menubuilder.h"
#include "widgets/menuvisibles.h"
#include "widgets/mymessagepanel.h"
#include "widgets/toolbarlayouts.h"
#include "widgets/wraptoolbar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace {

// Commands that only hold a sub-menu or drop-down menu: they stay enabled without a handler.
constexpr QStringView kHolders[] = {
    u"actPlay_Rate", u"actPlay_Repeat", u"actMenu_ZoomUpDown", u"Action_FileCmd", u"Action_ZoomSelectVideoRenderer",
};

bool IsHolder(QStringView name)
{
    for (QStringView h : kHolders) {
        if (h.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The application's colours, every role set, so a dark window around the video does not
// reach the bars (a palette equal to the application's would resolve to the parent's).
QPalette PlainPalette()
{
    QPalette palette = QApplication::palette();
    palette.setResolveMask(~QPalette::ResolveMask(0));
    return palette;
}

QMenu *NewMenu(const QString &name, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(name);
    return menu;
}

// Disables the commands no handler serves yet (the sub-menu holders excepted), and keeps them
// disabled until one is attached.
void DisableUnhandledCommands(TApp_MEDIAPlayer &w)
{
    for (const QString &name : w.Commands->Unhandled()) {
        if (IsHolder(name))
            continue;
        QAction *command = w.Command(name);
        command->setEnabled(false);
        if (command->property("tavioUnhandledGuard").toBool())
            continue;
        command->setProperty("tavioUnhandledGuard", true);
        // Availability refreshes enable commands by rule; one without handler stays off.
        QObject::connect(command, &QAction::changed, &w, [&w, command] {
            if (command->isEnabled() && w.Commands->Unhandled().contains(command->objectName()))
                command->setEnabled(false);
        });
    }
}

// Refills the three history menus from the histories.
void RebuildHistoryMenus(TApp_MEDIAPlayer &w)
{
    struct HistoryMenu {
        QMenu *menu;
        const TMyOpenHistory *history;
        void (TMyOpener::*open)(const QString &);
    };
    const HistoryMenu menus[] = {
        {w.MenuNamed(QStringLiteral("mnuFile_HistoryOpenFile")), &w.Opener->HistoryOpenFile,
         &TMyOpener::OpenFileHistory},
        {w.MenuNamed(QStringLiteral("mnuFile_HistoryOpenFolder")), &w.Opener->HistoryOpenFolder,
         &TMyOpener::OpenFolderHistory},
        {w.MenuNamed(QStringLiteral("mnuFile_HistoryOpenThisFolder")), &w.Opener->HistoryOpenThisFolder,
         &TMyOpener::OpenThisFolderHistory},
    };
    for (const HistoryMenu &h : menus) {
        if (!h.menu)
            continue;
        for (QAction *old : h.menu->actions()) {
            h.menu->removeAction(old);
            old->deleteLater();  // an item may be the one being triggered
        }
        int index = 0;
        for (const QString &path : h.history->Items()) {
            // Items made at run time carry "__" names, which the customisation leaves alone.
            QAction *item = h.menu->addAction(HistoryMenuCaption(path));
            item->setObjectName(QStringLiteral("__History%1").arg(index++));
            const auto open = h.open;
            TMyOpener *opener = w.Opener;
            QObject::connect(item, &QAction::triggered, opener, [opener, open, path] { (opener->*open)(path); });
        }
    }
}

// The debug menu's graph files: write the playing graph, or open and play a graph file.
void CreateGrfFile(TMySaveFileDialog &dialog, TMyDSPlayer &player, QObject *sender)
{
    dialog.Options |= ofOverwritePrompt;
    if (sender && !dialog.Execute())
        return;
    if (dialog.FileName.isEmpty())
        return;
    dialog.InitialDir = ExtractFilePath(dialog.FileName);
    player.SaveGraph(dialog.FileName);
}

void LoadGrfFile(TMySaveFileDialog &dialog, TMyDSPlayer &player, QObject *sender)
{
    dialog.Options &= ~TOpenOptions(ofOverwritePrompt);
    // The same dialog, run as an open dialog.
    if (sender && !dialog.TMyOpenFileDialog::Execute())
        return;
    if (dialog.FileName.isEmpty())
        return;
    dialog.InitialDir = ExtractFilePath(dialog.FileName);
    player.OpenAndPlay(dialog.FileName);
}

} // namespace

void TApp_MEDIAPlayer::CreateMenus()
{
    // Images belong to the commands; items and buttons show their command's.
    for (QAction *action : Commands->Actions(TMyCommandList::ActionList_Main) +
                               Commands->Actions(TMyCommandList::ActionList_Exclude)) {
        const QIcon icon = PlayerCommandIcon(action->objectName());
        if (!icon.isNull())
            action->setIcon(icon);
    }

    const TMyCommandLookup lookup = [this](QStringView name) -> QAction * {
        if (name.startsWith(kPlaylistCommandPrefix))
            return PlaylistCommand(name.mid(kPlaylistCommandPrefix.size()));
        return Command(name);
    };
    for (const TMyPlayerMenu &m : PlayerMenus()) {
        QMenu *menu = NewMenu(m.Name.toString(), this);
        BuildMenu(menu, m.Table, lookup, {m.CollapseSeparators});
    }
    auto menu = [this](const char16_t *name) { return findChild<QMenu *>(QString::fromUtf16(name), Qt::FindDirectChildrenOnly); };
    mnuMain = menu(u"mnuMain");
    mnuPopup = menu(u"mnuPopup");
    for (const char16_t *name : {u"mnuFile_HistoryOpenFile", u"mnuFile_HistoryOpenFolder",
                                 u"mnuFile_HistoryOpenThisFolder", u"mnuWindow"})
        NewMenu(QString::fromUtf16(name), this);
    // The window list is made anew each time it opens.
    TMyWindowList::Host windows;
    windows.player = this;
    windows.playlist = [this]() -> QWidget * { return PlaylistHost ? PlaylistHost->Window() : nullptr; };
    windows.command = [this](QStringView name) { return Command(name); };
    windows.execute = [this](QStringView name) { Execute(name); };
    WindowList = new TMyWindowList(menu(u"mnuWindow"), std::move(windows), this);

    menuBar()->clear();
    menuBar()->setPalette(PlainPalette());
    menuBar()->addActions(mnuMain->actions());
    // What is available is decided each time a menu opens. Items of the playlist window's
    // commands need that window: a menu opened before it was made makes it first.
    const auto makePlaylistWindow = [this] { PlaylistWindow(); };
    for (QAction *item : mnuMain->actions()) {
        if (QMenu *sub = item->menu()) {
            connect(sub, &QMenu::aboutToShow, this, makePlaylistWindow);
            connect(sub, &QMenu::aboutToShow, this, &TApp_MEDIAPlayer::mnuPopupPopup);
        }
    }
    connect(mnuPopup, &QMenu::aboutToShow, this, makePlaylistWindow);
    connect(mnuPopup, &QMenu::aboutToShow, this, &TApp_MEDIAPlayer::mnuPopupPopup);

    // The web search site menus; a site chosen there is told to the other windows.
    const auto selectSite = [this](int index) { SelectSearchSite(MyMessagePanel1 ? MyMessagePanel1->Handle() : 0, index); };
    RegisterSiteMenu(mnuMain->findChild<QMenu *>(QStringLiteral("mniSearch_SelectSite")), selectSite);
    RegisterSiteMenu(mnuPopup->findChild<QMenu *>(QStringLiteral("mniPSearch_SelectSite")), selectSite);
    // Every change of the list goes to the other processes (the settings' load is the first).
    connect(&SearchList(), &TMySearchList::changed, this, [this] {
        if (MyMessagePanel1)
            BroadcastSearchList(MyMessagePanel1->Handle());
    });

    SendTo = new TMySendTo(this);
    SendTo->AddHostMenuItem(MenuItem(u"mniSendTo"));
    SendTo->AddHostMenuItem(MenuItem(u"mniPSendTo"));
    SendTo->RebuildSendToMenus();

    connect(Opener, &TMyOpener::historiesChanged, this, [this] { RebuildHistoryMenus(*this); });
    RebuildHistoryMenus(*this);

    // The debug menu: graph files, and two switches only checked here (the log reads them).
    dlgSelectGrfFile = std::make_unique<TMySaveFileDialog>(this);
    dlgSelectGrfFile->Title = QStringLiteral("GraphEditファイル作成");
    dlgSelectGrfFile->Filter = QStringLiteral("GRF|*.grf|すべて|*.*");
    dlgSelectGrfFile->DefaultExt = QStringLiteral("grf");
    dlgSelectGrfFile->InitialDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    Commands->Attach(u"actTest_CreateGrfFile",
                     [this](QObject *sender) { CreateGrfFile(*dlgSelectGrfFile, *plyMedia(), sender); });
    Commands->Attach(u"actTest_LoadGrfFile",
                     [this](QObject *sender) { LoadGrfFile(*dlgSelectGrfFile, *plyMedia(), sender); });
    Commands->Attach(u"Action_Debug_MessageMode", [](QObject *) {});
    Commands->Attach(u"Action_Debug_DispEvent", [](QObject *) {});
}

void TApp_MEDIAPlayer::CreateToolBars()
{
    const TMyCommandLookup lookup = [this](QStringView name) -> QAction * {
        if (name.startsWith(kPlaylistCommandPrefix))
            return PlaylistCommand(name.mid(kPlaylistCommandPrefix.size()));
        return Command(name);
    };
    const TMyMenuLookup menus = [this](QStringView name) -> QMenu * {
        return findChild<QMenu *>(name.toString(), Qt::FindDirectChildrenOnly);
    };
    ToolBar_Main = new QToolBar(this);
    ToolBar_Main->setObjectName(QStringLiteral("ToolBar_Main"));
    ToolBar_Main->setPalette(PlainPalette());
    BuildToolBar(ToolBar_Main, MainToolBarTable(), lookup, menus, QSize(25, 24));
    SetRightButtonMenu(ToolBar_Main, MenuNamed(QStringLiteral("mnuCustomize_ToolBar")));
    ToolBar_Main->hide();  // until the window places it
    ToolBar_Play = new QToolBar(this);
    ToolBar_Play->setObjectName(QStringLiteral("ToolBar_Play"));
    ToolBar_Play->setPalette(PlainPalette());
    BuildToolBar(ToolBar_Play, PlayToolBarTable(), lookup, menus, QSize(25, 25));
    ToolBar_Play->hide();
    DisableUnhandledCommands(*this);
}

void TApp_MEDIAPlayer::RegisterCustomisation()
{
    const QString form = objectName();
    MenuVisibles = new T_MyMenuVisibleList(this);
    MenuVisibles->RegisterMenu(QStringLiteral("プレイヤー・メインメニュー"), mnuMain, form, false);
    MenuVisibles->RegisterMenu(QStringLiteral("プレイヤー・ポップアップメニュー"), mnuPopup, form);
    ToolBarLayouts = new T_MyToolBarList(this);
    ToolBarLayouts->RegisterToolBar(QStringLiteral("プレイヤーのツールバー"), ToolBar_Main, form);
    ToolBarLayouts->RegisterToolBar(QStringLiteral("プレイヤーのコントロールバー"), ToolBar_Play, form);
    // The task bar entry's copy of the popup follows every change the customisation makes.
    TaskBarMenu = new TMyTaskBarMenu(
        mnuPopup, PlayerMenuTable(u"mnuPopup"),
        [this](QStringView name) -> QAction * {
            if (name.startsWith(kPlaylistCommandPrefix))
                return PlaylistCommand(name.mid(kPlaylistCommandPrefix.size()));
            return Command(name);
        },
        &TMyTaskBarMenu::PlayerCaption, this);
    const auto rebuild = [this] { TaskBarMenu->Rebuild(); };
    connect(MenuVisibles, &T_MyMenuVisibleList::itemVisibilityChanged, TaskBarMenu, rebuild);
    connect(MenuVisibles, &T_MyMenuVisibleList::menuReset, TaskBarMenu, rebuild);
    connect(MenuVisibles, &T_MyMenuVisibleList::visibilityLoaded, TaskBarMenu, rebuild);
}

void TApp_MEDIAPlayer::RegisterPlaylistCustomisation(TApp_MEDIAPlaylist *list)
{
    const QString form = list->objectName();
    MenuVisibles->RegisterMenu(QStringLiteral("プレイリスト・ポップアップメニュー"), list->mnuPlayList, form);
    MenuVisibles->RegisterMenu(QStringLiteral("プレイリスト・ソートメニュー"), list->mnuSort, form);
    MenuVisibles->RegisterMenu(QStringLiteral("プレイリスト・検索欄/編集メニュー"), list->mnuEdit, form);
    ToolBarLayouts->RegisterToolBar(QStringLiteral("プレイリストのツールバー"), list->ToolBar_PlayList, form);
}

QAction *TApp_MEDIAPlayer::MenuItem(QStringView name) const
{
    for (const TMyPlayerMenu &m : PlayerMenus()) {
        const QMenu *menu = findChild<QMenu *>(m.Name.toString(), Qt::FindDirectChildrenOnly);
        if (QAction *item = FindMenuItem(menu, name))
            return item;
    }
    return nullptr;
}

QAction *TApp_MEDIAPlayer::ToolItem(QStringView name) const
{
    for (const QToolBar *bar : {ToolBar_Main, ToolBar_Play}) {
        if (!bar)
            continue;
        for (QAction *a : bar->actions()) {
            if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return a;
        }
    }
    return nullptr;
}

QToolButton *TApp_MEDIAPlayer::ToolButton(QStringView name) const
{
    QToolButton *button = FindToolButton(ToolBar_Main, name);
    return button ? button : FindToolButton(ToolBar_Play, name);
}

QAction *TApp_MEDIAPlayer::PlaylistCommand(QStringView name) const
{
    if (TApp_MEDIAPlaylist *list = PlaylistHost ? PlaylistHost->Window() : nullptr)
        if (QAction *own = list->Command(name))
            return own;
    const QString objectName = kPlaylistCommandPrefix.toString() + name.toString();
    auto *self = const_cast<TApp_MEDIAPlayer *>(this);
    if (auto *made = self->findChild<QAction *>(objectName, Qt::FindDirectChildrenOnly))
        return made;
    const TMyCommandDef *def = FindCommandIn(TMyCommandList::ActionList1, name);
    if (!def)
        return nullptr;
    auto *standIn = new QAction(def->Caption.toString(), self);
    standIn->setObjectName(objectName);
    standIn->setStatusTip(def->Hint.toString());
    standIn->setIcon(PlayerCommandIcon(def->Name));
    standIn->setEnabled(false);
    return standIn;
}
