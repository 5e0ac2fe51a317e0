// The player window's transport: play, pause, skips, frame steps, rates, repeat and A-B points,
// mute, volume and balance, the seek bar, the time display and the information panel's file
// line, deleting the current entry and its property window.
#include "shell/mediaplayer.h"

#include "custom/actionbuilder.h"
#include "custom/commandcatalogue.h"
#include "engine/dsplayer.h"
#include "engine/timetexts.h"
#include "lists/fileutils.h"
#include "platform/process.h"
#include "platform/uihooks.h"
#include "shell/commandwords.h"
#include "shell/infopanel.h"
#include "shell/playerbinding.h"
#include "shell/playerwindowtexts.h"
#include "shell/transport.h"
#include "tags/taglibrary.h"
#include "widgets/appinfo.h"
#include "widgets/busycount.h"
#include "widgets/heldmodifiers.h"
#include "widgets/mytrackbar.h"
#include "widgets/paneltexts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QStyleHints>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The time display's size for a text: fixed, so that the text changing many times a second does
// not lay out the window's panels again each time, as a label that may follow its text does.
QSize TimeDisplaySize(const QLabel &label, const QString &widest)
{
    const QMargins margins = label.contentsMargins();
    const int extra = 2 * label.margin();
    const QFontMetrics metrics = label.fontMetrics();
    return {metrics.horizontalAdvance(widest) + margins.left() + margins.right() + extra,
            metrics.height() + margins.top() + margins.bottom() + extra};
}

QString &PropertyProgramSetting()
{
    static QString program = ExePath();
    return program;
}

constexpr const char16_t *kRepeatCommands[] = {u"actPlay_RepeatAll", u"actPlay_RepeatOne", u"actPlay_RepeatAB"};

void ReleaseMouseCapture()
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

// A command whose handler does not look at its sender.
void AttachRun(TMyActionBuilder &commands, QStringView name, std::function<void()> run)
{
    commands.Attach(name, [run = std::move(run)](QObject *) { run(); });
}

// Play and pause, the steps through the list, skips and frame steps: the playback component and
// the transport, Shift making the step other than the plain one.
void AttachPlayingCommands(TApp_MEDIAPlayer &w)
{
    const auto on = [&w](QStringView name, std::function<void()> run) { AttachRun(*w.Commands, name, std::move(run)); };
    w.Commands->Attach(u"actPlay_PlayPause", [&w](QObject *) {
        TMyDSPlayer *p = w.plyMedia();
        if (ShiftHeld()) {
            p->Close();
            if (p->WallVideo)
                p->StopWallVideo();
            return;
        }
        switch (p->GetPlayState()) {
        case psRunning:
            p->Pause();
            break;
        case psPaused:
            p->Play();
            break;
        default:
            if (p->EntryCount() > 0)
                p->PlayIndex(p->NextIndex(0));
        }
    });
    on(u"actPlay_Replay", [&w] { w.plyMedia()->Replay(); });
    on(u"actPlay_Back", [&w] { w.plyMedia()->PlayBack(); });
    on(u"actPlay_Next", [&w] { w.plyMedia()->PlayNext(); });
    on(u"actPlay_SkipBack", [&w] { w.Transport->Skip(-1); });
    on(u"actPlay_SkipNext", [&w] { w.Transport->Skip(+1); });
    on(u"actPlay_FrameBack", [&w] { w.Transport->FrameStep(ShiftHeld() ? -5 : -1, false); });
    on(u"actPlay_FrameNext", [&w] { w.Transport->FrameStep(ShiftHeld() ? 5 : 1, false); });
    on(u"actPlay_FrameBack10", [&w] { w.Transport->FrameStep(ShiftHeld() ? -20 : -10, false); });
    on(u"actPlay_FrameNext10", [&w] { w.Transport->FrameStep(ShiftHeld() ? 20 : 10, false); });
    auto secondStep = [&w](double seconds) {
        TMyDSPlayer *p = w.plyMedia();
        if (!p->IsOpen())
            return;
        if (p->GetPlayState() == psRunning)
            p->Pause();
        p->SetPosition(std::clamp(p->Position() + seconds, 0.0, p->Duration()));
        w.Timer_SeekBarTimer(nullptr);
        w.Timer_TimeTimer();
    };
    on(u"actPlay_FrameBack1Sec", [secondStep] { secondStep(ShiftHeld() ? -0.5 : -1.0); });
    on(u"actPlay_FrameNext1Sec", [secondStep] { secondStep(ShiftHeld() ? 0.5 : 1.0); });
    on(u"actPlay_FrameCaptureBack", [&w] { w.Transport->FrameStep(ShiftHeld() ? -5 : -1, true); });
    on(u"actPlay_FrameCaptureNext", [&w] { w.Transport->FrameStep(ShiftHeld() ? 5 : 1, true); });
    on(u"actPlay_FrameCapturePause", [&w] { w.Transport->FrameStep(0, true); });
}

