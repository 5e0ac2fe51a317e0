#pragma once
// The two windows that edit the web search sites (user-interface thread): the site list
// "検索サイト登録" (one per process, modeless) and the site editor "検索サイト編集" (modal). Both
// work on SearchList() and follow its changes.

#include <QDialog>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The editor of one site, or of a new one (index -1) appended on OK.
class TApp_SearchEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TApp_SearchEditForm(int index, QWidget *parent = nullptr);

    QLineEdit *Edit_UrlTitle = nullptr;
    QLineEdit *Edit_Url1 = nullptr;
    QLineEdit *Edit_Url2 = nullptr;
    QLabel *Label_Sample = nullptr;  // URL 1, "キーワード", URL 2 side by side
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // OK: without a title "タイトルが未入力です" and the window stays; otherwise the site is
    // added or changed and the window closes with Accepted.
    void btnOKClick();

private:
    void UpdateSample();
    int m_index;
};

class TApp_SearchForm : public QWidget {
    Q_OBJECT
public:
    explicit TApp_SearchForm(QWidget *parent = nullptr);

    QListWidget *ListBox_Search = nullptr;  // one line per site, the current one bold
    QAction *Action_SearchAdd = nullptr;
    QAction *Action_SearchEdit = nullptr;
    QAction *Action_SearchDel = nullptr;
    QAction *Action_SearchReset = nullptr;
    QAction *Action_ListUp = nullptr;
    QAction *Action_ListDown = nullptr;
    QPushButton *btnClose = nullptr;

    // Runs the editor; by default modally. Tests fill its fields and press its buttons instead.
    std::function<void(TApp_SearchEditForm &)> RunEditForm;

    // The list box again from the list (selection kept by row), and the commands' states.
    void RefreshList();
    void UpdateCommands();

private:
    void CreateControls();
    void CreateCommands();
    void EditSite(int index);
    void MoveSelected(int by);
    int SelectedRow() const;
};
