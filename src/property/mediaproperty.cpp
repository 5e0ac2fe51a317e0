// The property window: creation, layout, keys and the wheel, dragging by the header, closing.
#include "property/mediaproperty.h"

#include "lists/myparam.h"
#include "platform/appstate.h"
#include "property/propertyfields.h"
#include "property/propertywords.h"
#include "shellint/myfiledialogs.h"
#include "tagwrite/tagwritejob.h"
#include "widgets/appinfo.h"
#include "widgets/mymessagepanel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

namespace {

// Builds the property window's widgets, sends the key, wheel and mouse events of every widget in
// this window through one application-wide event filter, and decides on close whether modified
// fields must be written first. The constructor installs the real writer, writability test and
// details reader, then builds the controls, commands and menus, then the message panel and the two
// timers. Only after all that does it open the file and take the command line. The destructor
// removes the filter and cuts the application and clipboard connections before the widgets are
// destroyed. Field edits are kept in m_edits by field index and are read or set through FieldText,
// SetFieldText and AnyFieldModified.
constexpr int kFieldHeight = 44;
// A one-line field panel is 44 pixels high and a memo panel 96. HandleWheel also scrolls by the
// one-line height: 44 with Shift, 22 without.
constexpr int kMemoHeight = 96;

// Sets the object name and returns the same pointer, keeping its type, so a widget can be created,
// named and stored in one expression.
template <class W>
W *Named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The media keys (next, previous, stop, play/pause): the window has no use for them.
bool IsMediaKey(int key)
{
    switch (key) {
    case Qt::Key_MediaNext:
    case Qt::Key_MediaPrevious:
    case Qt::Key_MediaStop:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaPause:
        return true;
    default:
        return false;
    }
}

} // namespace

TApp_MediaProperty::TApp_MediaProperty(const QString &path, const QString &commandLine, QWidget *parent)
    : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("App_MediaProperty"));
    setWindowTitle(QStringLiteral("プロパティ"));
    // The seams are set before any control exists, so everything the later steps trigger already
    // finds a writer, a test and a reader.
    Writer = &tagwrite::WriteTagsInBackground;
    WritabilityTest = &platform::TestWritability;
    DetailsReader = [](const QString &file) { return engine::DiscoverMediaDetails(file); };

    CreateControls();
    CreateCommands();
    CreateMenus();
    resize(420, 560);

    MyMessagePanel1 = new TMyMessagePanel(this, QStringLiteral("TApp_MediaProperty"));
    MyMessagePanel1->OnTextChange = [this](TMyMessagePanel *sender, const QString &text) {
        MyMessagePanel1TextChange(sender, text);
    };
    Timer_WriteOrder = Named(new QTimer(this), QStringLiteral("Timer_WriteOrder"));
    Timer_WriteOrder->setInterval(1000);
    connect(Timer_WriteOrder, &QTimer::timeout, this, &TApp_MediaProperty::Timer_WriteOrderTimer);
    Timer_ClearMessage = Named(new QTimer(this), QStringLiteral("Timer_ClearMessage"));
    Timer_ClearMessage->setInterval(2000);
    Timer_ClearMessage->setSingleShot(true);
    connect(Timer_ClearMessage, &QTimer::timeout, this, [this] { SetMessage(QString()); });

    const TMyParam params(commandLine);
    FromId = PropertyFromId(params);
    // Only an existing file is opened, and the tab control is disabled before OpenFile runs. Any
    // other path leaves the window empty with its pages enabled.
    if (QFileInfo(path).isFile()) {
        PageControl1->setEnabled(false);
        OpenFile(path);
    }
    // The process's own command line goes through the same handler as a text received on the
    // panel, with a null sender in place of the panel.
    if (!commandLine.trimmed().isEmpty())
        MyMessagePanel1TextChange(nullptr, commandLine);
    // The filter is installed on the whole application, so events of every child widget reach
    // eventFilter. It acts only on widgets whose window() is this one.
    qApp->installEventFilter(this);
}

