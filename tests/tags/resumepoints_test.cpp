// Where files were left, in the tag library's database.
#include "support/tempdir.h"
#include "tags/resumepoints.h"
#include "tags/taglibrary.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Gtest builds a new fixture for each test, so each test gets its own temporary folder and an
// empty library file there, closed again afterwards.
class ResumePointsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OpenLibraryFile(dir.Path(QStringLiteral("lib.sqlite3")))); }
    void TearDown() override { CloseLibrary(); }
    TestDir dir;
};

TEST_F(ResumePointsTest, KeptReplacedAndForgottenByExactName)
{
    TMyResumePoint point;
    EXPECT_FALSE(LookupResumePoint(QStringLiteral("/m/a.mkv"), point));
    ASSERT_TRUE(StoreResumePoint(QStringLiteral("/m/a.mkv"), {1234.5, 1.5}));
    ASSERT_TRUE(StoreResumePoint(QStringLiteral("/m/映画 'b'.mkv"), {700, 0.8}));
    ASSERT_TRUE(LookupResumePoint(QStringLiteral("/m/a.mkv"), point));
    EXPECT_EQ(point, (TMyResumePoint{1234.5, 1.5}));
    EXPECT_FALSE(LookupResumePoint(QStringLiteral("/m/A.mkv"), point));  // names are exact
    ASSERT_TRUE(StoreResumePoint(QStringLiteral("/m/a.mkv"), {99, 2.0}));
    ASSERT_TRUE(LookupResumePoint(QStringLiteral("/m/a.mkv"), point));
    EXPECT_EQ(point, (TMyResumePoint{99, 2.0}));
    EXPECT_EQ(ResumePointCount(), 2);
    ForgetResumePoint(QStringLiteral("/m/a.mkv"));
    EXPECT_FALSE(LookupResumePoint(QStringLiteral("/m/a.mkv"), point));
    ASSERT_TRUE(LookupResumePoint(QStringLiteral("/m/映画 'b'.mkv"), point));
    EXPECT_EQ(point, (TMyResumePoint{700, 0.8}));
    // What is not a point is not kept.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(StoreResumePoint(QStringLiteral("/m/c.mkv"), {nan, 1.0}));
    EXPECT_FALSE(StoreResumePoint(QString(), {10, 1.0}));
    EXPECT_EQ(ResumePointCount(), 1);
}

// The names run from 0 to kResumePointLimit - 1. Storing name(0) again makes it the newest, so
// adding name(kResumePointLimit) pushes out name(1), and the count stays at the limit.
TEST_F(ResumePointsTest, OnlyTheFilesLeftLastAreKept)
{
    const auto name = [](int i) { return QStringLiteral("/m/%1.mkv").arg(i); };
    for (int i = 0; i < kResumePointLimit; ++i)
        ASSERT_TRUE(StoreResumePoint(name(i), {double(i + 100), 1.0}));
    // Leaving the oldest again makes it the newest: the next oldest goes instead.
    ASSERT_TRUE(StoreResumePoint(name(0), {5000, 1.0}));
    ASSERT_TRUE(StoreResumePoint(name(kResumePointLimit), {600, 1.0}));
    EXPECT_EQ(ResumePointCount(), kResumePointLimit);
    TMyResumePoint point;
    EXPECT_TRUE(LookupResumePoint(name(0), point));
    EXPECT_FALSE(LookupResumePoint(name(1), point));
    EXPECT_TRUE(LookupResumePoint(name(2), point));
    EXPECT_TRUE(LookupResumePoint(name(kResumePointLimit), point));
}

// This test has no fixture, so no library is opened for it.
TEST(ResumePointsOffTest, WithoutALibraryNothingIsKeptOrFound)
{
    // Closes whatever library may still be open, so the calls below run with none.
    CloseLibrary();
    TMyResumePoint point;
    EXPECT_FALSE(StoreResumePoint(QStringLiteral("/m/a.mkv"), {1000, 1.0}));
    EXPECT_FALSE(LookupResumePoint(QStringLiteral("/m/a.mkv"), point));
    // A count of -1 tells "no library" apart from an empty one, which counts 0.
    EXPECT_EQ(ResumePointCount(), -1);
}

} // namespace