// A repeat mode chosen (the sender), or the checked one again (none): the player, the A-B
// commands and the holder's image follow it.
void RepeatExecute(TApp_MEDIAPlayer &w, QObject *sender)
{
    QAction *action = qobject_cast<QAction *>(sender);
    if (!action || !w.Commands->Definition(action) || w.Commands->Definition(action)->GroupIndex == 0) {
        action = nullptr;
        for (const char16_t *name : kRepeatCommands)
            if (w.IsChecked(name))
                action = w.Command(name);
        if (!action)
            action = w.Command(kRepeatCommands[0]);
    }
    action->setChecked(true);
    const int index = action->data().toInt();
    w.plyMedia()->RepeatMode = index == 0 ? rmAll : rmOne;
    if (QMenu *menu = w.MenuNamed(QStringLiteral("mnuPlay_Repeat")))
        menu->setProperty("Tag", index);
    const bool ab = w.IsChecked(u"actPlay_RepeatAB");
    w.Transport->SetABRepeat(ab);
    for (QStringView name : {u"actPlay_RepeatAB_Start", u"actPlay_RepeatAB_End", u"actPlay_RepeatAB_Reset"})
        w.Command(name)->setEnabled(ab);
    QAction *holder = w.Command(u"actPlay_Repeat");
    holder->setIcon(action->icon());
    if (const TMyCommandDef *def = w.Commands->Definition(action))
        holder->setProperty("ImageIndex", def->ImageIndex);
    ReleaseMouseCapture();
}

// The property window of the playing entry's file; with Shift the file opens in its program.
void FilePropertyExecute(TApp_MEDIAPlayer &w)
{
    TMyDSPlayer *p = w.plyMedia();
    if (p->ItemIndex < 0 || p->ItemIndex >= p->EntryCount())
        return;
    const QString path = p->Playlist()->Get(p->ItemIndex);
    if (ShiftHeld()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    const QString program = TApp_MEDIAPlayer::PropertyProgram();
    if (!program.isEmpty())
        platform::StartProgram(program, PropertyArguments(path));
}

// The left button let go on the seek bar: a dropped thumb seeks there; a click skips beside the
// thumb or seeks to the clicked second.
void SeekBarReleased(TApp_MEDIAPlayer &w, const QPoint &pos, bool wasThumbHold)
{
    if (wasThumbHold) {
        w.Transport->SeekTo(w.TrackBar_Seek->value());
        if (!w.Timer_Time->isActive())
            w.Timer_TimeTimer();
        return;
    }
    const SeekBarClick click = SeekBarClickAt(w.TrackBar_Seek->Metrics(), pos.x());
    switch (click.kind) {
    case SeekBarClick::SkipBack:
        w.Transport->Skip(-1);
        break;
    case SeekBarClick::SkipNext:
        w.Transport->Skip(+1);
        break;
    case SeekBarClick::Position:
        w.TrackBar_Seek->setValue(click.value);
        w.Transport->SeekTo(click.value);
        break;
    }
    // Paused, the display timers are off: the time shows the new place at once.
    if (!w.Timer_Time->isActive())
        w.Timer_TimeTimer();
}

} // namespace

