/*
 * Builds the options page: check boxes that follow the host's option commands both ways, and the
 * allowed-extension list with its add, delete, reset and select commands. The constructor copies
 * the host's extension list and the checked states of the option commands before any control
 * exists, and the reset commands later restore those copies. The page's own actions are made
 * before the controls, because the buttons, the context menu and the line edit connect to them.
 * Every change to the list goes through SetExtensions, which stores the list in the host, runs
 * actOpt_AllowExt and reloads the list widget; showEvent reloads it too.
 */
#include "customise/optionpage.h"

#include "custom/actionbuilder.h"
#include "custom/commandcatalogue.h"
#include "customise/extensionrules.h"
#include "shellint/myfiledialogs.h"
#include "widgets/appinfo.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace {

// The option commands the page mirrors, in their order on the page.
constexpr const char16_t *kOptionCommands[] = {u"actOpt_OpenOriginalSize", u"actOpt_Random", u"actOpt_Resume",
                                               u"actOpt_AllowDuplication", u"actOpt_AllowScreenSaver",
                                               u"actDisp_InfoPanel", u"actDisp_TimeVerbose"};

// Caption of the questions asked by ResetViewSettings and ResetOptionSettings: the application
// title with " - 確認" appended.
QString ConfirmCaption() { return AppTitle() + QStringLiteral(" - 確認"); }

} // namespace

TMyOptionPage::TMyOptionPage(const TMyCustomiseHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("pnlOption"));
    // This copy is taken before the page can change anything, and actAllowExt_ResetExecute puts it
    // back.
    m_resetExtensions = m_host.allowedExtensions();
    for (const char16_t *name : kOptionCommands) {
        const QString n = QString::fromUtf16(name);
        // A name the catalogue lacks gets no entry here; RestoreChecks then skips it, because its
        // action is null.
        if (QAction *a = m_host.commands->Action(n))
            m_defaultChecks.insert(n, a->isChecked());
    }
    // Must come before CreateControls, which connects the buttons and the line edit to the
    // actAllowExt_* pointers set here.
    CreateCommands();
    CreateControls();
    RefreshExtensions();
}

// Defined here rather than in the header so that unique_ptr's deleter sees the complete
// TMyOpenFileDialog type, which the header only forward-declares.
TMyOptionPage::~TMyOptionPage() = default;

