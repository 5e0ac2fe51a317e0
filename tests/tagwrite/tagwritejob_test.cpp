// A background write reports its result on the receiver's thread, and reports nothing to a
// receiver that is gone.
#include "tagwrite/tagwritejob.h"

#include "support/mediafixtures.h"
#include "support/tempdir.h"
#include "support/waits.h"
#include "tags/mytagid3.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

TEST(TagWriteJob, TheResultComesBackOnTheReceiversThread)
{
    int argc = 1;
    char name[] = "tagwritejob_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TestDir dir;
    const QString path = dir.Path(u"a.mp3"_s);
    ASSERT_TRUE(QFile::copy(MediaFixtures::Get().Path(u"a.mp3"_s), path));

    QObject receiver;
    bool called = false;
    tagwrite::TagWriteResult got;
    QThread *thread = nullptr;
    tagwrite::WriteTagsInBackground(path, {{u"Title"_s, u"裏で"_s}}, &receiver,
                                    [&](const tagwrite::TagWriteResult &result) {
                                        called = true;
                                        got = result;
                                        thread = QThread::currentThread();
                                    });
    EXPECT_FALSE(called);  // never inside the call
    ASSERT_TRUE(WaitUntil([&] { return called; }, 20000));
    EXPECT_TRUE(got.ok());
    EXPECT_EQ(thread, app.thread());
    EXPECT_EQ(TMyTagID3(path).Texts().Title, u"裏で"_s);

    // A receiver gone before the end hears nothing; the write still completes.
    auto gone = std::make_unique<QObject>();
    bool heard = false;
    tagwrite::WriteTagsInBackground(path, {{u"Title"_s, u"後"_s}}, gone.get(),
                                    [&](const tagwrite::TagWriteResult &) { heard = true; });
    gone.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(heard);
    EXPECT_EQ(TMyTagID3(path).Texts().Title, u"後"_s);
}

} // namespace
