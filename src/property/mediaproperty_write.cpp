// The property window's write: the start notice, the writability test, the reservation and its
// retries, the writer's result, and the cancel that ends every write that did not complete.
//
// Once the start notice has gone out, the players of this file have let it go; every way out of
// the write from then on tells them with the end notice (written) or the cancel notice (not
// written), so that none stays closed.
#include "property/mediaproperty.h"

#include "custom/commandcatalogue.h"
#include "platform/appstate.h"
#include "property/propertyfields.h"
#include "widgets/appinfo.h"
#include "widgets/mymessagepanel.h"
#include "widgets/paneltexts.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

void TApp_MediaProperty::SetMessage(const QString &text)
{
    Timer_ClearMessage->stop();
    lblMessage->setText(text);
}

void TApp_MediaProperty::SetProgress(bool on)
{
    // A busy bar while on; empty when stopped.
    patProgress->setRange(0, on ? 0 : 1);
    patProgress->setValue(0);
}

QString TApp_MediaProperty::ErrorHeader() const { return m_errorHeader; }

void TApp_MediaProperty::SetErrorHeader(const QString &text)
{
    m_errorHeader = text;
    celError->setHeaderLabels({QString(text).replace(u'\r', u' '), QString()});
    celError->resizeColumnToContents(0);
    PageControl1->setTabVisible(PageControl1->indexOf(tabError), text != QStringLiteral("エラーはありません"));
}

void TApp_MediaProperty::ShowError(const QString &text)
{
    SetProgress(false);
    SetErrorHeader(text);
    PageControl1->setCurrentWidget(tabError);
    if (!Closing)
        show();
    MsgBox(text, QStringLiteral("エラー"), MB_OK | MB_ICONERROR);
    SetMessage(QString());
}

void TApp_MediaProperty::BindButton(QStringView command)
{
    m_boundCommand = command.toString();
    if (QAction *a = Command(command)) {
        btnTagWrite->setText(RemoveAcceleratorMarker(a->text()));
        btnTagWrite->setToolTip(a->toolTip());
        btnTagWrite->setEnabled(a->isEnabled());
        disconnect(a, &QAction::changed, btnTagWrite, nullptr);
        connect(a, &QAction::changed, btnTagWrite, [this, a] {
            if (m_boundCommand.compare(a->objectName(), Qt::CaseInsensitive) == 0)
                btnTagWrite->setEnabled(a->isEnabled());
        });
    }
}

void TApp_MediaProperty::Notify(QStringView word)
{
    BroadcastPanelTextExcept(PropertyWriteNotice(word.toString(), FilePath), {platform::PanelHandle(PanelHandle())});
}

QList<tagwrite::TagFieldEdit> TApp_MediaProperty::Edits() const
{
    QList<tagwrite::TagFieldEdit> edits;
    for (int i : PropertyWriteOrder()) {
        const QString attribute = PropertyFields()[size_t(i)].Attribute.toString();
        QString value = FieldText(i);
        if (attribute == u"WM/TrackNumber")
            value = tagwrite::TrackText(value);
        edits.append({attribute, value});
    }
    return edits;
}

void TApp_MediaProperty::BeginWrite()
{
    if (FilePath.isEmpty())
        return;
    Writing = true;
    m_reserved = false;
    PageControl1->setEnabled(false);
    Command(u"actFile_TagWrite")->setEnabled(false);
    Command(u"actFile_TagCancel")->setEnabled(true);
    BindButton(u"actFile_TagCancel");
    SetMessage(QStringLiteral("書き込みを開始します"));
    SetProgress(true);
    ++m_detailsGeneration;  // a details read under way no longer shows
    // Every player of this file lets it go before the handler returns, so the test below sees
    // the file as the players have left it.
    Notify(u"PROPERTY_ONSTARTWRITE");
    m_startSent = true;
    TryWrite();
}

void TApp_MediaProperty::TryWrite()
{
    using platform::Writability;
    const Writability state = WritabilityTest ? WritabilityTest(FilePath) : Writability::Writable;
    switch (state) {
    case Writability::Writable:
        StartWorkerWrite();
        return;
    case Writability::Missing:
        Timer_WriteOrder->stop();
        ShowError(FilePath + QStringLiteral("\rファイルが存在しません"));
        Cancel(CancelKind::Error);
        return;
    case Writability::ReadOnly:
        ShowError(FilePath + QStringLiteral("\rファイルは読み取り専用です"));
        break;
    case Writability::Busy:
        break;
    }
    if (Command(u"actOpt_WriteOrder")->isChecked()) {
        Reserve();
        return;
    }
    if (state == Writability::ReadOnly || Closing) {
        Cancel(CancelKind::Error);
        return;
    }
    const int answer = MsgBoxQuestion(QStringLiteral("メディアに書き込みできません\r"
                                                     "現在開いているメディアを閉じた後でないとタグ情報を書き込めません。\r"
                                                     "書き込みの予約を入れますか？"));
    SetMessage(QString());
    if (answer == IDYES) {
        SetErrorHeader(QStringLiteral("書き込みの予約を入れました"));
        Reserve();
    } else {
        SetErrorHeader(QStringLiteral("メディアに書き込みできない状態でした"));
        Cancel(CancelKind::Error);
    }
    SetMessage(QString());
}

