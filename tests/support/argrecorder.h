#pragma once
// A program that records the arguments it is started with: each argument, ended by a zero byte,
// goes to "<program>.out" (written under another name and renamed, so it is whole when seen).

#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Makes the program in the folder (made when missing) under the name; its path.
inline QString MakeArgRecorder(const QString &folder, const QString &name)
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return path;
    f.write("#!/bin/sh\nout=\"$0.out\"\n: > \"$out.tmp\"\n"
            "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.tmp\"; done\nmv \"$out.tmp\" \"$out\"\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// The arguments of the recorder's next run (waiting for it), and the record removed; one
// "<nothing recorded>" when it did not run.
inline QStringList RecordedArgs(const QString &recorder)
{
    const QString out = recorder + QStringLiteral(".out");
    if (!WaitUntil([&] { return QFile::exists(out); }, kLoadedWaitMs))
        return {QStringLiteral("<nothing recorded>")};
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    QStringList args;
    for (const QByteArray &a : f.readAll().split('\0'))
        args << QString::fromUtf8(a);
    args.removeLast();  // after the last zero
    f.remove();
    return args;
}