void TMyOptionPage::CreateCommands()
{
    // Makes one page command: the caption as text, the name as object name, the same hint as
    // status tip and tool tip, and triggered running the given member function.
    auto command = [this](const char16_t *name, const char16_t *caption, const char16_t *hint,
                          void (TMyOptionPage::*run)()) {
        auto *a = new QAction(QString::fromUtf16(caption), this);
        a->setObjectName(QString::fromUtf16(name));
        a->setStatusTip(QString::fromUtf16(hint));
        a->setToolTip(QString::fromUtf16(hint));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    actAllowExt_Add = command(u"actAllowExt_Add", u"追加", u"許可する拡張子に追加", &TMyOptionPage::actAllowExt_AddExecute);
    actAllowExt_Del = command(u"actAllowExt_Del", u"削除", u"許可する拡張子から削除", &TMyOptionPage::actAllowExt_DelExecute);
    actAllowExt_Reset =
        command(u"actAllowExt_Reset", u"リセット", u"許可する拡張子をリセット", &TMyOptionPage::actAllowExt_ResetExecute);
    actAllowExt_Sel = command(u"actAllowExt_Sel", u"選択...", u"許可する拡張子のファイルをダイアログから選択",
                              &TMyOptionPage::actAllowExt_SelExecute);
    actSetting_Reset =
        command(u"actSetting_Reset", u"リセット(&E)", u"設定をリセットします。", &TMyOptionPage::actSetting_ResetExecute);
    // Built separately because it has no hint and, instead of running a member, it only emits
    // closeRequested.
    actFile_Close = new QAction(QStringLiteral("閉じる(&C)"), this);
    actFile_Close->setObjectName(QStringLiteral("actFile_Close"));
    connect(actFile_Close, &QAction::triggered, this, &TMyOptionPage::closeRequested);
}

QCheckBox *TMyOptionPage::MirrorCommand(const QString &name, QWidget *parent)
{
    QAction *a = m_host.commands->Action(name);
    // The catalogue must hold a command of this name, because a is used at once.
    auto *box = new QCheckBox(RemoveAcceleratorMarker(a->text()), parent);
    // The box name is "chk" plus the part after the first underscore: actOpt_Random becomes
    // chkRandom. A name without an underscore gives indexOf -1, so mid(0) keeps the whole name.
    box->setObjectName(QStringLiteral("chk") + name.mid(name.indexOf(QLatin1Char('_')) + 1));
    box->setToolTip(a->toolTip());
    auto follow = [box, a] {
        box->setChecked(a->isChecked());
        box->setEnabled(a->isEnabled());
    };
    follow();
    // Keeps the box in step when the command changes from a menu or a shortcut; with box as the
    // context, the connection ends when the box is destroyed.
    connect(a, &QAction::changed, box, follow);
    // A click runs the command as a menu would (it toggles the check first); a command that did
    // not run leaves the box as the command is.
    connect(box, &QCheckBox::clicked, a, [a, follow] {
        a->trigger();
        follow();
    });
    return box;
}

void TMyOptionPage::CreateControls()
{
    auto *column = new QVBoxLayout(this);
    grpOption = new QGroupBox(QStringLiteral("オプション"), this);
    grpOption->setObjectName(QStringLiteral("grpOption"));
    auto *options = new QVBoxLayout(grpOption);
    // One box for each entry of kOptionCommands, in that order.
    for (const char16_t *name : kOptionCommands)
        options->addWidget(MirrorCommand(QString::fromUtf16(name), grpOption));
    options->addStretch(1);

    grpAllowExt = new QGroupBox(QStringLiteral("拡張子"), this);
    grpAllowExt->setObjectName(QStringLiteral("grpAllowExt"));
    auto *extColumn = new QVBoxLayout(grpAllowExt);
    // Follows actOpt_AllowExt, the same command that SetExtensions runs after each change to the
    // list.
    chkAllowExt = MirrorCommand(QStringLiteral("actOpt_AllowExt"), grpAllowExt);
    extColumn->addWidget(chkAllowExt);
    lstAllowExt = new QListWidget(grpAllowExt);
    lstAllowExt->setObjectName(QStringLiteral("lstAllowExt"));
    // Extended selection lets Delete remove several extensions at once.
    lstAllowExt->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With sorting on, the widget's order need not match the order of the host's list.
    lstAllowExt->setSortingEnabled(true);
    extColumn->addWidget(lstAllowExt, 1);
    edtAllowExt = new QLineEdit(grpAllowExt);
    edtAllowExt->setObjectName(QStringLiteral("edtAllowExt"));
    // Enter in the edit box adds the extension as the Add button does.
    connect(edtAllowExt, &QLineEdit::returnPressed, actAllowExt_Add, &QAction::trigger);
    extColumn->addWidget(edtAllowExt);
    auto *extButtons = new QHBoxLayout;
    mnuAllowExt = new QMenu(this);
    mnuAllowExt->setObjectName(QStringLiteral("mnuAllowExt"));
    for (QAction *a : {actAllowExt_Add, actAllowExt_Del, actAllowExt_Reset, actAllowExt_Sel}) {
        auto *button = new QPushButton(a->text(), grpAllowExt);
        // mid(3) drops "act", so actAllowExt_Add gives the button name btnAllowExt_Add.
        button->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        button->setToolTip(a->toolTip());
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        extButtons->addWidget(button);
        // The same four actions also make up the list's context menu.
        mnuAllowExt->addAction(a);
    }
    extColumn->addLayout(extButtons);
    lstAllowExt->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstAllowExt, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuAllowExt->popup(lstAllowExt->viewport()->mapToGlobal(pos)); });

    auto *groups = new QHBoxLayout;
    groups->addWidget(grpOption, 1);
    groups->addWidget(grpAllowExt, 1);
    column->addLayout(groups, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    // A stretch pushes these two buttons to the right; actFile_Close never got a tool tip, so its
    // button's tool tip is empty.
    for (QAction *a : {actSetting_Reset, actFile_Close}) {
        auto *button = new QPushButton(a->text(), this);
        button->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        button->setToolTip(a->toolTip());
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        bottom->addWidget(button);
    }
    column->addLayout(bottom);
}

void TMyOptionPage::showEvent(QShowEvent *event)
{
    // Reloads from the host on every show, so changes made while the page was hidden appear.
    RefreshExtensions();
    QWidget::showEvent(event);
}

void TMyOptionPage::RefreshExtensions()
{
    lstAllowExt->clear();
    lstAllowExt->addItems(m_host.allowedExtensions());
}

void TMyOptionPage::SetExtensions(const QStringList &list)
{
    m_host.setAllowedExtensions(list);
    // The list is stored first so that the command applies the new list; the widget is then
    // reloaded from the host rather than from the list that was passed in.
    m_host.commands->Execute(u"actOpt_AllowExt");
    RefreshExtensions();
}

void TMyOptionPage::AddExtension(const QString &extension)
{
    // Checked before the duplicate test, so a forbidden extension always gets the message, even if
    // it is already listed.
    if (HasExtension(m_host.neverAdded, extension)) {
        MsgBox(QStringLiteral("この拡張子は追加できません"), AppTitle(), MB_OK);
        return;
    }
    QStringList list = m_host.allowedExtensions();
    if (HasExtension(list, extension))
        return;  // once is enough
    list << extension;
    SetExtensions(list);
}