TApp_MediaProperty::~TApp_MediaProperty()
{
    qApp->removeEventFilter(this);
    Closing = true;
    // The application's and the clipboard's signals may still come while the widgets go.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    // The command table and handler functions, whose lambdas capture this, are emptied here in the
    // destructor body before the members themselves are destroyed.
    m_commands.clear();
    m_handlers.clear();
}

void TApp_MediaProperty::CreateControls()
{
    auto *central = Named(new QWidget(this), QStringLiteral("pnlClient"));
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);

    pnlHeader = Named(new QWidget(central), QStringLiteral("pnlHeader"));
    auto *header = new QVBoxLayout(pnlHeader);
    header->setContentsMargins(4, 2, 4, 2);
    header->setSpacing(1);
    lblFilePath = Named(new QLabel(pnlHeader), QStringLiteral("lblFilePath"));
    lblFileName = Named(new QLabel(pnlHeader), QStringLiteral("lblFileName"));
    QFont bold = lblFileName->font();
    bold.setBold(true);
    lblFileName->setFont(bold);
    lblFileInfo = Named(new QLabel(pnlHeader), QStringLiteral("lblFileInfo"));
    // Plain text shows names containing markup characters exactly as written. A minimum width of 1
    // lets a long path be cut off instead of forcing the window wider.
    for (QLabel *label : {lblFilePath, lblFileName, lblFileInfo}) {
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(1);
        header->addWidget(label);
    }
    layout->addWidget(pnlHeader);

    PageControl1 = Named(new QTabWidget(central), QStringLiteral("PageControl1"));
    // The pages are created without a parent; addTab gives them the tab widget as parent.
    tabTagEdit = Named(new QWidget, QStringLiteral("tabTagEdit"));
    auto *editLayout = new QVBoxLayout(tabTagEdit);
    editLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = Named(new QScrollArea(tabTagEdit), QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setWidget(CreateFieldPanels());
    editLayout->addWidget(ScrollBox1);
    PageControl1->addTab(tabTagEdit, QStringLiteral("タグ編集"));

    // Makes a flat two-column tree with whole-row selection that fills page through a margin-less
    // layout.
    auto grid = [this](const QString &name, QWidget *page) {
        auto *tree = Named(new QTreeWidget(page), name);
        tree->setColumnCount(2);
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->header()->setStretchLastSection(true);
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(tree);
        return tree;
    };
    tabTagDetail = Named(new QWidget, QStringLiteral("tabTagDetail"));
    celDetail = grid(QStringLiteral("celDetail"), tabTagDetail);
    celDetail->setHeaderLabels({QStringLiteral("項目"), QStringLiteral("内容")});
    celDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    PageControl1->addTab(tabTagDetail, QStringLiteral("タグ詳細"));
    tabError = Named(new QWidget, QStringLiteral("tabError"));
    celError = grid(QStringLiteral("celError"), tabError);
    PageControl1->addTab(tabError, QStringLiteral("エラー"));
    SetErrorHeader(QStringLiteral("エラーはありません"));
    // The details are loaded each time the details page becomes current, not when the file opens.
    // Every page change refreshes the edit commands.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == tabTagDetail)
            LoadDetails();
        UpdateEditCommands();
    });
    layout->addWidget(PageControl1, 1);
    CreateBottom();
    layout->addWidget(pnlBottom);
}

