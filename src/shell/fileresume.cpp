#include "shell/fileresume.h"

#include "custom/actionbuilder.h"
#include "engine/dsplayer.h"
#include "engine/playersignals.h"
#include "shell/commandwords.h"
#include "shell/mediaplayer.h"
#include "shell/transport.h"
#include "tags/resumepoints.h"

#include <QAction>
#include <QTimer>

namespace {

constexpr char16_t kOption[] = u"actOpt_ResumeEachFile";
constexpr int kLookIntervalMs = 1000;

} // namespace

bool KeepsResumePoint(double duration, double position)
{
    return duration >= kResumeMinimumLength && position > kResumeEndMargin && position < duration - kResumeEndMargin;
}

TMyFileResume::TMyFileResume(TApp_MEDIAPlayer *window)
    : QObject(window)
    , m_window(window)
    , m_look(new QTimer(this))
{
    // A check command whose state is read where it matters.
    window->Commands->Attach(kOption, [](QObject *) {});
    m_look->setInterval(kLookIntervalMs);
    connect(m_look, &QTimer::timeout, this, &TMyFileResume::Look);
    m_look->start();
    const TMyPlayerSignals *events = TMyPlayerSignals::Of(window->plyMedia());
    connect(events, &TMyPlayerSignals::mediaOpened, this, &TMyFileResume::Opened);
    connect(events, &TMyPlayerSignals::mediaStarted, this, &TMyFileResume::Started);
    connect(events, &TMyPlayerSignals::mediaEnded, this, &TMyFileResume::Ended);
    // The window goes with its media: where the file stands is kept before that.
    connect(window, &TApp_MEDIAPlayer::closed, this, [this] {
        Look();
        Leave();
    });
}

// The window's commands may be gone by now: leaving is done when the window closes.
TMyFileResume::~TMyFileResume() = default;

bool TMyFileResume::Enabled() const { return m_window->IsChecked(kOption); }

void TMyFileResume::Opened()
{
    Leave();  // the file before, whose last look stands
    const TMyDSPlayer *player = m_window->plyMedia();
    m_file = player->FileName();
    m_duration = player->Duration();
    m_position = 0;
    m_rate = player->Rate();
    m_applyOnStart = false;
    if (!Enabled())
        return;
    // A resume point of the window's own, or a start position inside the file, decides.
    const TMyTransport *t = m_window->Transport;
    if (t->SavedIndex >= 0 || (t->StartPosition > 0 && t->StartPosition <= m_duration))
        return;
    TMyResumePoint point;
    if (!LookupResumePoint(m_file, point) || !KeepsResumePoint(m_duration, point.Position))
        return;  // none, or the file is no longer what it was
    // The opening itself goes on to start from the beginning (a list opened plays its first
    // file from there): the point is taken when playing starts.
    m_applyOnStart = true;
    m_startPosition = point.Position;
    m_startRate = point.Rate;
}

void TMyFileResume::Started()
{
    if (!m_applyOnStart || m_window->plyMedia()->FileName() != m_file)
        return;
    m_applyOnStart = false;
    if (QAction *rate = m_window->Command(RateCommandName(NearestRateIndex(m_startRate))); rate && !rate->isChecked())
        rate->trigger();  // as if chosen from the rate menu
    m_window->Transport->SeekTo(m_startPosition);
    m_position = m_startPosition;
}

void TMyFileResume::Ended()
{
    // Played to its end: nothing to come back to.
    if (Enabled() && !m_file.isEmpty())
        ForgetResumePoint(m_file);
    m_position = 0;
}

void TMyFileResume::Look()
{
    const TMyDSPlayer *player = m_window->plyMedia();
    if (m_file.isEmpty() || !player->IsOpen() || player->FileName() != m_file)
        return;
    m_position = player->Position();
    m_rate = player->Rate();
    if (player->Duration() > 0)
        m_duration = player->Duration();
}

void TMyFileResume::Leave()
{
    const QString file = m_file;
    m_file.clear();
    if (file.isEmpty() || !Enabled() || m_applyOnStart)
        return;  // a point not taken yet stays as it was
    if (KeepsResumePoint(m_duration, m_position))
        StoreResumePoint(file, {m_position, m_rate});
    else
        ForgetResumePoint(file);
}
