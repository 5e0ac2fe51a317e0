#pragma once
// The helper processes' way of answering: one line of UTF-8 on standard output, flushed at once
// so the test reading it never waits for a buffer.

#include <QByteArray>
#include <QString>

#include <cstdio>

inline void Say(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
