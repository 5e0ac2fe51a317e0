// The property window: opening a file, the details page, renaming and the received texts.
#include "property/mediaproperty.h"

#include "lists/fileutils.h"
#include "lists/myparam.h"
#include "lists/showntext.h"
#include "property/propertyfields.h"
#include "property/propertytexts.h"
#include "property/propertywords.h"
#include "shellint/fileoperations.h"
#include "shellint/myfiledialogs.h"
#include "shellint/mysearchlist.h"
#include "tags/mytag.h"
#include "widgets/appinfo.h"
#include "widgets/mymessagepanel.h"
#include "widgets/paneltexts.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <thread>

namespace {

// Pairs of description|pattern separated by '|': audio, video and all files. The open dialog uses
// the same filter.
const QString kRenameFilter = QStringLiteral(
    "オーディオ (*.mid;*.mp3;*.wav;*.wma)|*.mid;*.mp3;*.wav;*.wma|"
    "ビデオ (*.avi;*.divx;*.fll;*.flv;*.mov;*.mp4;*.mpeg;*.mpg;*.wmv)|"
    "*.avi;*.divx;*.fll;*.flv;*.mov;*.mp4;*.mpeg;*.mpg;*.wmv|すべて (*.*)|*.*");

QString LoadingText() { return QStringLiteral("読み込んでいます"); }
QString LoadedText() { return QStringLiteral("読み込みが完了しました"); }

} // namespace

// Stores the path and shows it: folder in one label, name in another and as the window title, full
// path as a tooltip; all text goes through ShownText.
void TApp_MediaProperty::SetFilePath(const QString &path)
{
    FilePath = path;
    const QString name = ExtractFileName(path);
    lblFilePath->setText(ShownText(ExtractFilePath(path)));
    lblFileName->setText(ShownText(name));
    lblFilePath->setToolTip(ShownText(path));
    setWindowTitle(ShownText(name));
    // The message panel may not exist yet, so it is told the shown file only when present.
    if (MyMessagePanel1)
        MyMessagePanel1->SetShownFile(path);
}

void TApp_MediaProperty::ClearFields()
{
    for (int i = 0; i < m_edits.size(); ++i)
        SetFieldText(i, QString(), false);
}

// Loads path into the window: fields from its tag, size and length into the info label, and focus
// onto the first field. The details page is emptied and only refilled by LoadDetails.
void TApp_MediaProperty::OpenFile(const QString &path)
{
    SetProgress(true);
    celError->clear();
    // During a write the error header and the write command are left as the write set them.
    if (!Writing)
        SetErrorHeader(QStringLiteral("エラーはありません"));
    ClearFields();
    SetFilePath(path);
    lblFileInfo->clear();
    if (!Writing)
        Command(u"actFile_TagWrite")->setEnabled(false);
    SetMessage(LoadingText());
    celDetail->clear();
    // Raises the details generation, so a details read still under way for the previous file is
    // dropped when it answers.
    ++m_detailsGeneration;
    PageControl1->setCurrentWidget(tabTagEdit);
    // A missing file leaves the fields empty; ShowError stops the busy bar and switches to the
    // error page.
    if (!FileExists(path)) {
        PageControl1->setEnabled(true);
        ShowError(path + QStringLiteral("\rファイルが存在しません"));
        return;
    }
    if (!Writing)
        lblFileInfo->setText(FormatFileSize(path));
    const TMyTag2 tag(path);
    for (int i = 0; i < m_edits.size(); ++i)
        SetFieldText(i, PropertyFieldSource(tag, i), false);
    const QString sizeText = tag.SizeText();
    // Duration in seconds becomes whole milliseconds, e.g. 3.2 s gives 3200; when either length or
    // duration is not above zero the info text gets 0.
    const qint64 durationMs = tag.MediaLength > 0 && tag.MediaDuration > 0 ? qRound64(tag.MediaDuration * 1000) : 0;
    lblFileInfo->setText(PropertyInfoText(sizeText, durationMs, tag.VideoWidth, tag.VideoHeight));
    Command(u"actFile_TagWrite")->setEnabled(!Writing);
    PageControl1->setEnabled(true);
    if (!Closing)
        show();
    // Focus goes to the first field only if it exists, is enabled and its page is shown.
    if (PageControl1->currentWidget() == tabTagEdit && m_edits.value(0) && m_edits[0]->isEnabled())
        m_edits[0]->setFocus(Qt::OtherFocusReason);
    SetMessage(LoadedText());
    // SetMessage stopped the clear timer; starting it again lets the "loaded" text clear itself
    // later.
    Timer_ClearMessage->start();
    SetProgress(false);
}