void TApp_MediaProperty::StartWorkerWrite()
{
    SetMessage(QStringLiteral("書き込んでいます"));
    celError->clear();
    SetErrorHeader(QStringLiteral("エラーはありません"));
    // The writer cannot be stopped half-way: its write ends whole or not at all, and the user
    // hears which. Until then there is nothing to cancel (closing the window still lets the
    // players go on at once).
    Command(u"actFile_TagCancel")->setEnabled(false);
    m_writeInFlight = true;
    const int generation = ++m_writeGeneration;
    Writer(FilePath, Edits(), this,
           [this, generation](const tagwrite::TagWriteResult &result) { OnWritten(generation, result); });
}

void TApp_MediaProperty::OnWritten(int generation, const tagwrite::TagWriteResult &result)
{
    if (generation != m_writeGeneration || !m_writeInFlight)
        return;
    m_writeInFlight = false;
    if (!result.ok()) {
        ShowError(tagwrite::TagWriteMessage(result, FilePath));
        Cancel(CancelKind::Error);
        return;
    }
    for (const QString &attribute : result.failedAttributes)
        new QTreeWidgetItem(celError, {attribute, QString()});
    if (!result.failedAttributes.isEmpty()) {
        SetErrorHeader(QStringLiteral("以下のタグに書き込めませんでした"));
        celError->resizeColumnToContents(0);
        QApplication::beep();
        PageControl1->setCurrentWidget(tabError);
    }
    SetMessage(QString());
    Cancel(CancelKind::Completed);
    Notify(u"PROPERTY_ONENDWRITE");
    if (result.failedAttributes.isEmpty()) {
        SetMessage(QStringLiteral("書き込みを完了しました"));
        Timer_ClearMessage->start();
    } else {
        MsgBox(FilePath + QStringLiteral("\r書き込みを終了しましたがいくつか書き込めないタグがありました"),
               QStringLiteral("確認"));
    }
    for (int i = 0; i < m_edits.size(); ++i) {
        if (auto *line = qobject_cast<QLineEdit *>(m_edits[i]))
            line->setModified(false);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(m_edits[i]))
            memo->document()->setModified(false);
    }
    // The details shown are those of the file before the write.
    if (PageControl1->currentWidget() == tabTagDetail)
        LoadDetails();
    if (CloseAfterWrite)
        close();
    else
        PageControl1->setEnabled(true);
}

void TApp_MediaProperty::Reserve()
{
    m_reserved = true;
    Command(u"actFile_TagWrite")->setEnabled(false);
    Command(u"actFile_TagCancel")->setEnabled(true);
    m_settingOrder = true;
    Command(u"actOpt_WriteOrder")->setChecked(true);
    m_settingOrder = false;
    SetMessage(QStringLiteral("更新予約を入れました"));
    Timer_WriteOrder->start();
    SetProgress(true);
    Notify(u"PROPERTY_ONWAITWRITE");
}

void TApp_MediaProperty::Timer_WriteOrderTimer()
{
    if (Closing || platform::IsTerminating() || !m_reserved)
        return;
    if (WritabilityTest && WritabilityTest(FilePath) != platform::Writability::Writable)
        return;
    Timer_WriteOrder->stop();
    BeginWrite();
}

void TApp_MediaProperty::WriteOrderToggled()
{
    if (m_settingOrder || Command(u"actOpt_WriteOrder")->isChecked())
        return;
    // Unchecked: a reservation waiting now ends as a cancel (the players get the file back).
    Timer_WriteOrder->stop();
    if (m_reserved) {
        Cancel(CancelKind::Command);
        return;
    }
    PageControl1->setEnabled(!Writing);
    Command(u"actFile_TagWrite")->setEnabled(!FilePath.isEmpty() && !Writing);
    SetMessage(QString());
}

void TApp_MediaProperty::Cancel(CancelKind kind)
{
    // A write the writer already has ends whole or not at all; its result is not waited for.
    if (m_writeInFlight && kind != CancelKind::Completed) {
        m_writeInFlight = false;
        ++m_writeGeneration;
    }
    Timer_WriteOrder->stop();
    SetProgress(false);
    m_reserved = false;
    Command(u"actFile_TagCancel")->setEnabled(false);
    Command(u"actFile_TagWrite")->setEnabled(!FilePath.isEmpty());
    BindButton(u"actFile_TagWrite");
    PageControl1->setEnabled(true);
    Writing = false;
    if (kind != CancelKind::Error)
        SetMessage(QString());
    if (kind != CancelKind::Completed) {
        CloseAfterWrite = false;
        if (m_startSent)
            Notify(u"PROPERTY_ONCANCELWRITE");
    }
    m_startSent = false;
}
