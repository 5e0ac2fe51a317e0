#pragma once
// Media files made at test time with gst-launch-1.0: the shared clips of known length, frame
// rate, size and sound (made once per test process into a temporary folder), and files a test
// makes for itself from a pipeline of its own.

#include "support/tempdir.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <random>

// Runs "gst-launch-1.0 -q <words>"; true when it ended by itself and without an error.
inline bool RunGstLaunch(const QStringList &words)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("gst-launch-1.0"), QStringList{QStringLiteral("-q")} + words);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class MediaFixtures {
public:
    static MediaFixtures &Get()
    {
        static MediaFixtures fixtures;
        return fixtures;
    }

    // The path of a fixture, made on first use; empty when it could not be made.
    QString Path(const QString &name)
    {
        if (m_made.contains(name))
            return m_made.value(name);
        QString path = Make(name);
        m_made.insert(name, path);
        return path;
    }

    // A pipeline written as on a command line (quotes group a word).
    static bool Launch(const QString &pipeline) { return RunGstLaunch(QProcess::splitCommand(pipeline)); }

    // True when gst-inspect-1.0 knows the element.
    static bool HasElement(const QString &name)
    {
        QProcess p;
        p.start(QStringLiteral("gst-inspect-1.0"), {QStringLiteral("--exists"), name});
        if (p.waitForFinished(30000))
            return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        p.kill();
        p.waitForFinished();
        return false;
    }

    QString Root() const { return m_dir.Root(); }

private:
    QString Make(const QString &name)
    {
        const QString out = m_dir.Path(name);
        const QString loc = QStringLiteral("location=\"%1\"").arg(out);
        // Three seconds of stereo sine at 44.1 kHz.
        const QString sine = QStringLiteral(
            "audiotestsrc num-buffers=130 samplesperbuffer=1024 freq=440 ! audio/x-raw,rate=44100,channels=2 ");
        QString pipeline;
        if (name == QLatin1String("v25.avi"))
            pipeline = QStringLiteral("videotestsrc num-buffers=75 ! video/x-raw,width=160,height=120,framerate=25/1 ! "
                                      "jpegenc ! avimux name=m ! filesink %1 %2 ! m.").arg(loc, sine);
        else if (name == QLatin1String("v2997.avi"))
            pipeline = QStringLiteral("videotestsrc num-buffers=90 ! video/x-raw,width=160,height=120,framerate=30000/1001 ! "
                                      "jpegenc ! avimux name=m ! filesink %1 %2 ! m.").arg(loc, sine);
        else if (name == QLatin1String("red.avi"))
            pipeline = QStringLiteral("videotestsrc num-buffers=250 pattern=red ! video/x-raw,width=160,height=120,framerate=25/1 ! "
                                      "jpegenc ! avimux ! filesink %1").arg(loc);
        else if (name == QLatin1String("red169.avi"))
            // 16:9 with square pixels, as a wide film is stored.
            pipeline = QStringLiteral("videotestsrc num-buffers=250 pattern=red ! "
                                      "video/x-raw,width=320,height=180,framerate=25/1,pixel-aspect-ratio=1/1 ! "
                                      "jpegenc ! avimux ! filesink %1").arg(loc);
        else if (name == QLatin1String("tone.wav"))
            pipeline = sine + QStringLiteral("! wavenc ! filesink %1").arg(loc);
        else if (name == QLatin1String("a.mp3"))
            pipeline = sine + QStringLiteral("! lamemp3enc ! filesink %1").arg(loc);
        else if (name == QLatin1String("cbr20.mp3"))
            // Twenty seconds at a constant bit rate, without a header that gives the length.
            pipeline = QStringLiteral("audiotestsrc num-buffers=862 samplesperbuffer=1024 freq=440 ! "
                                      "audio/x-raw,rate=44100,channels=2 ! "
                                      "lamemp3enc target=bitrate cbr=true bitrate=128 ! filesink %1").arg(loc);
        else if (name == QLatin1String("a.wma"))
            pipeline = sine + QStringLiteral("! avenc_wmav2 ! asfmux ! filesink %1").arg(loc);
        else if (name == QLatin1String("v.wmv"))
            pipeline = QStringLiteral("videotestsrc num-buffers=75 ! video/x-raw,width=160,height=120,framerate=25/1 ! "
                                      "avenc_wmv2 ! asfmux ! filesink %1").arg(loc);
        else if (name == QLatin1String("v2997.wmv"))
            // ASF keeps whole milliseconds and its demuxer reports 25/1 for this stream.
            pipeline = QStringLiteral("videotestsrc num-buffers=120 ! video/x-raw,width=160,height=120,framerate=30000/1001 ! "
                                      "avenc_wmv2 ! asfmux ! filesink %1").arg(loc);
        else if (name == QLatin1String("novideo.asf"))
            // A video stream no decoder takes, beside sound that plays.
            pipeline = QStringLiteral("videotestsrc num-buffers=75 ! video/x-raw,width=160,height=120,framerate=25/1 ! "
                                      "avenc_wmv2 ! capssetter caps=\"video/x-wmv,wmvversion=3,format=(string)ZZZZ\" ! "
                                      "asfmux name=m ! filesink %1 %2 ! avenc_wmav2 ! m.").arg(loc, sine);
        else if (name == QLatin1String("size.avi"))
            // One second at 160x120, then one at 320x240.
            pipeline = QStringLiteral("concat name=c ! videoconvert ! jpegenc ! avimux ! filesink %1 "
                                      "videotestsrc num-buffers=25 ! video/x-raw,width=160,height=120,framerate=25/1 ! c. "
                                      "videotestsrc num-buffers=25 pattern=ball ! video/x-raw,width=320,height=240,framerate=25/1 ! c.").arg(loc);
        else if (name == QLatin1String("cut.mp4")) {
            // An MP4 cut off before its index: the demuxer finds no stream and fails at once.
            const QString whole = m_dir.Path(QStringLiteral("whole.mp4"));
            if (!Launch(QStringLiteral("videotestsrc num-buffers=150 ! x264enc ! mp4mux ! filesink location=\"%1\"").arg(whole)))
                return QString();
            QFile in(whole);
            if (!in.open(QIODevice::ReadOnly))
                return QString();
            return m_dir.Write(name, in.read(in.size() * 2 / 5));
        } else if (name == QLatin1String("text.avi"))
            return m_dir.Write(name, "This is a text file, not a film.\r\nSecond line.\r\n");
        else if (name == QLatin1String("random.mp3") || name == QLatin1String("random.wmv")) {
            std::mt19937 gen(name.size());
            QByteArray bytes(64 * 1024, '\0');
            for (auto &b : bytes)
                b = char(gen() & 0xFF);
            return m_dir.Write(name, bytes);
        } else if (name == QLatin1String("foreign.grf")) {
            // The head of a structured-storage file, as the Windows build wrote its graphs.
            QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
            bytes += QByteArray(504, '\0');
            return m_dir.Write(name, bytes);
        }
        if (pipeline.isEmpty() || !Launch(pipeline))
            return QString();
        return out;
    }

    TestDir m_dir;
    QMap<QString, QString> m_made;
};

// Runs "gst-launch-1.0 -q <pipeline> ! filesink location=<path>"; true when the file was made.
// The pipeline is given as separate words, as on a command line.
inline bool MakeMediaFile(const QString &path, const QStringList &pipeline)
{
    return RunGstLaunch(pipeline + QStringList{QStringLiteral("!"), QStringLiteral("filesink"),
                                               QStringLiteral("location=") + path}) &&
           QFileInfo(path).size() > 0;
}

// True when gst-inspect-1.0 knows every element.
inline bool HaveElements(const QStringList &elements)
{
    for (const QString &e : elements)
        if (!MediaFixtures::HasElement(e))
            return false;
    return true;
}

inline QStringList Words(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
