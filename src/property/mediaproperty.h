#pragma once
// TApp_MediaProperty: the media property window of one file, in a process of its own
// (user-interface thread). The header shows the file, the page "タグ編集" its 17 tag fields,
// "タグ詳細" everything the media details tell, "エラー" what a write could not do. "タグ更新"
// writes the fields into the file: every other panel hears of it first (the players let the file
// go), the file is tested for writability, a busy file can be reserved and retried every second,
// and the writer runs on a worker; every write that announced its start ends with an end or a
// cancel notice.
//
// The window's code, by part:
//   mediaproperty.cpp           creation, layout, keys, wheel, header drag, closing
//   mediaproperty_commands.cpp  the command table, menus, edit commands, window list, web search
//   mediaproperty_open.cpp      opening a file, the details page, renaming, received texts
//   mediaproperty_write.cpp     the write: start, writability, reservation, result, cancel
//   mediaproperty_testwords.cpp words that drive the window in tests of the real executable

#include "engine/mediadetails.h"
#include "platform/filelock.h"
#include "platform/messagepanel.h"
#include "tagwrite/tagwriter.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class QTreeWidget;
class TMyMessagePanel;
class TMyOpenFileDialog;
class TMyParamOption;
class TMySaveFileDialog;

class TApp_MediaProperty : public QMainWindow {
    Q_OBJECT
public:
    // The window of path; commandLine is the rest of the process's command line (FROM and the
    // words of received texts). A path that is not an existing file shows the window empty.
    explicit TApp_MediaProperty(const QString &path, const QString &commandLine = QString(), QWidget *parent = nullptr);
    ~TApp_MediaProperty() override;

    // --- seams (tests put fakes in; the defaults are the real ones) ---
    // Starts a write and calls done later on this thread (tagwrite::WriteTagsInBackground).
    using TWriter = std::function<void(const QString &path, const QList<tagwrite::TagFieldEdit> &edits,
                                       QObject *receiver, std::function<void(const tagwrite::TagWriteResult &)> done)>;
    TWriter Writer;
    std::function<platform::Writability(const QString &path)> WritabilityTest;
    // Reads the details; runs on a worker thread.
    std::function<engine::TMyMediaDetails(const QString &path)> DetailsReader;

    // --- state ---
    QString FilePath;
    int FromId = 0;
    bool Writing = false;
    bool Closing = false;
    bool CloseAfterWrite = false;

    // Opens a file (the steps of a load; a missing file shows the error).
    void OpenFile(const QString &path);
    // A text received on the panel (or the process's own command line).
    void MyMessagePanel1TextChange(TMyMessagePanel *sender, const QString &text);
    // A command by name (nullptr when none); Execute runs it as program code does.
    QAction *Command(QStringView name) const;
    void Execute(QStringView name);
    // The tick of the reservation (tests call it).
    void Timer_WriteOrderTimer();
    // The edit of field i of PropertyFields() (a QLineEdit or a QPlainTextEdit).
    QWidget *FieldEdit(int i) const { return m_edits.value(i); }
    QString FieldText(int i) const;
    void SetFieldText(int i, const QString &text, bool modified);
    bool AnyFieldModified() const;
    // Fills a window-list menu (the window popup and the window menu run it when they open).
    void RebuildWindowList(QMenu *menu);
    // Searches the focused field's selection (or whole text) on site index, then tells the others.
    void SearchSiteClick(int index);
    // The panel handle of this window.
    platform::PanelHandle PanelHandle() const;

    // Components (objectName = member name).
    QWidget *pnlHeader = nullptr;
    QLabel *lblFilePath = nullptr;
    QLabel *lblFileName = nullptr;
    QLabel *lblFileInfo = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *tabTagEdit = nullptr;
    QWidget *tabTagDetail = nullptr;
    QWidget *tabError = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QTreeWidget *celDetail = nullptr;
    QTreeWidget *celError = nullptr;
    QWidget *pnlBottom = nullptr;
    QLabel *lblMessage = nullptr;
    QProgressBar *patProgress = nullptr;
    QPushButton *btnTagWrite = nullptr;
    QCheckBox *chkWriteOrder = nullptr;
    QMenu *mnuFile = nullptr;
    QMenu *mnuEditMain = nullptr;
    QMenu *mnuOption = nullptr;
    QMenu *mnuWindowMain = nullptr;
    QMenu *mnuHelp = nullptr;
    QMenu *mnuEdit = nullptr;     // the fields' popup
    QMenu *mnuWindow = nullptr;   // the window list popup
    QMenu *mnuPopup = nullptr;    // write, cancel, reservation, close all, close
    QMenu *mnuDetail = nullptr;   // the detail grid's popup
    TMyMessagePanel *MyMessagePanel1 = nullptr;
    QTimer *Timer_WriteOrder = nullptr;
    QTimer *Timer_ClearMessage = nullptr;
    std::unique_ptr<TMySaveFileDialog> dlgRename;
    std::unique_ptr<TMyOpenFileDialog> dlgOpen;

    // The error grid's header cell.
    QString ErrorHeader() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Runs a file dialog (tests answer in place of the user).
    virtual bool RunFileDialog(TMyOpenFileDialog &dialog);
    // Opens the search address on the site (tests record it).
    virtual void SearchOnSite(const QString &text, int index);

private:
    // mediaproperty.cpp
    void CreateControls();
    QWidget *CreateFieldPanels();
    void CreateBottom();
    bool HandleFieldKey(QWidget *edit, int key);
    bool HandleWheel(QWheelEvent *event);
    // mediaproperty_commands.cpp
    void CreateCommands();
    void CreateMenus();
    void UpdateEditCommands();
    QWidget *FocusedField() const;
    void EditCommand(QStringView name);
    void CopyDetail(int column);
    void CloseAll();
    void ShowVersion();
    void PopupAt(QMenu *menu, const QPoint &global);
    // mediaproperty_open.cpp
    void SetFilePath(const QString &path);
    void ClearFields();
    void LoadDetails();
    void OnDetails(int generation, const engine::TMyMediaDetails &details);
    void RenameFile();
    void OpenDialog();
    // mediaproperty_testwords.cpp: true when the option is a test word and was taken
    bool TestWord(const TMyParamOption &option);
    // mediaproperty_write.cpp
    enum class CancelKind { Command, Error, Completed };
    void BeginWrite();
    void TryWrite();
    void StartWorkerWrite();
    void OnWritten(int generation, const tagwrite::TagWriteResult &result);
    void Reserve();
    void Cancel(CancelKind kind);
    void WriteOrderToggled();
    void BindButton(QStringView command);
    void ShowError(const QString &text);
    void SetErrorHeader(const QString &text);
    void SetMessage(const QString &text);
    void SetProgress(bool on);
    void Notify(QStringView word);
    QList<tagwrite::TagFieldEdit> Edits() const;

    QHash<QString, QAction *> m_commands;  // lower-case name -> command
    QHash<QString, std::function<void()>> m_handlers;
    QList<QWidget *> m_edits;    // by PropertyFields() index
    QList<QWidget *> m_panels;
    QString m_boundCommand;      // the bottom button's command
    int m_detailsGeneration = 0;
    int m_writeGeneration = 0;
    bool m_writeInFlight = false;  // the writer has the edits
    bool m_startSent = false;      // ONSTARTWRITE went out and no end or cancel yet
    bool m_reserved = false;
    bool m_settingOrder = false;   // the program sets the reservation check
    QString m_errorHeader;
};
