// The player window's side of the customise window: made hidden with the window (before the
// settings are read), opened at a page by the customisation commands and by F1.
#include "shell/mediaplayer.h"

#include "custom/actionbuilder.h"
#include "customise/custombaseform.h"
#include "customise/custommenu.h"
#include "customise/customtoolbar.h"
#include "shell/mediaopening.h"
#include "shell/opener.h"

#include <QApplication>

#include <functional>

void TApp_MEDIAPlayer::CreateCustomiseWindow()
{
    TMyCustomiseHost host;
    host.commands = Commands;
    host.allowedExtensions = [this] { return Opener->AllowedExtensions; };
    host.setAllowedExtensions = [this](const QStringList &list) { Opener->AllowedExtensions = list; };
    host.alwaysAllowed = BaseMediaExtensions();
    host.neverAdded = ExcludedExtensions();
    auto *form = new TApp_CustomBaseForm(std::move(host), this);
    App_CustomBaseForm = form;
    // The menu and tool bar pages edit the lists registered once the menus and bars are made.
    form->SetMenuPageMaker([this](QWidget *page) { return new TApp_CustomMenu(MenuVisibles, page); });
    form->SetToolBarPageMaker([this](QWidget *page) { return new TApp_CustomToolBar(ToolBarLayouts, page); });
    // Each command makes its page's form when it needs one, then shows the page.
    const struct {
        const char16_t *command;
        const char *page;
        std::function<void()> make;
    } opens[] = {
        {u"actCustom_Setting", "Option", {}},
        {u"actCustom_Menu", "Menu", [form] { form->MenuPage(); }},
        {u"actCustom_ToolBar", "ToolBar",
         [form] {
             // The bar of the window that was active (the playlist window's from there).
             const QWidget *active = QApplication::activeWindow();
             if (auto *page = qobject_cast<TApp_CustomToolBar *>(form->ToolBarPage()); page && active != form)
                 page->SelectToolBarOf(active);
         }},
        {u"actCustom_ShortCut", "ShortCut", [form] { form->ShortCutPage(); }},
        {u"Action_HelpVersionInfo", "help", [form] { form->VersionInfoPage(); }},
    };
    for (const auto &o : opens) {
        Commands->Attach(o.command, [form, page = QString::fromLatin1(o.page), make = o.make](QObject *) {
            if (make)
                make();
            form->ShowCustomizePage(page);
        });
    }
    // The checks alone count: they are read when the settings would be read or written.
    Commands->Attach(u"actOpt_NotSaveIni", [](QObject *) {});
    Commands->Attach(u"Action_OptNotLoadIni", [](QObject *) {});
}
