// The property window offscreen with a fake writer and a fake writability test: what the user
// and the other panels see of a write, in order (started, refused, reserved and retried,
// completed), closing with changed fields, the texts a window takes, moving between fields with
// Up and Down, and the window list.

#include "lists/myparam.h"
#include "property/mediaproperty.h"
#include "property/propertyfields.h"
#include "property/propertywords.h"
#include "shellint/myfiledialogs.h"
#include "shellint/mysearchlist.h"
#include "widgets/appinfo.h"
#include "widgets/mymessagepanel.h"

#include "support/tempdir.h"
#include "support/testapp.h"
#include "support/waits.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QFileInfo>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// The overload sits in Qt's namespace so gtest's argument-dependent lookup finds it for QString
// values. It prints the text without quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out) { *out << text.toStdString(); }
QT_END_NAMESPACE

namespace {

using platform::Writability;
using tagwrite::TagWriteResult;
using tagwrite::TagWriteStatus;

// The window with its file dialog answered by the test.
class TestPropertyWindow : public TApp_MediaProperty {
public:
    using TApp_MediaProperty::TApp_MediaProperty;
    QString dialogAnswer;  // empty: the dialog is cancelled
    QStringList searches;  // "<site>:<text>"

protected:
    // Instead of opening a site, this records "index:text" and makes that site current, so a test
    // can check both the text searched and the site chosen.
    void SearchOnSite(const QString &text, int index) override
    {
        searches << QString::number(index) + QLatin1Char(':') + text;
        SearchList().SetCurrentIndex(index);
    }
    // Stands in for the rename dialog. An empty answer returns false, as a cancelled dialog would.
    // Otherwise the answer becomes the dialog's file name and the dialog counts as accepted.
    bool RunFileDialog(TMyOpenFileDialog &dialog) override
    {
        if (dialogAnswer.isEmpty())
            return false;
        dialog.FileName = dialogAnswer;
        return true;
    }
};

// The writer never writes. It keeps the edits and the completion callback, so each test decides
// when and how a write ends by calling Finish. Message boxes and the notices heard by another
// panel go into one log, so their order can be checked.
class PropertyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApp();
        // The runtime, home and config locations all go to temporary directories.
        env.SetPath("XDG_RUNTIME_DIR", runtime.Root());
        env.SetPath("TAVIO_HOME", home.Root());
        env.SetPath("XDG_CONFIG_HOME", home.Root());
        // Each box is logged as "box caption|text". A nonzero answer set by the test is returned;
        // zero lets the box's flags choose the default answer.
        SetMsgBoxAnswerer([this](const QString &text, const QString &caption, int flags) {
            Log(QStringLiteral("box ") + caption + QLatin1Char('|') + text);
            return answer ? answer : DefaultMsgBoxAnswer(flags);
        });
        // Another window's panel: it hears the notices, and notes what the window's message
        // label said at that moment.
        listener = std::make_unique<QWidget>();
        // This panel is named after the player window and plays the part of a player that hears
        // the property window's notices.
        panel = new TMyMessagePanel(listener.get(), QStringLiteral("TApp_MEDIAPlayer"));
        panel->OnTextChange = [this](TMyMessagePanel *, const QString &text) {
            heard << text;
            // Only texts that start with a switch are logged. The line also holds the window's
            // message label as it was when the notice came, so a test sees what the user was shown
            // at that moment.
            const TMyParam p(text);
            if (p.Count() > 0 && p.OptionAt(0).IsSwitch)
                Log(QStringLiteral("notice ") + p.OptionAt(0).Name + QLatin1Char(':') + p.OptionAt(0).Value +
                    QLatin1Char(' ') + Message());
        };
        // The name holds non-ASCII text and a space. The 4096 zero bytes only give the window an
        // existing file.
        file = files.Write(QStringLiteral("曲 a.mp3"), QByteArray(4096, '\0'));
    }
    void TearDown() override
    {
        window.reset();
        listener.reset();
        SetMsgBoxAnswerer({});
    }

    // Builds a new window on each call, because several tests open one per case. The fakes are
    // installed before show, and the log and heard lists are cleared afterwards, so whatever
    // opening produced is not counted.
    TestPropertyWindow &Open(const QString &commandLine = QString())
    {
        window = std::make_unique<TestPropertyWindow>(file, commandLine);
        // The writability answer is read when the window asks, so a test can change it between
        // attempts.
        window->WritabilityTest = [this](const QString &) { return writable; };
        // Logs the message label at the moment the writer is called, then keeps the edits and the
        // callback for Finish.
        window->Writer = [this](const QString &, const QList<tagwrite::TagFieldEdit> &e, QObject *,
                                std::function<void(const TagWriteResult &)> d) {
            Log(QStringLiteral("write ") + Message());
            edits = e;
            done = std::move(d);
        };
        window->show();
        log.clear();
        heard.clear();
        return *window;
    }
    QString Message() const { return window ? window->lblMessage->text() : QString(); }
    void Log(QString line) { log << line.replace(file, QStringLiteral("<file>")); }
    // ASSERT_TRUE fails when no write was started. The callback is moved out and done is cleared
    // before the call, so a write the window starts from inside the callback leaves its new
    // callback in done instead of having it wiped.
    void Finish(TagWriteStatus status, QStringList failed = {})
    {
        ASSERT_TRUE(done);
        TagWriteResult result;
        result.status = status;
        result.failedAttributes = failed;
        auto finish = std::move(done);
        done = nullptr;
        finish(result);
    }
    // Going by the tests, field 0 is the track, 1 the title, 2 the artist and 3 the album.
    void Type(int field, const QString &text) { window->SetFieldText(field, text, true); }
    QAction *Cmd(QStringView name) const { return window->Command(name); }

    TestDir runtime, home, files;
    ScopedEnvironment env;
    QString file;
    std::unique_ptr<QWidget> listener;
    TMyMessagePanel *panel = nullptr;
    std::unique_ptr<TestPropertyWindow> window;
    QStringList log;
    QStringList heard;  // every text the other panel got, as it came
    int answer = 0;
    Writability writable = Writability::Writable;
    QList<tagwrite::TagFieldEdit> edits;
    std::function<void(const TagWriteResult &)> done;
};

