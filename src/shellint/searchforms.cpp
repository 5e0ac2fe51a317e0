/*
 * Builds the two windows that edit the search sites held by SearchList(). Both are made from code:
 * the site list wires its QActions to mirroring push buttons, and the editor wires its line edits
 * to a live sample. The list window rebuilds its rows whenever the list signals a change or a new
 * current site, and every command works on the row that is actually selected. Adding and editing
 * both go through a TApp_SearchEditForm run by RunEditForm; that form writes to the list itself,
 * and the refresh follows from the list's signals.
 */
#include "shellint/searchforms.h"

#include "shellint/mysearchlist.h"
#include "widgets/appinfo.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// This is the caption of the yes/no questions asked before a delete or a reset.
const QString kConfirmCaption = QStringLiteral("tavio - 確認");

// A push button that mirrors a command and runs it.
QPushButton *CommandButton(QAction *command, QWidget *parent)
{
    auto *button = new QPushButton(command->text(), parent);
    // The name is "btn" followed by everything after the first "_" of the command's name:
    // "Action_ListUp" gives "btnListUp".
    button->setObjectName(QStringLiteral("btn") + command->objectName().section(u'_', 1));
    button->setToolTip(command->toolTip());
    QObject::connect(button, &QPushButton::clicked, command, &QAction::trigger);
    // Only later changes are copied. The buttons start enabled, like the fresh actions, and come
    // into line once UpdateCommands changes an action's state.
    QObject::connect(command, &QAction::changed, button, [button, command] { button->setEnabled(command->isEnabled()); });
    return button;
}

QAction *NewCommand(const QString &name, const QString &caption, const QString &hint, QWidget *owner)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(name);
    // An empty hint leaves the action with no tooltip.
    if (!hint.isEmpty())
        action->setToolTip(hint);
    return action;
}

} // namespace

// ---- the editor -------------------------------------------------------------------------------

