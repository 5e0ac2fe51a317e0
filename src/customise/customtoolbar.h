#pragma once
// TApp_CustomToolBar: the customise window's page "ツールバー" (user-interface thread). Left, the
// entries the selected tool bar was defined with (checked while on the bar); right, what the bar
// shows now, left to right. Adding, inserting, deleting, moving and resetting act on the live
// bar at once; a command row dragged onto the right list is inserted where it drops, a row of
// the right list dragged onto the left one is deleted.
//
// The page edits the bars through T_MyToolBarList (widgets/toolbarlayouts.h), which the player
// window owns; it can be made on its own with that list (tests do).

#include <QListWidget>
#include <QWidget>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class T_MyToolBar;
class T_MyToolBarList;

// A list whose rows can be dragged onto its partner list only.
class T_MyToolRowList : public QListWidget {
    Q_OBJECT
public:
    explicit T_MyToolRowList(QWidget *parent = nullptr);
    T_MyToolRowList *Partner = nullptr;

Q_SIGNALS:
    // A row of the partner list dropped here, before row (-1: below the last).
    void rowDropped(int sourceRow, int row);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class TApp_CustomToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TApp_CustomToolBar(T_MyToolBarList *bars, QWidget *parent = nullptr);

    // --- components (objectName = the member's name) ---
    QWidget *pnlTitle = nullptr;  // "選択" and the bars, shown while more than one is registered
    QComboBox *lstSelToolBar = nullptr;
    QLabel *lblCommand = nullptr;
    T_MyToolRowList *lstCommand = nullptr;     // the entries
    T_MyToolRowList *lstNowSetting = nullptr;  // the bar now
    QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnMoveUp = nullptr, *btnMoveDown = nullptr;
    QPushButton *btnClose = nullptr, *btnReset = nullptr;
    QGroupBox *grpHint = nullptr;
    QLabel *lblHint = nullptr;
    QMenu *mnuCommand = nullptr, *mnuNowSetting = nullptr, *mnuCategory = nullptr;
    QAction *actToolBar_Add = nullptr, *actToolBar_Insert = nullptr, *actToolBar_Delete = nullptr;
    QAction *actToolBar_MoveUp = nullptr, *actToolBar_MoveDown = nullptr, *actToolBar_ResetAll = nullptr;
    QAction *actFile_Close = nullptr;

    // Shows the registered bar of that index; the first bar of a window (the active one when the
    // page opens).
    void SelectToolBar(int index);
    void SelectToolBarOf(const QWidget *window);
    T_MyToolBar *SelectedToolBar() const;
    // The text of an entry's row, and what the hint line says for it.
    QString EntryText(int entry) const;
    QString EntryHint(int entry) const;

    void AddExecute();
    // The selected entry at the layout row under the mouse (the end when there is none).
    void InsertExecute();
    void InsertAt(int entry, int row);
    void DeleteExecute();
    void MoveExecute(int delta);
    // After the question: the bar as defined.
    void ResetExecute();

private:
    void CreateCommands();
    void CreateControls();
    void Refresh();
    void ShowHint(int entry);

    T_MyToolBarList *m_bars;
    bool m_filling = false;
};