TEST_F(PropertyWindowTest, AGoodWriteInOrderWithTheFieldsInComponentOrder)
{
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("曲 a.mp3"));
    // A full-width digit with a total is typed, and edits[2] below carries only "3". The track
    // number written is the ASCII number before the slash.
    Type(0, QStringLiteral("３/12"));
    Type(1, QStringLiteral("新しい題"));
    window->Execute(u"actFile_TagWrite");
    EXPECT_TRUE(window->Writing);
    EXPECT_EQ(window->btnTagWrite->text(), QStringLiteral("キャンセル(C)"));
    EXPECT_FALSE(Cmd(u"actFile_TagWrite")->isEnabled());
    EXPECT_FALSE(Cmd(u"actFile_TagCancel")->isEnabled()) << "the writer has the edits: nothing to cancel";
    // There are 17 edits in component order, not field order: lyrics and description come before
    // the track, and the title (field 1) lands at index 3.
    ASSERT_EQ(edits.size(), 17);
    EXPECT_EQ(edits[0].attribute, QStringLiteral("WM/Lyrics"));
    EXPECT_EQ(edits[1].attribute, QStringLiteral("Description"));
    EXPECT_EQ(edits[2].attribute, QStringLiteral("WM/TrackNumber"));
    EXPECT_EQ(edits[2].value, QStringLiteral("3"));
    EXPECT_EQ(edits[3].value, QStringLiteral("新しい題"));
    EXPECT_EQ(edits[16].attribute, QStringLiteral("WM/OriginalLyricist"));

    // Reading the log: the start notice is heard while the label announces the start, the writer
    // sees the "writing" label, and the end notice is heard with an empty label. Only after that
    // does the label say complete.
    Finish(TagWriteStatus::Written);
    EXPECT_EQ(log, (QStringList{QStringLiteral("notice PROPERTY_ONSTARTWRITE:<file> 書き込みを開始します"),
                                QStringLiteral("write 書き込んでいます"),
                                QStringLiteral("notice PROPERTY_ONENDWRITE:<file> ")}));
    EXPECT_EQ(Message(), QStringLiteral("書き込みを完了しました"));
    EXPECT_FALSE(window->Writing);
    EXPECT_FALSE(window->AnyFieldModified());
    EXPECT_EQ(window->btnTagWrite->text(), QStringLiteral("タグ更新(U)"));
    EXPECT_TRUE(Cmd(u"actFile_TagWrite")->isEnabled());

    // Attributes the writer did not know: the error page lists them and a box says so.
    Type(1, QStringLiteral("again"));
    window->Execute(u"actFile_TagWrite");
    // Cleared after the second write has started, so only how it ends is compared.
    log.clear();
    // A write that succeeds but names failed attributes still ends with the end notice. It also
    // fills the error page and raises a confirmation box.
    Finish(TagWriteStatus::Written, {QStringLiteral("WM/Unknown")});
    EXPECT_EQ(window->ErrorHeader(), QStringLiteral("以下のタグに書き込めませんでした"));
    ASSERT_EQ(window->celError->topLevelItemCount(), 1);
    EXPECT_EQ(window->celError->topLevelItem(0)->text(0), QStringLiteral("WM/Unknown"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("notice PROPERTY_ONENDWRITE:<file> "),
                                QStringLiteral("box 確認|<file>\r書き込みを終了しましたがいくつか書き込めないタグがありました")}));
}