QWidget *TApp_MediaProperty::CreateFieldPanels()
{
    auto *box = Named(new QWidget, QStringLiteral("pnlFields"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    const auto &fields = PropertyFields();
    // Both lists are sized to the field count first, so slot i can be filled in any order.
    m_edits.resize(int(fields.size()));
    m_panels.resize(int(fields.size()));
    // The edits are made in write order, the panels placed top to bottom.
    for (int i : PropertyWriteOrder()) {
        const TMyPropertyField &f = fields[size_t(i)];
        auto *panel = Named(new QWidget(box), f.Panel.toString());
        panel->setToolTip(f.Hint.toString());
        panel->setStatusTip(f.Hint.toString());
        panel->setFixedHeight(f.Memo ? kMemoHeight : kFieldHeight);
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        // A panel's popup is mnuPopup, while an edit's popup is mnuEdit.
        connect(panel, &QWidget::customContextMenuRequested, this,
                [this, panel](const QPoint &pos) { PopupAt(mnuPopup, panel->mapToGlobal(pos)); });
        auto *l = new QVBoxLayout(panel);
        l->setContentsMargins(2, 1, 2, 1);
        l->setSpacing(1);
        l->addWidget(new QLabel(f.Caption.toString(), panel));
        QWidget *edit = nullptr;
        if (f.Memo) {
            auto *memo = new QPlainTextEdit(panel);
            // Makes Tab move to the next field instead of inserting a tab character into the memo.
            memo->setTabChangesFocus(true);
            connect(memo, &QPlainTextEdit::textChanged, this, [this] { UpdateEditCommands(); });
            connect(memo, &QPlainTextEdit::selectionChanged, this, [this] { UpdateEditCommands(); });
            edit = memo;
        } else {
            auto *line = new QLineEdit(panel);
            connect(line, &QLineEdit::textChanged, this, [this] { UpdateEditCommands(); });
            connect(line, &QLineEdit::selectionChanged, this, [this] { UpdateEditCommands(); });
            edit = line;
        }
        edit->setObjectName(f.Edit.toString());
        // The field's attribute string travels with the edit as a dynamic property.
        edit->setProperty("attribute", f.Attribute.toString());
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this,
                [this, edit](const QPoint &pos) { PopupAt(mnuEdit, edit->mapToGlobal(pos)); });
        l->addWidget(edit);
        m_edits[i] = edit;
        m_panels[i] = panel;
    }
    // Panels are laid out in field-index order, not in the order they were created.
    for (QWidget *panel : m_panels)
        layout->addWidget(panel);
    layout->addStretch(1);
    // Tab order is chained in field-index order, so Tab follows the top-to-bottom placement.
    for (int i = 1; i < m_edits.size(); ++i)
        QWidget::setTabOrder(m_edits[i - 1], m_edits[i]);
    return box;
}

void TApp_MediaProperty::CreateBottom()
{
    pnlBottom = Named(new QWidget(centralWidget()), QStringLiteral("pnlBottom"));
    auto *l = new QHBoxLayout(pnlBottom);
    l->setContentsMargins(2, 2, 2, 2);
    lblMessage = Named(new QLabel(pnlBottom), QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setMinimumWidth(1);
    patProgress = Named(new QProgressBar(pnlBottom), QStringLiteral("patProgress"));
    patProgress->setTextVisible(false);
    patProgress->setFixedSize(16, 16);
    patProgress->setOrientation(Qt::Vertical);
    // A range of 0 to 1 at value 0 shows an empty bar.
    patProgress->setRange(0, 1);
    patProgress->setValue(0);
    btnTagWrite = Named(new QPushButton(pnlBottom), QStringLiteral("btnTagWrite"));
    // The button runs whatever command m_boundCommand names; if no command has that name, the
    // click does nothing.
    connect(btnTagWrite, &QPushButton::clicked, this, [this] {
        if (QAction *a = Command(m_boundCommand))
            a->trigger();
    });
    chkWriteOrder = Named(new QCheckBox(QStringLiteral("更新予約"), pnlBottom), QStringLiteral("chkWriteOrder"));
    l->addWidget(lblMessage, 1);
    l->addWidget(patProgress);
    l->addWidget(btnTagWrite);
    l->addWidget(chkWriteOrder);
}

QString TApp_MediaProperty::FieldText(int i) const
{
    // An index outside m_edits gives a null widget, both casts fail, and the result is empty.
    if (const auto *line = qobject_cast<const QLineEdit *>(FieldEdit(i)))
        return line->text();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(FieldEdit(i)))
        return memo->toPlainText();
    return {};
}

void TApp_MediaProperty::SetFieldText(int i, const QString &text, bool modified)
{
    if (auto *line = qobject_cast<QLineEdit *>(FieldEdit(i))) {
        line->setText(text);
        // The flag is set after the text because setText resets a line edit's modified flag.
        line->setModified(modified);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(FieldEdit(i))) {
        memo->setPlainText(text);
        memo->document()->setModified(modified);
    }
}

// True as soon as one line edit or one memo document is marked modified; null slots are skipped.
bool TApp_MediaProperty::AnyFieldModified() const
{
    for (QWidget *edit : m_edits) {
        if (const auto *line = qobject_cast<const QLineEdit *>(edit); line && line->isModified())
            return true;
        if (const auto *memo = qobject_cast<const QPlainTextEdit *>(edit); memo && memo->document()->isModified())
            return true;
    }
    return false;
}

platform::PanelHandle TApp_MediaProperty::PanelHandle() const { return MyMessagePanel1 ? MyMessagePanel1->Handle() : 0; }

// Up and Down in a line edit move focus to the previous or next field in m_edits order. At the
// ends the key is still consumed: at index 0, Up gives to = -1, focus stays put, and true is
// returned. Memos keep Up and Down for their own lines.
bool TApp_MediaProperty::HandleFieldKey(QWidget *edit, int key)
{
    if (!qobject_cast<QLineEdit *>(edit) || (key != Qt::Key_Up && key != Qt::Key_Down))
        return false;
    const int at = int(m_edits.indexOf(edit));
    const int to = at + (key == Qt::Key_Up ? -1 : 1);
    if (at >= 0 && to >= 0 && to < m_edits.size())
        m_edits[to]->setFocus(Qt::TabFocusReason);
    return true;
}

bool TApp_MediaProperty::HandleWheel(QWheelEvent *event)
{
    // A wheel event with no vertical movement returns false and gets the default handling.
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return false;
    // Each event moves a fixed step whatever its size. Deltas of 120 and 15 both scroll 22 pixels,
    // or 44 with Shift.
    const int step = (event->modifiers() & Qt::ShiftModifier) ? kFieldHeight : kFieldHeight / 2;
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() + (delta > 0 ? -step : step));
    return true;
}