void TMyOptionPage::actAllowExt_AddExecute()
{
    // TypedExtension turns the typed text into an extension; an empty result does nothing, and the
    // edit box is never cleared.
    const QString extension = TypedExtension(edtAllowExt->text());
    if (!extension.isEmpty())
        AddExtension(extension);
}

void TMyOptionPage::actAllowExt_SelExecute()
{
    TMyOpenFileDialog *dialog = dlgAllowExt();
    // A cancelled dialog changes nothing, not even the starting folder.
    if (!dialog->Execute())
        return;
    // The next opening starts in the chosen file's folder, even when the file yields no extension.
    dialog->InitialDir = QFileInfo(dialog->FileName).absolutePath();
    const QString extension = ExtensionOfFile(dialog->FileName);
    if (!extension.isEmpty())
        AddExtension(extension);
}

void TMyOptionPage::actAllowExt_DelExecute()
{
    // Only the focused item decides the alwaysAllowed test and the question text, but every
    // selected item is removed; WithoutExtensions also receives alwaysAllowed.
    const QListWidgetItem *focused = lstAllowExt->currentItem();
    if (!focused)
        return;
    const QString current = focused->text();
    if (HasExtension(m_host.alwaysAllowed, current)) {
        MsgBox(QStringLiteral("この拡張子は削除できません"), AppTitle(), MB_OK);
        return;
    }
    // "\r" breaks the line in the message box.
    if (MsgBoxQuestion(QStringLiteral("%1を拡張子限定リストから削除します\rよろしいですか").arg(current), AppTitle()) != IDYES)
        return;
    QStringList selected;
    for (const QListWidgetItem *item : lstAllowExt->selectedItems())
        selected << item->text();
    SetExtensions(WithoutExtensions(m_host.allowedExtensions(), selected, m_host.alwaysAllowed));
}

void TMyOptionPage::actAllowExt_ResetExecute()
{
    // Restores the list copied in the constructor.
    if (MsgBoxQuestion(QStringLiteral("拡張子のリストをリセットします。よろしいですか"), AppTitle()) == IDYES)
        SetExtensions(m_resetExtensions);
}

TMyOpenFileDialog *TMyOptionPage::dlgAllowExt()
{
    // Made once and kept, so the InitialDir set in actAllowExt_SelExecute lasts between uses.
    if (!m_dialog) {
        m_dialog = std::make_unique<TMyOpenFileDialog>(this);
        m_dialog->Title = QStringLiteral("許可する拡張子を選択");
        m_dialog->Filter = QStringLiteral("すべてのファイル|*.*");
        m_dialog->Options |= ofFileMustExist;
    }
    return m_dialog.get();
}

void TMyOptionPage::RestoreChecks(std::initializer_list<std::pair<const char16_t *, bool>> commands)
{
    // The bool in each pair says whether the command's handler runs after its check is set.
    for (const auto &[name, runHandler] : commands) {
        const QString n = QString::fromUtf16(name);
        QAction *a = m_host.commands->Action(n);
        // value() gives false for a name the constructor did not record.
        const bool wanted = m_defaultChecks.value(n);
        // A missing command, or one already in its recorded state, is skipped, and its handler
        // does not run.
        if (!a || a->isChecked() == wanted)
            continue;
        // setChecked emits changed, so the mirroring check box follows.
        a->setChecked(wanted);
        if (runHandler)
            m_host.commands->Execute(n, a);
    }
}

void TMyOptionPage::ResetViewSettings()
{
    if (MsgBoxQuestion(QStringLiteral("表示設定の設定値をリセットします。よろしいですか"), ConfirmCaption()) != IDYES)
        return;
    // Both display commands also run their handlers when restored.
    RestoreChecks({{u"actDisp_InfoPanel", true}, {u"actDisp_TimeVerbose", true}});
}

void TMyOptionPage::ResetOptionSettings()
{
    if (MsgBoxQuestion(QStringLiteral("オプション設定の設定値をリセットします。よろしいですか"), ConfirmCaption()) != IDYES)
        return;
    // Of these, only actOpt_Random and actOpt_AllowDuplication run their handlers.
    RestoreChecks({{u"actOpt_OpenOriginalSize", false},
                   {u"actOpt_Random", true},
                   {u"actOpt_Resume", false},
                   {u"actOpt_AllowDuplication", true},
                   {u"actOpt_AllowScreenSaver", false}});
}

void TMyOptionPage::actSetting_ResetExecute()
{
    // Each part asks its own question, so answering No to the first still leads to the second.
    ResetViewSettings();
    ResetOptionSettings();
}