// Every way a write does not happen: what the user is told and what the players hear. Every
// start notice is followed by a cancel notice or a wait notice.
TEST_F(PropertyWindowTest, RefusedWritesEndWithACancelOrAReservation)
{
    // writerStatus matters only when the write gets as far as the writer. header is the error page
    // header expected afterwards, or nullptr when it is not checked.
    struct Case {
        const char *name;
        Writability state;
        bool reserveChecked;
        int answer;
        TagWriteStatus writerStatus;  // when the writer runs
        QStringList expected;
        const char *header;
    };
    const QString start = QStringLiteral("notice PROPERTY_ONSTARTWRITE:<file> 書き込みを開始します");
    const QString cancel = QStringLiteral("notice PROPERTY_ONCANCELWRITE:<file> ");
    const QString wait = QStringLiteral("notice PROPERTY_ONWAITWRITE:<file> 更新予約を入れました");
    const QString question = QStringLiteral(
        "box tavio|メディアに書き込みできません\r現在開いているメディアを閉じた後でないとタグ情報を書き込めません。\r"
        "書き込みの予約を入れますか？");
    // Missing and read-only files get an error box and a cancel, with no writer call. A busy file
    // asks a question: No cancels and Yes reserves. With the reservation option already on, no
    // question is asked. Unsupported and failed writes reach the writer and then cancel.
    const Case cases[] = {
        {"missing", Writability::Missing, false, 0, TagWriteStatus::Written,
         {start, QStringLiteral("box エラー|<file>\rファイルが存在しません"), cancel}, nullptr},
        {"read-only", Writability::ReadOnly, false, 0, TagWriteStatus::Written,
         {start, QStringLiteral("box エラー|<file>\rファイルは読み取り専用です"), cancel}, nullptr},
        {"busy, no", Writability::Busy, false, IDNO, TagWriteStatus::Written, {start, question, cancel},
         "メディアに書き込みできない状態でした"},
        {"busy, yes", Writability::Busy, false, IDYES, TagWriteStatus::Written, {start, question, wait},
         "書き込みの予約を入れました"},
        {"busy, reservation on", Writability::Busy, true, 0, TagWriteStatus::Written, {start, wait}, nullptr},
        {"unsupported", Writability::Writable, false, 0, TagWriteStatus::Unsupported,
         {start, QStringLiteral("write 書き込んでいます"), QStringLiteral("box エラー|未対応のファイルです"), cancel},
         nullptr},
        {"failed", Writability::Writable, false, 0, TagWriteStatus::Failed,
         {start, QStringLiteral("write 書き込んでいます"), QStringLiteral("box エラー|タグ情報の書き込みができませんでした"),
          cancel},
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writable = c.state;
        answer = c.answer;
        // Each case opens its own window, and Open clears the log.
        Open();
        if (c.reserveChecked)
            Cmd(u"actOpt_WriteOrder")->trigger();
        window->Execute(u"actFile_TagWrite");
        // done is set only if the window got as far as the writer.
        if (done)
            Finish(c.writerStatus);
        EXPECT_EQ(log, c.expected);
        if (c.header) {
            EXPECT_EQ(window->ErrorHeader(), QString::fromUtf8(c.header));
        }
        // A reservation leaves the write pending: Writing stays true, the timer runs, the option
        // is checked, cancel is enabled and a new write is disabled. Every other case must leave
        // all of these cleared.
        const bool reserved = c.expected.last() == wait;
        EXPECT_EQ(window->Writing, reserved);
        EXPECT_EQ(window->Timer_WriteOrder->isActive(), reserved);
        EXPECT_EQ(Cmd(u"actOpt_WriteOrder")->isChecked(), reserved);
        EXPECT_EQ(Cmd(u"actFile_TagCancel")->isEnabled(), reserved);
        EXPECT_EQ(Cmd(u"actFile_TagWrite")->isEnabled(), !reserved);
    }
}

TEST_F(PropertyWindowTest, AReservationStartsTheWriteOnceTheFileIsFreeOrEndsWhenUnchecked)
{
    writable = Writability::Busy;
    Open();
    Cmd(u"actOpt_WriteOrder")->trigger();
    window->Execute(u"actFile_TagWrite");
    // The timer handler is called directly. While the file is still busy it starts nothing.
    window->Timer_WriteOrderTimer();
    EXPECT_FALSE(done) << "still busy: no write";
    writable = Writability::Writable;
    log.clear();
    // Once the file is writable, the handler stops the timer and the write goes through its full
    // start, write and end sequence.
    window->Timer_WriteOrderTimer();
    EXPECT_FALSE(window->Timer_WriteOrder->isActive());
    Finish(TagWriteStatus::Written);
    EXPECT_EQ(log, (QStringList{QStringLiteral("notice PROPERTY_ONSTARTWRITE:<file> 書き込みを開始します"),
                                QStringLiteral("write 書き込んでいます"),
                                QStringLiteral("notice PROPERTY_ONENDWRITE:<file> ")}));

    // Unchecking while reserved gives the players their file back.
    writable = Writability::Busy;
    // The option is still checked from above, so this write on a busy file is reserved without a
    // question.
    window->Execute(u"actFile_TagWrite");
    log.clear();
    // Unchecking the option drops the reservation and sends a cancel notice.
    Cmd(u"actOpt_WriteOrder")->trigger();
    EXPECT_EQ(log, QStringList{QStringLiteral("notice PROPERTY_ONCANCELWRITE:<file> ")});
    EXPECT_FALSE(window->Writing);
    EXPECT_FALSE(window->Timer_WriteOrder->isActive());
}

TEST_F(PropertyWindowTest, ClosingWithChangedFieldsAsks)
{
    struct Case {
        int answer;
        bool writes;
        bool closedAtOnce;
    };
    // Yes writes and closes only when the write completes. No closes at once without writing.
    // Cancel keeps the window open and adds nothing to the log after the question.
    for (const Case &c : {Case{IDYES, true, false}, Case{IDNO, false, true}, Case{IDCANCEL, false, false}}) {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        Open();
        Type(1, QStringLiteral("changed"));
        window->close();
        // The question about changed fields is always the first thing logged.
        EXPECT_EQ(log.value(0), QStringLiteral("box tavio|タグ情報が変更されています\r更新しますか"));
        EXPECT_EQ(bool(done), c.writes);
        EXPECT_EQ(window->isVisible(), !c.closedAtOnce);
        if (c.writes) {
            Finish(TagWriteStatus::Written);
            EXPECT_FALSE(window->isVisible()) << "closes once the write is complete";
        }
        if (c.answer == IDCANCEL) {
            EXPECT_EQ(log.size(), 1) << "no notice, nothing written";
        }
    }
}

TEST_F(PropertyWindowTest, ClosingDuringAWriteCancelsAndALateResultIsHarmless)
{
    Open();
    window->Execute(u"actFile_TagWrite");
    // A copy of the callback is kept, so the result can be delivered after the window has been
    // closed.
    auto late = done;
    log.clear();
    window->close();
    EXPECT_EQ(log, QStringList{QStringLiteral("notice PROPERTY_ONCANCELWRITE:<file> ")});
    TagWriteResult written;
    written.status = TagWriteStatus::Written;
    // This late result must add neither an end notice nor a box; the log stays at the one cancel
    // line.
    late(written);
    EXPECT_EQ(log.size(), 1);
}

TEST(PropertyWords, FromAcceptance)
{
    struct Case {
        int fromId;
        const char *text;
        bool accepted;
    };
    // A window with id 0 takes any text. Any other id needs a /FROM with the same number, in any
    // position. "05" matches 5, so the id is compared as a number.
    const Case cases[] = {
        {0, "/CLOSE", true},
        {0, "/FROM:5 /CLOSE", true},
        {5, "/CLOSE", false},
        {5, "/FROM:5 /CLOSE", true},
        {5, "/FROM:6 /SEARCHINDEX:2", false},
        {5, "/SEARCHINDEX:2 /FROM:05", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PropertyTextAccepted(TMyParam(QString::fromUtf8(c.text)), c.fromId), c.accepted) << c.text;
}

TEST_F(PropertyWindowTest, WordsOnlyFromTheOwnerOfTheWindow)
{
    // The /FROM on the command line becomes the window's own id.
    Open(QStringLiteral("/FROM:7"));
    EXPECT_EQ(window->FromId, 7);
    SearchList().SetCurrentIndex(0);
    // Text without /FROM is ignored by a window that has an id, so the site stays at 0.
    window->MyMessagePanel1TextChange(nullptr, QStringLiteral("/SEARCHINDEX:2"));
    EXPECT_EQ(SearchList().CurrentIndex(), 0);
    window->MyMessagePanel1TextChange(nullptr, QStringLiteral("/FROM:7 /SEARCHINDEX:2"));
    EXPECT_EQ(SearchList().CurrentIndex(), 2);
    window->MyMessagePanel1TextChange(nullptr, QStringLiteral("/CLOSE"));
    // Queued events get their chance to run, so an ignored /CLOSE is shown not to close the window
    // later either.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    window->MyMessagePanel1TextChange(nullptr, QStringLiteral("/FROM:7 /CLOSE"));
    EXPECT_TRUE(Settled([&] { return !window->isVisible(); }));
    // The shared site list is put back for the tests that follow.
    SearchList().SetCurrentIndex(0);
}

// The words that drive the window in tests of the executable are taken only while message
// boxes go to a log; for a user they are unknown words.
TEST_F(PropertyWindowTest, TestWordsOnlyWhileMessageBoxesGoToALog)
{
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "logged" : "not logged");
        ScopedEnvironment scoped;
        // The variable is set to empty or to a log path for each pass, and the scoped object
        // restores it after the pass.
        scoped.Set("TAVIO_MSGBOX_LOG", logged ? QFile::encodeName(files.Path(QStringLiteral("boxes.log"))) : QByteArray());
        Open();
        // The quotes keep the value with its space as one word. The words set the album attribute,
        // turn on the reservation option and start a write.
        window->MyMessagePanel1TextChange(nullptr, QStringLiteral("\"/TESTSET:WM/AlbumTitle=盤 二\" /TESTORDER:1 /TESTWRITE"));
        QCoreApplication::processEvents();
        EXPECT_EQ(window->FieldText(3), logged ? QStringLiteral("盤 二") : QString());
        EXPECT_EQ(window->AnyFieldModified(), logged);
        EXPECT_EQ(Cmd(u"actOpt_WriteOrder")->isChecked(), logged);
        EXPECT_EQ(bool(done), logged) << "the write started";
        if (done)
            Finish(TagWriteStatus::Written);
    }
}

