#pragma once
// TApp_CustomShortCut, "ショートカットカスタマイズ": the page "ショートカット" of the customise
// window (user-interface thread). It edits the live tables KeyBindings() and GestureBindings()
// in place, so a change acts at once; after each change it refreshes its rows and captions and
// emits bindingsChanged (the command list rebuilds).
//
//   celCommand      every command of ActionList_Main after actSpc: category, caption, its keys
//                   and gestures
//   pagShortCut     "キーリスト" (celShortCutKey: the 62 keys and their commands) and
//                   "マウスジェスチャ" (celGesture: the four slots)
//   grpHint         "コマンドヒント": the hint of the command concerned
// A key or slot gets a command by a drop (a command row onto a key or slot row, or the other
// way), by "セット", by "追加" on the command list, or from the context menus. The resets and
// the replacement of another command from the command list's menu ask first.

#include "customise/custompage.h"

#include <QWidget>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTabWidget;
class TMyBindingGrid;

class TApp_CustomShortCut : public QWidget, public TMyCustomPage {
    Q_OBJECT
public:
    explicit TApp_CustomShortCut(QWidget *parent = nullptr);

    // Selections (tests and the drops use them too); false when there is no such row.
    bool SelectCommand(QStringView name);
    bool SelectKey(quint16 code);
    bool SelectSlot(int slot);
    // A row of one grid dropped on a row of another (what a drag and drop does).
    void DropRow(TMyBindingGrid *source, int sourceRow, TMyBindingGrid *target, int targetRow);
    // The command list's context menu: binds the key of that row of the assignable keys, or the
    // slot, to the selected command, asking first when another command holds it.
    void AddKeyFromMenu(int keyRow);
    void AddGestureFromMenu(int slot);
    // "%s へ移動": the category's first command becomes the top row and is selected.
    void GoToCategory(const QString &category);
    // Rows and captions from the tables (after a change made elsewhere).
    void Refresh();

    bool PageKeyUp(QKeyEvent *event) override;

    TMyBindingGrid *celCommand = nullptr;
    QTabWidget *pagShortCut = nullptr;
    TMyBindingGrid *celShortCutKey = nullptr;
    TMyBindingGrid *celGesture = nullptr;
    QGroupBox *grpHint = nullptr;
    QLabel *lblHint = nullptr;
    QMenu *mnuCommand = nullptr, *mnuShortCutKey = nullptr, *mnuGesture = nullptr, *mnuCommand_Category = nullptr,
          *mnuPage = nullptr;
    QAction *actCommand_KeyAdd = nullptr, *actCommand_KeyDelete = nullptr, *actCommand_KeyResetAll = nullptr,
            *actShortCutKey_Set = nullptr, *actShortCutKey_Delete = nullptr, *actShortCutKey_ResetAll = nullptr,
            *actGesture_Set = nullptr, *actGesture_Delete = nullptr, *actGesture_ResetAll = nullptr,
            *actFile_Close = nullptr;

Q_SIGNALS:
    void bindingsChanged();
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateCommands();
    void CreateControls();
    void CreateMenus();
    void FillRows();
    void RefreshRows();
    void RefreshCaptions();
    void Changed();
    QString SelectedCommand() const;
    int SelectedKeyRow() const;
    int SelectedSlot() const;
    bool KeyPageShown() const;
    // The command the hint is about: that of the grid that had the focus last.
    QString ConcernedCommand() const;
    void SetKey(int keyRow, const QString &command);
    void SetGesture(int slot, const QString &command);
    void ResetKeys();
    void ResetGestures();
    void PopupMenuOf(QWidget *focused);

    TMyBindingGrid *m_lastGrid = nullptr;
};