TApp_SearchEditForm::TApp_SearchEditForm(int index, QWidget *parent) : QDialog(parent), m_index(index)
{
    setObjectName(QStringLiteral("App_SearchEditForm"));
    setWindowTitle(QStringLiteral("検索サイト編集"));
    auto *grid = new QGridLayout(this);
    // Each field puts its label in column 0 and its edit in column 1, and every change to its text
    // redraws the sample.
    const auto field = [&](int row, const QString &caption, const QString &name, const QString &hint) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setToolTip(hint);
        edit->setMinimumWidth(360);
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(edit, row, 1);
        connect(edit, &QLineEdit::textChanged, this, &TApp_SearchEditForm::UpdateSample);
        return edit;
    };
    Edit_UrlTitle = field(0, QStringLiteral(" タイトル"), QStringLiteral("Edit_UrlTitle"),
                          QStringLiteral("メニューに表示されるタイトル"));
    Edit_Url1 = field(1, QStringLiteral(" URL 1"), QStringLiteral("Edit_Url1"),
                      QStringLiteral("キーワードの前のURL（オプション）"));
    Edit_Url2 = field(2, QStringLiteral(" URL 2"), QStringLiteral("Edit_Url2"),
                      QStringLiteral("キーワードの後の文字列（オプション）"));
    Label_Sample = new QLabel(this);
    Label_Sample->setObjectName(QStringLiteral("Label_Sample"));
    // Plain text, so that whatever the user types is shown literally rather than being read as
    // markup.
    Label_Sample->setTextFormat(Qt::PlainText);
    grid->addWidget(Label_Sample, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK is the one pressed by Enter in any of the fields.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // OK goes through btnOKClick rather than straight to accept, so that a missing title can keep
    // the dialog open.
    connect(btnOK, &QPushButton::clicked, this, &TApp_SearchEditForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const TMySearchList &list = SearchList();
    // An index outside the list, for example -1 or 5 in a list of 3, leaves the fields empty and
    // turns m_index into -1, which means a new site.
    if (index >= 0 && index < list.Count()) {
        Edit_UrlTitle->setText(list.Title(index));
        Edit_Url1->setText(list.Prefix(index));
        Edit_Url2->setText(list.Suffix(index));
    } else {
        m_index = -1;
    }
    // For a new site no setText runs, so this call is what first fills the sample with the word
    // "キーワード".
    UpdateSample();
}

void TApp_SearchEditForm::UpdateSample()
{
    Label_Sample->setText(Edit_Url1->text() + QStringLiteral("キーワード") + Edit_Url2->text());
}

void TApp_SearchEditForm::btnOKClick()
{
    // A title made only of blanks is refused, but an accepted title is stored untrimmed.
    if (Edit_UrlTitle->text().trimmed().isEmpty()) {
        MsgBoxInfo(QStringLiteral("タイトルが未入力です"));
        Edit_UrlTitle->setFocus();
        return;
    }
    TMySearchList &list = SearchList();
    // The index is checked again against the list as it is now; if the list has since become too
    // short, the site is appended rather than written out of range.
    if (m_index < 0 || m_index >= list.Count()) {
        list.Add(Edit_UrlTitle->text(), Edit_Url1->text(), Edit_Url2->text());
    } else {
        list.Changing();
        list.BeginUpdate();
        list.SetTitle(m_index, Edit_UrlTitle->text());
        list.SetPrefix(m_index, Edit_Url1->text());
        list.SetSuffix(m_index, Edit_Url2->text());
        list.EndUpdate();
        list.Changed();
    }
    accept();
}

// ---- the site list ----------------------------------------------------------------------------

TApp_SearchForm::TApp_SearchForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("App_SearchForm"));
    setWindowTitle(QStringLiteral("検索サイト登録"));
    // By default the editor runs modally; its result is not needed, because the editor writes to
    // the list itself.
    RunEditForm = [](TApp_SearchEditForm &form) { form.exec(); };
    // The commands must exist first, because CreateControls makes its buttons from these actions.
    CreateCommands();
    CreateControls();
    const TMySearchList *list = &SearchList();
    // A change to the list renames the rows, and a new current index moves the bold row, so both
    // trigger a full refresh.
    connect(list, &TMySearchList::changed, this, &TApp_SearchForm::RefreshList);
    connect(list, &TMySearchList::currentIndexChanged, this, &TApp_SearchForm::RefreshList);
    RefreshList();
}

void TApp_SearchForm::CreateCommands()
{
    Action_SearchAdd = NewCommand(QStringLiteral("Action_SearchAdd"), QStringLiteral("新規"),
                                  QStringLiteral("検索サイトのリストに新たに追加"), this);
    Action_SearchEdit = NewCommand(QStringLiteral("Action_SearchEdit"), QStringLiteral("編集"), QString(), this);
    Action_SearchDel = NewCommand(QStringLiteral("Action_SearchDel"), QStringLiteral("削除"), QString(), this);
    Action_SearchReset = NewCommand(QStringLiteral("Action_SearchReset"), QStringLiteral("リセット"),
                                    QStringLiteral("検索サイトの設定をデフォルトに戻す"), this);
    Action_ListUp = NewCommand(QStringLiteral("Action_ListUp"), QStringLiteral("↑"), QStringLiteral("上に移動"), this);
    Action_ListDown = NewCommand(QStringLiteral("Action_ListDown"), QStringLiteral("↓"), QStringLiteral("下に移動"), this);

    connect(Action_SearchAdd, &QAction::triggered, this, [this] { EditSite(-1); });
    connect(Action_SearchEdit, &QAction::triggered, this, [this] {
        // With no row selected, Edit does nothing even when its button is pressed.
        if (SelectedRow() >= 0)
            EditSite(SelectedRow());
    });
    connect(Action_SearchDel, &QAction::triggered, this, [this] {
        const int row = SelectedRow();
        // A delete happens only when a row is selected and the user answers Yes.
        if (row >= 0 && MsgBoxQuestion(QStringLiteral("選択サイトを削除しますか"), kConfirmCaption) == IDYES)
            SearchList().Delete(row);
    });
    connect(Action_SearchReset, &QAction::triggered, this, [] {
        if (MsgBoxQuestion(QStringLiteral("検索サイトの設定をリセットします。よろしいですか"), kConfirmCaption) == IDYES)
            SearchList().ResetToDefaults();
    });
    connect(Action_ListUp, &QAction::triggered, this, [this] { MoveSelected(-1); });
    connect(Action_ListDown, &QAction::triggered, this, [this] { MoveSelected(1); });
}

