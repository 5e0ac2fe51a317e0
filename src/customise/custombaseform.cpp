/*
 * Builds the customise window as a tab control with five pages, of which only the options page is
 * filled at once. The other pages get their forms lazily through the *Page getters, which make and
 * dock a form on first call and return the stored pointer afterwards. A tab change calls
 * EnsurePages, so after the first switch every form exists. An application-wide event filter hands
 * wheel events and key releases of any widget in this window to the active page's form, when that
 * form is a TMyCustomPage.
 */
#include "customise/custombaseform.h"

#include "customise/customshortcut.h"
#include "customise/customversioninfo.h"
#include "customise/custompage.h"
#include "customise/optionpage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

QString DefaultHelpAddress() { return QStringLiteral(TAVIO_HELP_ADDRESS); }

TApp_CustomBaseForm::TApp_CustomBaseForm(TMyCustomiseHost host, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_host(std::move(host))
{
    setObjectName(QStringLiteral("App_CustomBaseForm"));
    setWindowTitle(QStringLiteral("カスタマイズ"));
    resize(780, 540);
    CreatePages();
    // The filter is installed on the application, not the window, so events aimed at every child
    // control pass through eventFilter; the destructor removes it again.
    qApp->installEventFilter(this);
}

TApp_CustomBaseForm::~TApp_CustomBaseForm() { qApp->removeEventFilter(this); }

void TApp_CustomBaseForm::CreatePages()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    column->addWidget(PageControl1);
    const struct {
        QWidget **page;
        const char16_t *name;
        const char16_t *caption;
    } pages[] = {
        {&tabOpt, u"tabOpt", u"一覧設定"},
        {&tabMenu, u"tabMenu", u"メニュー"},
        {&tabToolBar, u"tabToolBar", u"ツールバー"},
        {&tabShortCut, u"tabShortCut", u"ショートカット"},
        {&tabHelp, u"tabHelp", u"ショートカットヘルプ"},
    };
    // Each page gets an empty margin-free column layout first, because Dock adds the hosted form
    // to page->layout().
    for (const auto &p : pages) {
        *p.page = new QWidget(PageControl1);
        (*p.page)->setObjectName(QString::fromUtf16(p.name));
        auto *fill = new QVBoxLayout(*p.page);
        fill->setContentsMargins(0, 0, 0, 0);
        PageControl1->addTab(*p.page, QString::fromUtf16(p.caption));
    }
    OptionPage = new TMyOptionPage(m_host, tabOpt);
    Dock(tabOpt, OptionPage);
    connect(OptionPage, &TMyOptionPage::closeRequested, this, &QWidget::close);
    PageControl1->setCurrentWidget(tabOpt);
    // A change of page (the user's, by mouse or keys) makes every hosted form.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { EnsurePages(); });
}

void TApp_CustomBaseForm::Dock(QWidget *page, QWidget *form)
{
    // Reparenting makes the page own the form, and show is needed because a widget reparented
    // after creation stays hidden until shown.
    form->setParent(page);
    page->layout()->addWidget(form);
    form->show();
}

bool TApp_CustomBaseForm::ShowCustomizePage(const QString &name)
{
    const struct {
        const char *name;
        QWidget *page;
    } pages[] = {{"OPTION", tabOpt}, {"MENU", tabMenu}, {"TOOLBAR", tabToolBar}, {"SHORTCUT", tabShortCut}, {"HELP", tabHelp}};
    for (const auto &p : pages) {
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) != 0)
            continue;
        PageControl1->setCurrentWidget(p.page);
        // A window that is visible and enabled is only brought to the front; otherwise show is
        // called.
        if (isVisible() && isEnabled()) {
            raise();
            activateWindow();
        } else {
            show();
        }
        return true;
    }
    return false;
}