TEST_F(PropertyWindowTest, WebSearchTakesTheFocusedFieldsSelectionOrTextAndTellsTheOthers)
{
    Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *artist = qobject_cast<QLineEdit *>(window->FieldEdit(2));
    artist->setText(QStringLiteral("歌手 名前"));
    artist->setFocus();
    ASSERT_TRUE(Settled([&] { return artist->hasFocus(); }));
    // With no selection, the whole field text is searched.
    window->SearchSiteClick(1);
    // "歌手" is two characters and the space one, so start 3 and length 2 select "名前".
    artist->setSelection(3, 2);
    window->SearchSiteClick(2);
    EXPECT_EQ(window->searches, (QStringList{QStringLiteral("1:歌手 名前"), QStringLiteral("2:名前")}));
    // Each search also tells the other panels which site is now current. The id is 0 because this
    // window was opened without /FROM.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("/FROM:0 /SEARCHINDEX:1"), QStringLiteral("/FROM:0 /SEARCHINDEX:2")}));
    artist->clear();
    window->SearchSiteClick(1);
    EXPECT_EQ(window->searches.size(), 2) << "an empty field searches nothing";
    // Resets the site list shared by the tests.
    SearchList().SetCurrentIndex(0);
}

TEST_F(PropertyWindowTest, UpAndDownMoveBetweenSingleLineFields)
{
    Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const auto &fields = PropertyFields();
    // Turns an edit's name into its position in PropertyFields, which is the index FieldEdit
    // takes.
    auto index = [&](QStringView edit) {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].Edit == edit)
                return int(i);
        return -1;
    };
    struct Case {
        QStringView from;
        Qt::Key key;
        QStringView to;
    };
    // Up in the first field stays there, and Down from the original writer reaches the comment.
    // The comment is multi-line, so Up stays inside it.
    const Case cases[] = {
        {u"edtTrack", Qt::Key_Up, u"edtTrack"},
        {u"edtTrack", Qt::Key_Down, u"edtTitle"},
        {u"edtTitle", Qt::Key_Up, u"edtTrack"},
        {u"edtOriginalWriter", Qt::Key_Down, u"edtComment"},
        {u"edtComment", Qt::Key_Up, u"edtComment"},  // a memo keeps its keys
    };
    for (const Case &c : cases) {
        QWidget *from = window->FieldEdit(index(c.from));
        from->setFocus();
        ASSERT_TRUE(Settled([&] { return from->hasFocus(); }));
        QTest::keyClick(from, c.key);
        EXPECT_TRUE(window->FieldEdit(index(c.to))->hasFocus()) << c.from.toString().toStdString();
    }
}