void TApp_SearchForm::CreateControls()
{
    auto *layout = new QHBoxLayout(this);
    ListBox_Search = new QListWidget(this);
    ListBox_Search->setObjectName(QStringLiteral("ListBox_Search"));
    // Single selection keeps one selected row at most, and every command relies on that.
    ListBox_Search->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(ListBox_Search, 1);
    auto *column = new QVBoxLayout;
    for (QAction *command : {Action_SearchAdd, Action_SearchEdit, Action_SearchDel, Action_SearchReset})
        column->addWidget(CommandButton(command, this));
    auto *arrows = new QHBoxLayout;
    arrows->addWidget(CommandButton(Action_ListUp, this));
    arrows->addWidget(CommandButton(Action_ListDown, this));
    column->addLayout(arrows);
    column->addStretch();
    btnClose = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    column->addWidget(btnClose);
    layout->addLayout(column);
    resize(360, 260);

    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ListBox_Search, &QListWidget::currentRowChanged, this, &TApp_SearchForm::UpdateCommands);
    // A double-click makes that site the current one; the bold row follows when the list signals
    // its new current index.
    connect(ListBox_Search, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { SearchList().SetCurrentIndex(ListBox_Search->row(item)); });
}

int TApp_SearchForm::SelectedRow() const
{
    const int row = ListBox_Search->currentRow();
    // The current row counts only while its item is really selected; a current row with no
    // selection gives -1 and disables the commands.
    return row >= 0 && row < ListBox_Search->count() && ListBox_Search->item(row)->isSelected() ? row : -1;
}

void TApp_SearchForm::RefreshList()
{
    // The row is read before clear() removes every item; it is restored only if it still exists,
    // so row 4 after the list shrinks to 3 leaves nothing selected.
    const int row = ListBox_Search->currentRow();
    const TMySearchList &list = SearchList();
    ListBox_Search->clear();
    for (int i = 0; i < list.Count(); ++i) {
        auto *item = new QListWidgetItem(list.Title(i), ListBox_Search);
        QFont font = ListBox_Search->font();
        font.setBold(i == list.CurrentIndex());
        item->setFont(font);
    }
    if (row >= 0 && row < ListBox_Search->count())
        ListBox_Search->setCurrentRow(row);
    // Called directly, so that the commands are right even when no row was restored.
    UpdateCommands();
}

void TApp_SearchForm::UpdateCommands()
{
    const int row = SelectedRow();
    Action_SearchEdit->setEnabled(row >= 0);
    Action_SearchDel->setEnabled(row >= 0);
    // With 3 rows and row 2 selected, Up is enabled and Down is not; with row 0 selected it is the
    // other way round.
    Action_ListUp->setEnabled(row > 0);
    Action_ListDown->setEnabled(row >= 0 && row < ListBox_Search->count() - 1);
}

void TApp_SearchForm::EditSite(int index)
{
    // The editor lives on the stack for as long as RunEditForm runs, and is destroyed when this
    // method returns.
    TApp_SearchEditForm form(index, this);
    RunEditForm(form);
}

void TApp_SearchForm::MoveSelected(int by)
{
    const int row = SelectedRow();
    const int to = row + by;
    // Moves past either end are ignored: row 0 with by = -1 gives to = -1.
    if (row < 0 || to < 0 || to >= ListBox_Search->count())
        return;
    SearchList().Move(row, to);
    // The selection is set to the new row so that it follows the moved site.
    ListBox_Search->setCurrentRow(to);
    UpdateCommands();
}