TApp_CustomShortCut *TApp_CustomBaseForm::ShortCutPage()
{
    if (!m_shortCut) {
        m_shortCut = new TApp_CustomShortCut(tabShortCut);
        Dock(tabShortCut, m_shortCut);
        connect(m_shortCut, &TApp_CustomShortCut::closeRequested, this, &QWidget::close);
        // Every change of a binding rebuilds the command list when it exists.
        connect(m_shortCut, &TApp_CustomShortCut::bindingsChanged, this, [this] {
            if (m_versionInfo)
                m_versionInfo->actHelp_UpdateExecute();
        });
    }
    return m_shortCut;
}

TApp_CustomVersionInfo *TApp_CustomBaseForm::VersionInfoPage()
{
    if (!m_versionInfo) {
        // An empty address from the host falls back to DefaultHelpAddress.
        const QString address = m_host.helpAddress.isEmpty() ? DefaultHelpAddress() : m_host.helpAddress;
        m_versionInfo = new TApp_CustomVersionInfo(address, tabHelp);
        Dock(tabHelp, m_versionInfo);
        connect(m_versionInfo, &TApp_CustomVersionInfo::closeRequested, this, &QWidget::close);
    }
    return m_versionInfo;
}

void TApp_CustomBaseForm::SetMenuPageMaker(std::function<QWidget *(QWidget *)> maker) { m_menuMaker = std::move(maker); }

void TApp_CustomBaseForm::SetToolBarPageMaker(std::function<QWidget *(QWidget *)> maker)
{
    m_toolBarMaker = std::move(maker);
}

void TApp_CustomBaseForm::SetMenuPage(QWidget *form)
{
    // The first form wins: once a page is filled, later forms are ignored. A null form leaves the
    // page empty, so the next MenuPage or ToolBarPage call tries the maker again.
    if (m_menuForm || !form)
        return;
    m_menuForm = form;
    Dock(tabMenu, form);
}

void TApp_CustomBaseForm::SetToolBarPage(QWidget *form)
{
    if (m_toolBarForm || !form)
        return;
    m_toolBarForm = form;
    Dock(tabToolBar, form);
}

QWidget *TApp_CustomBaseForm::MenuPage()
{
    // The maker runs only while no form exists; for example, a form handed to SetMenuPage before
    // the first tab change means the maker is never called.
    if (!m_menuForm && m_menuMaker)
        SetMenuPage(m_menuMaker(tabMenu));
    return m_menuForm;
}

QWidget *TApp_CustomBaseForm::ToolBarPage()
{
    if (!m_toolBarForm && m_toolBarMaker)
        SetToolBarPage(m_toolBarMaker(tabToolBar));
    return m_toolBarForm;
}

void TApp_CustomBaseForm::EnsurePages()
{
    MenuPage();
    ToolBarPage();
    ShortCutPage();
    VersionInfoPage();
}

QWidget *TApp_CustomBaseForm::ActiveForm() const
{
    // The options tab and any form not made yet give null, which makes eventFilter let the event
    // pass.
    QWidget *page = PageControl1->currentWidget();
    if (page == tabMenu)
        return m_menuForm;
    if (page == tabToolBar)
        return m_toolBarForm;
    if (page == tabShortCut)
        return m_shortCut;
    if (page == tabHelp)
        return m_versionInfo;
    return nullptr;
}

bool TApp_CustomBaseForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only wheel events and key releases aimed at widgets inside this window are considered; every
    // other event continues untouched.
    if ((type != QEvent::Wheel && type != QEvent::KeyRelease) || !watched->isWidgetType() ||
        static_cast<QWidget *>(watched)->window() != this)
        return false;
    // A form that acts on an event takes it; one it leaves passes on to the parents, where the
    // form is asked again and leaves it again.
    auto *form = dynamic_cast<TMyCustomPage *>(ActiveForm());
    if (!form)
        return false;
    return type == QEvent::Wheel ? form->PageWheel(static_cast<QWheelEvent *>(event))
                                 : form->PageKeyUp(static_cast<QKeyEvent *>(event));
}
