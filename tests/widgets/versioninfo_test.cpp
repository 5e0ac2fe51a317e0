// The version box: its title line, and its size as the address and the note come and go.
#include "lists/fileutils.h"
#include "support/testapp.h"
#include "widgets/versioninfo.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Box = THelp_VersionInfo;

// TearDown releases the shared box, so each test begins with a new VersionInfoWindow. Line is the
// height of the address label's size hint, the amount the footer loses when the address is empty.
class VersionInfoTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureTestApp(); }
    void TearDown() override { ReleaseVersionInfo(); }
    static int Line() { return VersionInfoWindow()->lblURL->sizeHint().height(); }
};

TEST_F(VersionInfoTest, TitleLine)
{
    const QString version = ExecutableVersion();
    // The line is the title, ":Ver " and the executable's version.
    EXPECT_EQ(VersionInfoWindow()->lblHelp_Ver->text(), ProductTitle() + QStringLiteral(":Ver ") + version);
    EXPECT_EQ(VersionInfoWindow()->windowTitle(), QStringLiteral("バージョン情報"));
    const struct {
        const char *title;
        const char *line;
    } cases[] = {{"Varnel", "Varnel:Ver "}, {"Varnel:", "Varnel:Ver "}, {"", "Ver "}};
    for (const auto &c : cases) {
        SetVersionTitle(QString::fromUtf8(c.title));
        EXPECT_EQ(VersionInfoWindow()->lblHelp_Ver->text(), QString::fromUtf8(c.line) + version) << c.title;
    }
    EXPECT_EQ(VersionInfoWindow(), VersionInfoWindow());  // one box at a time
}

TEST_F(VersionInfoTest, SizeFollowsTheAddressAndTheNote)
{
    // Expected sizes are functions called after each step, because the widened width depends on
    // the label's size hint once the long address is set.
    const int header = Box::kHeaderHeight;
    const int footer = Box::kFooterHeight;
    const QString longAddress = QStringLiteral("https://help.example.org/") + QString(120, QLatin1Char('x'));
    // Each step on the box as the previous one left it.
    const struct {
        const char *what;
        std::function<void()> step;
        std::function<int()> width;
        std::function<int()> height;
    } steps[] = {
        {"made: no note, the address line keeps its place", [] {}, [] { return Box::kDesignWidth; },
         [=] { return header + footer; }},
        {"a note: an 80-pixel note area", [] { SetVersionMemo(QStringLiteral("  メモ  ")); },
         [] { return Box::kDesignWidth; }, [=] { return header + footer + Box::kMemoHeight; }},
        {"no address: its line leaves the footer", [] { SetVersionAddress(QString()); },
         [] { return Box::kDesignWidth; }, [=] { return header + footer + Box::kMemoHeight - Line(); }},
        {"no address again: nothing changes", [] { SetVersionAddress(QString()); },
         [] { return Box::kDesignWidth; }, [=] { return header + footer + Box::kMemoHeight - Line(); }},
        {"a long address widens the box to show it whole and takes its line back",
         [=] { SetVersionAddress(longAddress); },
         [] { return VersionInfoWindow()->lblURL->sizeHint().width() + 2 * Box::kUrlLeft; },
         [=] { return header + footer + Box::kMemoHeight; }},
        {"no note: the note area goes", [] { SetVersionMemo(QStringLiteral(" ")); },
         [] { return VersionInfoWindow()->lblURL->sizeHint().width() + 2 * Box::kUrlLeft; },
         [=] { return header + footer; }},
        {"a short address keeps the width", [] { SetVersionAddress(QStringLiteral("http://a")); },
         [] { return -1; /* unchanged */ }, [=] { return header + footer; }},
    };
    // A width function returning -1 means the width must stay as the previous step left it. After
    // the long address this keeps the box wider than kDesignWidth, which the check after the loop
    // relies on.
    int lastWidth = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        const int width = s.width();
        EXPECT_EQ(VersionInfoWindow()->width(), width < 0 ? lastWidth : width);
        EXPECT_EQ(VersionInfoWindow()->height(), s.height());
        lastWidth = VersionInfoWindow()->width();
    }
    EXPECT_GT(lastWidth, Box::kDesignWidth);
    // The blank note " " counts as no note and leaves the edit empty.
    EXPECT_EQ(VersionInfoWindow()->edtMemo->toPlainText(), QString());
}

TEST_F(VersionInfoTest, ShowingFitsAgainAndOkClosesAndFreesTheBox)
{
    QStringList opened;
    // The callback receives the address when its label is clicked.
    VersionInfoWindow([&opened](const QString &address) { opened << address; });
    SetVersionAddress(QStringLiteral("https://help.example.org/"));
    SetVersionMemo(QString());
    const QSize before = VersionInfoWindow()->size();
    QPointer<Box> box = VersionInfoWindow();
    QSize shown, minimum;
    // The zero timer fires only once ShowVersionInfo runs an event loop. The lambda measures the
    // shown box, clicks the address and closes the box, all before ShowVersionInfo returns.
    QTimer::singleShot(0, [&] {
        shown = box->size();
        minimum = box->minimumSize();
        QTest::mouseClick(box->lblURL, Qt::LeftButton);
        box->btnClose->click();
    });
    ShowVersionInfo();
    EXPECT_EQ(shown, before);  // an empty note stays away; showing does not shrink again
    EXPECT_EQ(minimum, before);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://help.example.org/")});
    // Deferred deletions are processed here so the QPointer can see that closing freed the box.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());  // closing freed it
    // After the box is freed, the next request builds a new one.
    ReleaseVersionInfo();
    EXPECT_NE(VersionInfoWindow(), nullptr);  // a new one on the next request
}

} // namespace