bool TApp_MediaProperty::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Media keys are swallowed both as ShortcutOverride and as KeyPress, so neither a shortcut
        // nor a widget of this window acts on them.
        if (IsMediaKey(key->key())) {
            event->accept();
            return true;
        }
        // Field navigation applies only to a real KeyPress with no modifiers on one of the field
        // edits. The ShortcutOverride pass is left alone.
        if (event->type() == QEvent::KeyPress && m_edits.contains(widget) && key->modifiers() == Qt::NoModifier &&
            HandleFieldKey(widget, key->key()))
            return true;
        break;
    }
    case QEvent::Wheel:
        // The fixed step replaces only wheel events delivered to the scroll area's viewport.
        if (watched == ScrollBox1->viewport())
            return HandleWheel(static_cast<QWheelEvent *>(event));
        break;
    case QEvent::MouseButtonPress:
        // A left press on the header or on one of its direct children (the labels) starts a system
        // move of the window. The press is consumed even when there is no window handle.
        if ((watched == pnlHeader || widget->parentWidget() == pnlHeader) &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            if (QWindow *handle = windowHandle())
                handle->startSystemMove();
            return true;
        }
        break;
    case QEvent::FocusIn:
        if (m_edits.contains(widget))
            UpdateEditCommands();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TApp_MediaProperty::closeEvent(QCloseEvent *event)
{
    // The question is asked only when the window is not already closing or writing, the process is
    // not terminating, and some field is modified.
    if (!Closing && !Writing && !platform::IsTerminating() && AnyFieldModified()) {
        switch (MsgBoxYesNoCancel(QStringLiteral("タグ情報が変更されています\r更新しますか"))) {
        // Yes ignores this close, sets CloseAfterWrite and runs the write command.
        case IDYES:
            CloseAfterWrite = true;
            event->ignore();
            Execute(u"actFile_TagWrite");
            return;
        case IDNO:
            break;
        // Any answer other than Yes or No keeps the window open and clears CloseAfterWrite.
        default:
            CloseAfterWrite = false;
            event->ignore();
            return;
        }
    }
    // A close that goes ahead during a write cancels it as a command cancel. Both timers are
    // stopped so no reservation tick or message clearing runs afterwards.
    Closing = true;
    if (Writing)
        Cancel(CancelKind::Command);
    Timer_WriteOrder->stop();
    Timer_ClearMessage->stop();
    event->accept();
}
