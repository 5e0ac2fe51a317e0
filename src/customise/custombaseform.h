#pragma once
// TApp_CustomBaseForm, "カスタマイズ": the one customise window (user-interface thread). The
// player window makes it hidden while it is set up (before the settings are read, so the reset
// snapshots of the options page are the factory defaults); closing it hides it.
//
// PageControl1 holds five pages in this order:
//   tabOpt       "一覧設定"             the options page (optionpage.h), made with the window
//   tabMenu      "メニュー"             the menu customisation form (SetMenuPage...)
//   tabToolBar   "ツールバー"           the tool bar customisation form (SetToolBarPage...)
//   tabShortCut  "ショートカット"       TApp_CustomShortCut (customshortcut.h)
//   tabHelp      "ショートカットヘルプ" TApp_CustomVersionInfo (customversioninfo.h)
// The hosted forms are made once, on first need: by their command, or all of them when the user
// changes the page. The window hands wheel events and key releases of its controls to the form
// of the active page (custompage.h);
// a form takes every event it acts on.

#include "customise/customisehost.h"

#include <QWidget>

#include <functional>

class QTabWidget;
class TApp_CustomShortCut;
class TApp_CustomVersionInfo;
class TMyOptionPage;

class TApp_CustomBaseForm : public QWidget {
    Q_OBJECT
public:
    explicit TApp_CustomBaseForm(TMyCustomiseHost host, QWidget *parent = nullptr);
    ~TApp_CustomBaseForm() override;

    // Shows the page of that name ("OPTION", "MENU", "TOOLBAR", "SHORTCUT", "HELP", any case):
    // it becomes the active page, and the window is shown, or focused when it is shown already.
    // False (nothing changed) for any other name.
    bool ShowCustomizePage(const QString &name);

    // The hosted forms, made now when they do not exist yet.
    TApp_CustomShortCut *ShortCutPage();
    TApp_CustomVersionInfo *VersionInfoPage();
    // The menu and tool bar forms come from their makers (called once, on first need, with the
    // page as parent), or are handed in made; a form handed in fills its page.
    void SetMenuPageMaker(std::function<QWidget *(QWidget *page)> maker);
    void SetToolBarPageMaker(std::function<QWidget *(QWidget *page)> maker);
    void SetMenuPage(QWidget *form);
    void SetToolBarPage(QWidget *form);
    QWidget *MenuPage();
    QWidget *ToolBarPage();
    // Every hosted form made (what a change of page by the user does).
    void EnsurePages();

    QTabWidget *PageControl1 = nullptr;
    QWidget *tabOpt = nullptr;
    QWidget *tabMenu = nullptr;
    QWidget *tabToolBar = nullptr;
    QWidget *tabShortCut = nullptr;
    QWidget *tabHelp = nullptr;
    TMyOptionPage *OptionPage = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreatePages();
    void Dock(QWidget *page, QWidget *form);
    QWidget *ActiveForm() const;

    TMyCustomiseHost m_host;
    TApp_CustomShortCut *m_shortCut = nullptr;
    TApp_CustomVersionInfo *m_versionInfo = nullptr;
    QWidget *m_menuForm = nullptr;
    QWidget *m_toolBarForm = nullptr;
    std::function<QWidget *(QWidget *)> m_menuMaker;
    std::function<QWidget *(QWidget *)> m_toolBarMaker;
};