void TApp_MEDIAPlayer::SetPropertyProgram(const QString &program) { PropertyProgramSetting() = program; }
QString TApp_MEDIAPlayer::PropertyProgram() { return PropertyProgramSetting(); }

void TApp_MEDIAPlayer::AttachTransportCommands()
{
    const auto on = [this](QStringView name, std::function<void()> run) { AttachRun(*Commands, name, std::move(run)); };
    AttachPlayingCommands(*this);
    connect(TrackBar_Seek, &TMyTrackBar::LeftReleased, this,
            [this](const QPoint &pos, bool wasThumbHold) { SeekBarReleased(*this, pos, wasThumbHold); });
    on(u"actPlay_Mute", [this] {
        plyMedia()->SetVolume(IsChecked(u"actPlay_Mute") ? 0 : barVolume->value());
    });
    on(u"actPlay_Volume", [this] { ShowOrHideBars(); });
    on(u"actPlay_Balance", [this] { ShowOrHideBars(); });
    // The rate commands in the rate menu's order (the index is each command's tag).
    for (int i = 0; i < RateCommandCount(); ++i)
        Commands->Attach(RateCommandName(i), [this](QObject *sender) { RateExecute(sender); });
    // The holders only open their menus.
    on(u"actPlay_Rate", [this] {
        if (QMenu *m = MenuNamed(QStringLiteral("mnuPlay_Rate")))
            m->popup(QCursor::pos());
    });
    on(u"actPlay_Repeat", [this] {
        if (QMenu *m = MenuNamed(QStringLiteral("mnuPlay_Repeat")))
            m->popup(QCursor::pos());
    });
    for (const char16_t *name : kRepeatCommands)
        Commands->Attach(name, [this](QObject *sender) { RepeatExecute(*this, sender); });
    on(u"actPlay_RepeatAB_Start", [this] { Transport->SetPointA(); });
    on(u"actPlay_RepeatAB_End", [this] { Transport->SetPointB(); });
    on(u"actPlay_RepeatAB_Reset", [this] { Transport->ResetPoints(); });
    on(u"actOpt_Random", [this] { plyMedia()->PlayMode = IsChecked(u"actOpt_Random") ? pmRandom : pmNormal; });
    on(u"actList_Del", [this] { ListDelExecute(); });
    on(u"Action_FileProperty", [this] { FilePropertyExecute(*this); });
    on(u"actDisp_TimeVerbose", [this] { TimeVerboseExecute(); });
    on(u"Action_List_LibDBTune", [this] {
        TMyBusyScope busy(Busy);
        OptimizeLibrary();
    });
    on(u"actOpt_AllowScreenSaver", [this] {
        if (IsChecked(u"actOpt_AllowScreenSaver"))
            SetScreenSaverInhibited(false);
    });
    on(u"actMenu_WindowList", [this] {
        if (QMenu *m = MenuNamed(QStringLiteral("mnuWindow")))
            m->popup(m_client->mapToGlobal(QPoint(0, 0)));
    });
    on(u"actMenu_Main", [this] {
        if (QMenu *m = MenuNamed(QStringLiteral("mnuPopup")))
            m->popup(m_client->mapToGlobal(QPoint(0, 0)));
    });
}

void TApp_MEDIAPlayer::ShowOrHideBars()
{
    barVolume->setVisible(IsChecked(u"actPlay_Volume"));
    barBalance->setVisible(IsChecked(u"actPlay_Balance"));
}

void TApp_MEDIAPlayer::RateExecute(QObject *sender)
{
    // A rate command chosen sets the index; no sender re-applies the current one.
    const auto *chosen = qobject_cast<QAction *>(sender);
    Transport->ApplyRate(chosen ? chosen->data().toInt() : -1);
    QAction *action = Command(RateCommandName(Transport->RateIndex));
    action->setChecked(true);  // the rate menus' items follow their command
    if (QMenu *menu = MenuNamed(QStringLiteral("mnuPlay_Rate")))
        menu->setProperty("Tag", Transport->RateIndex);
    QAction *holder = Command(u"actPlay_Rate");
    holder->setIcon(action->icon());
    if (const TMyCommandDef *def = Commands->Definition(action))
        holder->setProperty("ImageIndex", def->ImageIndex);
    ReleaseMouseCapture();
}

