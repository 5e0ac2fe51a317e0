#pragma once
// Where files were left: per file, the position and the rate it played at, kept in a table of
// their own (RESUME_TABLE) in the tag library's database, for the files left last (the oldest go
// beyond kResumePointLimit). Without a library nothing is kept and nothing is found.
//
// Each call goes through the calling thread's connection of the library (taglibrary.h).

#include <QString>

struct TMyResumePoint {
    double Position = 0;  // seconds
    double Rate = 1.0;

    bool operator==(const TMyResumePoint &) const = default;
};

constexpr int kResumePointLimit = 1000;

// The point of exactly this file name; false when there is none or no library.
bool LookupResumePoint(const QString &fileName, TMyResumePoint &point);
// Keeps the point as the file's newest; the oldest points beyond the limit go.
bool StoreResumePoint(const QString &fileName, const TMyResumePoint &point);
// The file has no point any more.
void ForgetResumePoint(const QString &fileName);
// How many files have a point; -1 without a library.
int ResumePointCount();
