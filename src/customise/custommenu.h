#pragma once
// TApp_CustomMenu: the customise window's page "メニュー" (user-interface thread). It shows one
// registered menu at a time as a list of its managed items, indented by depth, each checked
// while it shows; a click on a check hides or shows the item at once (the space key does not).
//
// The page edits the menus through T_MyMenuVisibleList (widgets/menuvisibles.h), which the
// player window owns; it can be made on its own with that list (tests do).

#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class T_MyMenuVisibleList;

class TApp_CustomMenu : public QWidget {
    Q_OBJECT
public:
    explicit TApp_CustomMenu(T_MyMenuVisibleList *menus, QWidget *parent = nullptr);

    // --- components (objectName = the member's name) ---
    QWidget *pnlTitle = nullptr;      // hidden while only one menu is registered
    QComboBox *lstSelMenu = nullptr;
    QLabel *lblMenu = nullptr;
    QListWidget *lstMenu = nullptr;   // one row per managed item
    QWidget *pnlTest = nullptr;
    QPushButton *btnTest = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnReset = nullptr;
    QGroupBox *grpHint = nullptr;     // "コマンドヒント"
    QLabel *lblHint = nullptr;
    QMenu *mnuMenu = nullptr;         // the list's menu (also F10)
    QMenu *mniMoveCategory = nullptr; // "カテゴリ移動(&M)"
    QAction *actMenu_Test = nullptr;  // F5
    QAction *actMenu_Reset = nullptr;
    QAction *actFile_Close = nullptr; // Alt+F4: closes the window the page is in

    // Shows the registered menu of that index.
    void SelectMenu(int index);
    int SelectedMenu() const;
    // The item of a row, and what the hint line says for it.
    QAction *RowItem(int row) const;
    QString RowHint(int row) const;
    // A row checked or unchecked as a click on its check does.
    void SetRowChecked(int row, bool checked);
    // Pops up the selected popup menu over the test panel, as the user would see it.
    void actMenu_TestExecute();
    // After the question: the selected menu's items back to their factory states.
    void actMenu_ResetExecute();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void CreateControls();
    void CreateCommands();
    void FillRows();
    void RefreshChecks();
    void ShowHint(int row);
    void MoveToRow(int row);

    T_MyMenuVisibleList *m_menus;
    bool m_filling = false;
};