// A second window on another file is open at the same time. The list names each file, checks this
// one, then shows a separator and the close-all item.
TEST_F(PropertyWindowTest, WindowListNamesThePropertyWindowsOfThisProgramAndChecksThisOne)
{
    const QString other = files.Write(QStringLiteral("あ.mp3"), QByteArray(512, '\0'));
    TApp_MediaProperty second(other);
    second.show();
    Open();
    window->RebuildWindowList(window->mnuWindow);
    QStringList items;
    for (QAction *item : window->mnuWindow->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->text() + (item->isChecked() ? QStringLiteral("*") : QString()));
    EXPECT_EQ(items, (QStringList{QStringLiteral("あ.mp3"), QStringLiteral("曲 a.mp3*"), QStringLiteral("-"),
                                  QStringLiteral("すべて閉じる(&A)")}));
    // An item's status tip holds the full path of the window's file.
    EXPECT_EQ(window->mnuWindow->actions().value(0)->statusTip(), other);
    // Opening it again gives the same list, not a second copy.
    window->RebuildWindowList(window->mnuWindow);
    EXPECT_EQ(window->mnuWindow->actions().size(), 4);
}

TEST_F(PropertyWindowTest, DetailsPageFillsFromTheReaderOrTellsAnUnsupportedFile)
{
    Open();
    // A fake reader with two attributes. Turning to the details page starts the read, and the rows
    // are waited for, since they arrive later.
    window->DetailsReader = [](const QString &) {
        engine::TMyMediaDetails details;
        details.ok = true;
        details.attributes = {{QStringLiteral("Duration"), QStringLiteral("5000")},
                              {QStringLiteral("Title"), QStringLiteral("題")}};
        return details;
    };
    window->PageControl1->setCurrentWidget(window->tabTagDetail);
    ASSERT_TRUE(Settled([&] { return window->celDetail->topLevelItemCount() == 2; }));
    EXPECT_EQ(window->celDetail->topLevelItem(1)->text(0), QStringLiteral("Title"));
    EXPECT_EQ(window->celDetail->topLevelItem(1)->text(1), QStringLiteral("題"));
    EXPECT_EQ(Message(), QStringLiteral("読み込みが完了しました"));
    window->celDetail->setCurrentItem(window->celDetail->topLevelItem(1));
    window->Execute(u"actTagDetail_CopyItem");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Title"));
    window->Execute(u"actTagDetail_CopyValue");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("題"));

    // A default result (ok false) counts as an unsupported file. Leaving the page and coming back
    // reads again, raises an error box and switches to the error page.
    window->DetailsReader = [](const QString &) { return engine::TMyMediaDetails{}; };
    window->PageControl1->setCurrentWidget(window->tabTagEdit);
    window->PageControl1->setCurrentWidget(window->tabTagDetail);
    ASSERT_TRUE(Settled([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log, QStringList{QStringLiteral("box エラー|<file>\r未対応のファイルです")});
    EXPECT_EQ(window->PageControl1->currentWidget(), window->tabError);
}

TEST_F(PropertyWindowTest, AWindowClosedWhileTheDetailsAreReadDropsThem)
{
    Open();
    // Shared flags let the reader, which is still running, outlive the window and this test's
    // locals.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto answered = std::make_shared<std::atomic<bool>>(false);
    window->DetailsReader = [release, answered](const QString &) {
        // The reader blocks until released, so the window is closed and destroyed while the read
        // is still in progress.
        while (!*release)
            QThread::msleep(5);
        *answered = true;
        engine::TMyMediaDetails details;
        details.ok = true;
        return details;
    };
    window->PageControl1->setCurrentWidget(window->tabTagDetail);
    window->close();
    window.reset();
    *release = true;
    EXPECT_TRUE(Settled([&] { return answered->load(); }));
    QTest::qWait(50);  // the answer's queued call runs against nothing
}

TEST_F(PropertyWindowTest, EditCommandsFollowTheFocusedFieldAndTheClipboard)
{
    Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *title = qobject_cast<QLineEdit *>(window->FieldEdit(1));
    title->setFocus();
    ASSERT_TRUE(Settled([&] { return title->hasFocus(); }));
    // One digit per command, in the order cut, copy, paste, delete, select all, search.
    auto enabled = [&] {
        QString states;
        for (QStringView name : {u"actEdit_Cut", u"actEdit_Copy", u"actEdit_Paste", u"actEdit_Del", u"actEdit_SelAll",
                                 u"actSearch"})
            states += Cmd(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    };
    QGuiApplication::clipboard()->clear();
    title->clear();
    EXPECT_EQ(enabled(), QStringLiteral("000000"));
    QGuiApplication::clipboard()->setText(QStringLiteral("貼る"));
    // Clipboard changes arrive asynchronously, so the test waits. With the field empty, only paste
    // comes on.
    EXPECT_TRUE(Settled([&] { return enabled() == QStringLiteral("001000"); })) << enabled().toStdString();
    title->setText(QStringLiteral("abc"));
    title->selectAll();
    // With all the text selected and the clipboard full, every command is on.
    EXPECT_EQ(enabled(), QStringLiteral("111111"));
    window->Execute(u"actEdit_Paste");
    EXPECT_EQ(title->text(), QStringLiteral("貼る"));
    QGuiApplication::clipboard()->clear();
    // After the paste, nothing is selected and the clipboard is empty, but the field holds text:
    // only select all and search stay on, giving "000011".
    EXPECT_TRUE(Settled([&] { return enabled() == QStringLiteral("000011"); })) << enabled().toStdString();
}

// The dialog answers with a new path. The file moves on disk, the window takes the new path and
// title, its panel shows the new file, and exactly one rename notice is heard.
TEST_F(PropertyWindowTest, RenameTakesTheNewPathAndTellsEveryPanel)
{
    Open();
    const QString renamed = files.Path(QStringLiteral("新しい名前.mp3"));
    window->dialogAnswer = renamed;
    window->Execute(u"actFile_FileRename");
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_EQ(window->FilePath, renamed);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("新しい名前.mp3"));
    EXPECT_EQ(window->MyMessagePanel1->ShownFile(), renamed);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("notice rename:"))) << log[0].toStdString();
}

} // namespace
