// The writability test of a tag write and the locks between our players and the writer.
#include "platform/filelock.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::Writability;

namespace {

TEST(FileLock, WritabilityTable)
{
    TestDir dir;
    const QString plain = dir.Write(u"plain.mp3"_s, "x");
    const QString readOnly = dir.Write(u"ro.mp3"_s, "x");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    const QString groupOnly = dir.Write(u"group.mp3"_s, "x");  // others may write, the owner may not
    ASSERT_EQ(::chmod(QFile::encodeName(groupOnly).constData(), 0466), 0);
    const QString fifo = dir.Path(u"fifo.mp3"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString held = dir.Write(u"held.mp3"_s, "x");
    platform::SharedFileLock player(held);
    ASSERT_TRUE(player.IsLocked());

    const std::pair<QString, Writability> cases[] = {
        {plain, Writability::Writable},
        {readOnly, Writability::ReadOnly},  // also for root: the bit decides, not access(2)
        {groupOnly, Writability::ReadOnly},
        {dir.Path(u"missing.mp3"_s), Writability::Missing},
        {dir.Root(), Writability::Missing},
        {fifo, Writability::Missing},       // never opened, so never waited on
        {held, Writability::Busy},
        {QString(), Writability::Missing},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(platform::TestWritability(path), expected) << path.toStdString();
}

TEST(FileLock, PlayersShareAndTheWriterExcludes)
{
    TestDir dir;
    const QString path = dir.Write(u"a.mp3"_s, "x");
    platform::SharedFileLock first(path), second(path);
    EXPECT_TRUE(first.IsLocked());
    EXPECT_TRUE(second.IsLocked());  // two players of one file
    platform::ExclusiveFileLock writer;
    EXPECT_FALSE(writer.TryLock(path));
    first.Unlock();
    EXPECT_FALSE(writer.TryLock(path));
    second = platform::SharedFileLock();  // a moved-over lock lets go of the old one
    EXPECT_TRUE(writer.TryLock(path));
    EXPECT_EQ(platform::TestWritability(path), Writability::Busy);
    platform::SharedFileLock late;
    EXPECT_FALSE(late.Lock(path));  // a player opening during the write gets no lock
    writer.Unlock();
    EXPECT_TRUE(late.Lock(path));
    EXPECT_FALSE(late.Lock(dir.Path(u"missing.mp3"_s)));
    EXPECT_FALSE(late.IsLocked());
}

} // namespace