void TApp_MEDIAPlayer::Timer_SeekBarTimer(QObject *sender)
{
    if (Alive == 0)
        return;
    Timer_SeekBar->stop();
    Timer_Time->stop();
    TMyDSPlayer *p = plyMedia();
    if (p->EntryCount() == 0 || !p->IsOpen()) {
        lblTime->clear();
        return;
    }
    if (pnlInfo->isVisible()) {
        const QString text = PlayerFileInfoText(p->FileSizeText(), p->DurationText(), p->FileDateText(),
                                                p->HasVideo(), p->VideoWidth(), p->VideoHeight(), p->FrameRate(),
                                                p->HasVideo() ? p->QualityStats() : std::array<int, 6>{});
        pnlInfo->ShowFileInfo(text);
    }
    // A length that becomes known only while playing widens the bar.
    const int duration = int(std::max<long long>(0, p->DurationSeconds()));
    if (TrackBar_Seek->maximum() != duration)
        TrackBar_Seek->setMaximum(duration);
    if (!Transport->UpdateLock && !(QGuiApplication::mouseButtons() & Qt::LeftButton) && !TrackBar_Seek->Touched())
        TrackBar_Seek->setValue(int(p->PositionSeconds()));
    if (!IsChecked(u"actOpt_AllowScreenSaver"))
        SetScreenSaverInhibited(true);
    if (sender) {
        Timer_SeekBar->start();
        Timer_Time->start();
    }
}

void TApp_MEDIAPlayer::Timer_TimeTimer()
{
    TMyDSPlayer *p = plyMedia();
    if (p->EntryCount() == 0 || !p->IsOpen()) {
        lblTime->clear();
        Timer_Time->stop();
        return;
    }
    // One position query per tick (it goes through the whole pipeline), again only after a jump.
    double position = p->Position();
    if (Transport->CheckABJump(position))
        position = p->Position();
    const QString text = PlayerTimeText(IsChecked(u"actDisp_TimeVerbose"), position, p->Duration());
    if (lblTime->text() == text)
        return;
    // A longer text than the length's own (a length not known yet) widens the display.
    if (text.size() > lblTime->text().size()) {
        const QSize size = TimeDisplaySize(*lblTime, text);
        if (size.width() > lblTime->width())
            lblTime->setFixedSize(size);
    }
    lblTime->setText(text);
}

void TApp_MEDIAPlayer::TimeVerboseExecute()
{
    TMyDSPlayer *p = plyMedia();
    const bool verbose = IsChecked(u"actDisp_TimeVerbose");
    QString duration;
    if (p->IsOpen())
        duration = verbose ? FractionText(3, p->Duration()) : SecondsText(p->DurationSeconds());
    else
        duration = verbose ? QStringLiteral("00:00:00") : QStringLiteral("00:00");
    lblTime->setFixedSize(TimeDisplaySize(*lblTime, QStringLiteral("%1/%1 ").arg(duration)));
    Timer_SeekBarTimer(Command(u"actDisp_TimeVerbose"));
}

void TApp_MEDIAPlayer::ListDelExecute()
{
    TMyDSPlayer *p = plyMedia();
    const int index = p->ItemIndex;
    if (index < 0 || index >= p->EntryCount())
        return;
    TMyBusyScope busy(Busy);
    const QString path = p->Playlist()->Get(index);
    if (MsgBoxQuestion(QStringLiteral("%1\r%2\r\rリストから削除しますか").arg(ExtractFilePath(path), ExtractFileName(path))) !=
        IDYES)
        return;
    // A list handed over while the question waited (a second start) no longer holds the entry
    // the answer is about.
    if (!IsCurrentEntry(index, path))
        return;
    PlayerBinding->StopTagRefresh();
    p->Close();
    p->Playlist()->Delete(index);
    if (p->EntryCount() > 0)
        p->PlayIndex(p->NextIndex(0));
    PlayerBinding->StartTagRefresh();
}