// Reads the file's details on a worker thread and hands them to OnDetails on the main thread;
// without a path or while closing it does nothing.
void TApp_MediaProperty::LoadDetails()
{
    if (FilePath.isEmpty() || Closing)
        return;
    if (!FileExists(FilePath)) {
        ShowError(FilePath + QStringLiteral("\rファイルが存在しません"));
        return;
    }
    SetMessage(LoadingText());
    SetProgress(true);
    // This read's number; any later open, write or read raises it, and OnDetails then drops this
    // answer.
    const int generation = ++m_detailsGeneration;
    // The discoverer may take seconds: it runs on a thread of its own, and a window that has
    // gone by the time it answers (or a process that ends first) simply drops the answer.
    QPointer<TApp_MediaProperty> self(this);
    const QString path = FilePath;
    // The thread gets its own copies of the path and the reader, so later changes to FilePath or
    // DetailsReader do not reach it; without a reader it answers with default details.
    std::thread([self, path, generation, reader = DetailsReader] {
        const engine::TMyMediaDetails details = reader ? reader(path) : engine::TMyMediaDetails{};
        // The answer is queued to the application object, so OnDetails runs on the main thread; if
        // the application object is gone it is dropped.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self, generation, details] {
                    if (self)
                        self->OnDetails(generation, details);
                },
                Qt::QueuedConnection);
    }).detach();
}

// Drops an answer whose number is not the latest, e.g. read 5 after OpenFile raised it to 6, and
// any answer while closing.
void TApp_MediaProperty::OnDetails(int generation, const engine::TMyMediaDetails &details)
{
    if (generation != m_detailsGeneration || Closing)
        return;
    SetProgress(false);
    if (!details.ok) {
        ShowError(FilePath + QStringLiteral("\r未対応のファイルです"));
        return;
    }
    if (!Writing)
        lblFileInfo->setText(PropertyDetailsText(FormatFileSize(FilePath), details));
    celDetail->clear();
    for (const engine::TMyMediaAttribute &attribute : details.attributes)
        new QTreeWidgetItem(celDetail, {ShownText(attribute.name), ShownText(attribute.value)});
    // With no attributes a single empty row is shown, so the list is not left blank.
    if (details.attributes.isEmpty())
        new QTreeWidgetItem(celDetail, {QString(), QString()});
    celDetail->resizeColumnToContents(0);
    SetMessage(LoadedText());
    Timer_ClearMessage->start();
}

// Makes this window the dialog's owner before running it; returns the dialog's result.
bool TApp_MediaProperty::RunFileDialog(TMyOpenFileDialog &dialog)
{
    dialog.Owner = this;
    return dialog.Execute();
}

// Not available during a write. The dialog is made once and reused, starting in the folder of the
// shown file.
void TApp_MediaProperty::OpenDialog()
{
    if (Writing)
        return;
    if (!dlgOpen) {
        dlgOpen = std::make_unique<TMyOpenFileDialog>(this);
        dlgOpen->Filter = kRenameFilter;
        dlgOpen->Options = ofHideReadOnly | ofFileMustExist | ofEnableSizing;
    }
    if (!FilePath.isEmpty())
        dlgOpen->InitialDir = ExtractFilePath(FilePath);
    // A cancelled dialog or an empty name opens nothing; otherwise the chosen name is made
    // absolute first.
    if (RunFileDialog(*dlgOpen) && !dlgOpen->FileName.isEmpty())
        OpenFile(QFileInfo(dlgOpen->FileName).absoluteFilePath());
}

void TApp_MediaProperty::RenameFile()
{
    if (FilePath.isEmpty() || Writing)
        return;
    if (!dlgRename) {
        dlgRename = std::make_unique<TMySaveFileDialog>(this);
        dlgRename->Title = QStringLiteral("名前の変更");
        dlgRename->Filter = kRenameFilter;
        dlgRename->Options = ofHideReadOnly | ofNoChangeDir | ofPathMustExist | ofEnableSizing;
        dlgRename->OptionsEx = ofExNoPlacesBar;
    }
    // Caption is the dialog title followed by " - Varnel".
    const QString caption = QStringLiteral("%1 - %2").arg(dlgRename->Title, QStringLiteral("Varnel"));
    const QString old = FilePath;
    // An empty result means nothing was renamed, and the window keeps the old path.
    const QString renamed = RenameFileAsked(old, *dlgRename, caption,
                                            [this](TMySaveFileDialog &dialog) { return RunFileDialog(dialog); });
    if (renamed.isEmpty())
        return;
    SetFilePath(renamed);
    // The other windows hear both the old and the new path of the renamed file.
    BroadcastPanelText(RenameNoticeText(old, renamed));
}

// Handles texts from other windows: only texts accepted for this window's FromId, and only their
// switch options, are acted on.
void TApp_MediaProperty::MyMessagePanel1TextChange(TMyMessagePanel *, const QString &text)
{
    if (Closing)
        return;
    const TMyParam param(text);
    if (!PropertyTextAccepted(param, FromId))
        return;
    for (const TMyParamOption &option : param.Options) {
        if (!option.IsSwitch)
            continue;
        if (option.NameIs(u"CLOSE")) {
            // A write under way then closes the window when it completes; the close itself is
            // posted to the event loop so that the sender gets its answer first.
            CloseAfterWrite = true;
            // After the sender has its answer: closing may ask a question.
            QTimer::singleShot(0, this, [this] { close(); });
        } else if (!TestWord(option)) {
            // Test words are tried first and are recognised only while the test log variable is
            // set; any other switch goes to the search list.
            HandleSearchListWord(option, SearchList());
        }
    }
}
