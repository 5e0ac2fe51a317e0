#pragma once
// TMyFileResume: "ファイルごとに再生位置を記憶(&L)" (user-interface thread). A long file left in the
// middle keeps where it was and the rate it played at (tags/resumepoints.h); opening it again
// starts there, unless another resume point (the resume list, a tag write or rename, a start
// word) decides where the file starts. A file played to its end loses its point.
//
// It follows the player's events and its own one-second look at the position; the window makes
// it before it installs its own event handlers, so it sees each opening before the window uses
// the other resume points up.

#include <QObject>
#include <QString>

class TApp_MEDIAPlayer;
class QTimer;

// Files shorter than this keep no point; nor does a file left this near either end.
constexpr double kResumeMinimumLength = 600;
constexpr double kResumeEndMargin = 60;

// Whether a file of duration seconds left at position keeps a point there (else it loses the
// one it had).
bool KeepsResumePoint(double duration, double position);

class TMyFileResume : public QObject {
    Q_OBJECT
public:
    explicit TMyFileResume(TApp_MEDIAPlayer *window);
    ~TMyFileResume() override;

    // The option is on (its command is checked).
    bool Enabled() const;

private:
    void Opened();
    void Started();
    void Ended();
    // Where the playing file is now, while it is open.
    void Look();
    // The file is left: its point is kept or forgotten.
    void Leave();

    TApp_MEDIAPlayer *m_window;
    QTimer *m_look;
    QString m_file;           // the file looked at ("" when none)
    double m_duration = 0, m_position = 0, m_rate = 1.0;
    bool m_applyOnStart = false;
    double m_startPosition = 0, m_startRate = 1.0;
};
