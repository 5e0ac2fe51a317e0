/*
 * Keeps the tags of media files in TAG_TABLE of an SQLite library file and shares that file across
 * the program's threads. A TMyTagLibrary is one connection: opening it switches the file to WAL,
 * creates the table when it is absent and prepares a lookup and a store statement. A damaged file
 * can be moved aside under a named lock and replaced by a new one. The program-wide part keeps the
 * library's file name and a generation number under a mutex; each thread lazily opens its own
 * connection and replaces it whenever the generation has moved on. A file named by
 * OpenLibraryOnFirstUse is opened by whichever thread first asks for a connection, and the free
 * functions at the end convert between tag values and records.
 */
#include "tags/taglibrary.h"

#include "platform/appdirs.h"
#include "platform/appstate.h"
#include "platform/files.h"
#include "platform/instancelock.h"
#include "platform/uihooks.h"
#include "tags/mytag.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcTagLibrary, "tavio.library")

namespace {

// The table exactly as every library file has always defined it (SQLite stores the statement
// without its IF NOT EXISTS). The clause lets two players create a new library at once.
constexpr const char *kCreateTable =
    "CREATE TABLE IF NOT EXISTS TAG_TABLE (FILE_NAME VARCHAR PRIMARY KEY,FILE_SIZE INTEGER,FILE_WRITETIME INTEGER,"
    "FILE_CREATETIME INTEGER,MEDIA_LENGTH INT,MEDIA_DURATION DOUBLE,VIDEO_WIDTH INT,VIDEO_HEIGHT INT,"
    "VIDEO_FRAMERATE DOUBLE,TAG_ARTIST VARCHAR,TAG_ALBUM VARCHAR,TAG_ALBUMARTIST VARCHAR,"
    "TAG_COMPOSER VARCHAR,TAG_CONDUCTOR VARCHAR,TAG_GENRE VARCHAR,TAG_TITLE VARCHAR,TAG_TRACK VARCHAR,"
    "TAG_WRITER VARCHAR);";

// Matches the table name in any case, so a table created as tag_table counts as present and is not
// created again.
constexpr const char *kFindTable =
    "select [sql] from sqlite_master where [type] = 'table' and lower(name) = 'tag_table' ";

constexpr const char *kLookup =
    "SELECT FILE_SIZE,FILE_WRITETIME,FILE_CREATETIME,MEDIA_DURATION,VIDEO_WIDTH,VIDEO_HEIGHT,"
    "VIDEO_FRAMERATE,TAG_ARTIST,TAG_ALBUM,TAG_ALBUMARTIST,TAG_COMPOSER,TAG_CONDUCTOR,TAG_GENRE,"
    "TAG_TITLE,TAG_TRACK,TAG_WRITER FROM TAG_TABLE WHERE FILE_NAME = ?1";

// MEDIA_LENGTH is written here, although Lookup recomputes it from the duration instead of reading
// it.
constexpr const char *kStore =
    "INSERT OR REPLACE INTO TAG_TABLE (FILE_NAME,FILE_SIZE,FILE_WRITETIME,FILE_CREATETIME,MEDIA_LENGTH,"
    "MEDIA_DURATION,VIDEO_WIDTH,VIDEO_HEIGHT,VIDEO_FRAMERATE,TAG_ARTIST,TAG_ALBUM,TAG_ALBUMARTIST,"
    "TAG_COMPOSER,TAG_CONDUCTOR,TAG_GENRE,TAG_TITLE,TAG_TRACK,TAG_WRITER) "
    "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18);";

// Directories are not files here: a record for a folder is neither stored nor kept by Optimize.
bool IsExistingFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    const platform::FileStatus status = platform::GetFileStatus(fileName);
    return status.exists && !status.isDir;
}

// Text values are stored as the older statements quoted them: cut at the first zero character.
QByteArray TextValue(const QString &text)
{
    // For example, "ab\0c" is stored as "ab". Lookup uses the same cut key, so a lookup finds what
    // a store wrote for the same name.
    const qsizetype zero = text.indexOf(QChar(0));
    return (zero < 0 ? text : text.left(zero)).toUtf8();
}

// The floating columns were always written with up to 15 significant digits; storing the same
// rounded value keeps records comparable whichever program wrote them.
double Round15(double value)
{
    // Non-finite values become 0. A finite value is printed with 15 significant digits and parsed
    // back, so 1/3 is stored as 0.333333333333333.
    if (!std::isfinite(value))
        return 0.0;
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    double result = 0.0;
    // If printing or parsing fails, the value is stored unrounded rather than lost.
    if (written.ec != std::errc() || std::from_chars(buffer, written.ptr, result).ec != std::errc())
        return value;
    return result;
}

// Numbers stored as text by some other writer: a full stop or a comma as the decimal mark.
bool ParseNumber(const unsigned char *text, double &value)
{
    if (!text)
        return false;
    QByteArray bytes = QByteArray(reinterpret_cast<const char *>(text)).trimmed();
    // "29,97" becomes "29.97" and parses as 29.97. A text holding both marks, such as "1,234.5",
    // becomes "1.234.5" and is refused.
    bytes.replace(',', '.');
    bool ok = false;
    value = bytes.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Reads a column as a 64-bit integer, whatever type the row holds: floats and numeric texts are
// truncated toward zero, and NULL, blobs and unparsable texts give 0.
qint64 ColumnInt64(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(stmt, column);
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(stmt, column);
        // The 9e18 bound lies inside the qint64 range of about 9.22e18, so the conversion cannot
        // overflow; larger magnitudes give 0.
        if (std::isfinite(v) && std::fabs(v) < 9.0e18)
            return qint64(v);
        return 0;
    }
    case SQLITE_TEXT: {
        double v = 0;
        if (ParseNumber(sqlite3_column_text(stmt, column), v) && std::fabs(v) < 9.0e18)
            return qint64(v);
        return 0;
    }
    default:
        return 0;
    }
}

int ColumnInt(sqlite3_stmt *stmt, int column)
{
    const qint64 v = ColumnInt64(stmt, column);
    // Out-of-range values give 0 rather than wrapping; for example, 3000000000 reads as a width of
    // 0.
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return 0;
    return int(v);
}

// Integers are converted to double. Infinities, NaN and unparsable texts give 0.
double ColumnDouble(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(stmt, column);
        return std::isfinite(v) ? v : 0.0;
    }
    case SQLITE_TEXT: {
        double v = 0;
        return ParseNumber(sqlite3_column_text(stmt, column), v) ? v : 0.0;
    }
    default:
        return 0.0;
    }
}

QString ColumnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    if (!text)
        return QString();
    // The byte count is taken after sqlite3_column_text, so it measures the UTF-8 text that call
    // returned. A NULL column gives a null QString.
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

void BindText(sqlite3_stmt *stmt, int param, const QString &text)
{
    const QByteArray utf8 = TextValue(text);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_bind_text(stmt, param, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The lock under which a damaged library file is moved aside, one per library file.
QString RecoveryLockName(const QString &fileName)
{
    // The absolute path is hashed, so a relative and an absolute name of one file share a lock.
    // The name holds the first 16 hex digits of the SHA-1 hash.
    const QByteArray key = QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
    return QStringLiteral("library-%1").arg(
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16)));
}

bool IsDamaged(int rc)
{
    // The low byte of an extended result code is its primary code, so the extended variants of
    // SQLITE_CORRUPT count as damage too.
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

} // namespace

// ---- one connection -------------------------------------------------------------------------

TMyTagLibrary::TMyTagLibrary(const QString &fileName, bool recoverCorrupt, int busyTimeoutMs)
    : m_fileName(fileName)
{
    // If opening fails, the connection stays closed and the reason stays in m_lastError.
    OpenFile(recoverCorrupt, busyTimeoutMs);
}

TMyTagLibrary::~TMyTagLibrary()
{
    Close();
}

void TMyTagLibrary::Close()
{
    // Statements are finalized before the database is closed, since sqlite3_close refuses a
    // connection that still has statements. Both calls accept null, so Close may run more than
    // once.
    sqlite3_finalize(m_lookup);
    sqlite3_finalize(m_store);
    m_lookup = nullptr;
    m_store = nullptr;
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

// Records the connection's last message and returns its error code, or SQLITE_ERROR when there is
// no connection. OpenAndPrepare passes that code on as its own result.
int TMyTagLibrary::Fail(const char *what)
{
    const int rc = m_db ? sqlite3_errcode(m_db) : SQLITE_ERROR;
    m_lastError = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                               m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                                    : QStringLiteral("no database"));
    return rc;
}

bool TMyTagLibrary::Exec(const char *sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // SQLite's own message is preferred; without one, the generic text for the result code is
        // used.
        m_lastError = QStringLiteral("Error executing SQL: %1")
                          .arg(message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc)));
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

int TMyTagLibrary::OpenAndPrepare(int busyTimeoutMs)
{
    // The allocation counters of SQLite take a global lock around every allocation of every
    // lookup; nothing here reads them. Only possible before SQLite is first used in the process.
    static const bool configured = [] {
        // A static initialised by a lambda runs only once per process, even when several threads
        // open connections at the same time.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(configured);
    const QByteArray path = QFile::encodeName(m_fileName);
    // NOMUTEX fits the design, since each connection is used by one thread. A failed open can
    // still leave m_db set; OpenFile's Close releases it.
    int rc = sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        m_lastError = QStringLiteral("Failed to open database \"%1\" : %2")
                          .arg(m_fileName, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                                : QString::fromUtf8(sqlite3_errstr(rc)));
        return rc;
    }
    // The busy timeout makes later statements wait up to busyTimeoutMs for another writer before
    // they report SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    // WAL lets lookups run while another connection stores; NORMAL syncing is safe with WAL.
    // Two connections switching a file at once get SQLITE_BUSY without the busy handler being
    // asked (they would deadlock): the loser tries again, and the mode stays with the file.
    QElapsedTimer clock;
    clock.start();
    while (!Exec("PRAGMA journal_mode=WAL;")) {
        // Only SQLITE_BUSY is retried, every 5 ms, until busyTimeoutMs has passed. With 2000 ms,
        // that is at most about 400 tries; any other error returns at once.
        if ((sqlite3_errcode(m_db) & 0xff) != SQLITE_BUSY || clock.elapsed() > busyTimeoutMs)
            return sqlite3_errcode(m_db);
        QThread::msleep(5);
    }
    if (!Exec("PRAGMA synchronous=NORMAL;"))
        return sqlite3_errcode(m_db);

    sqlite3_stmt *find = nullptr;
    rc = sqlite3_prepare_v2(m_db, kFindTable, -1, &find, nullptr);
    if (rc != SQLITE_OK)
        return Fail("Could not prepare SQL statement");
    rc = sqlite3_step(find);
    sqlite3_finalize(find);
    // SQLITE_DONE means there is no such table, so it is created. SQLITE_ROW means it exists, and
    // its definition is kept as found.
    if (rc == SQLITE_DONE) {
        if (!Exec(kCreateTable))
            return sqlite3_errcode(m_db);
    } else if (rc != SQLITE_ROW) {
        return Fail("Error executing SQL");
    }
    // If the store statement fails to prepare, m_lookup is already set; Close later finalizes
    // both.
    if (sqlite3_prepare_v2(m_db, kLookup, -1, &m_lookup, nullptr) != SQLITE_OK)
        return Fail("Could not prepare SQL statement");
    if (sqlite3_prepare_v2(m_db, kStore, -1, &m_store, nullptr) != SQLITE_OK)
        return Fail("Could not prepare SQL statement");
    return SQLITE_OK;
}

bool TMyTagLibrary::MoveAside()
{
    QString target = m_fileName + QStringLiteral(".corrupt");
    // Tries ".corrupt", then ".corrupt.2" and so on up to ".corrupt.999". If even that name
    // exists, the rename below fails, because QFile::rename does not overwrite.
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n)
        target = m_fileName + QStringLiteral(".corrupt.%1").arg(n);
    if (!QFile::rename(m_fileName, target))
        return false;
    // The journal belongs to the damaged file; left behind it would be replayed into the new one.
    const QString wal = m_fileName + QStringLiteral("-wal");
    // A journal that cannot be moved is deleted, so the new database never starts from the old
    // log.
    if (QFileInfo::exists(wal) && !QFile::rename(wal, target + QStringLiteral("-wal")))
        QFile::remove(wal);
    // The shared-memory index and any rollback journal belong to the old file as well, so they are
    // removed.
    QFile::remove(m_fileName + QStringLiteral("-shm"));
    QFile::remove(m_fileName + QStringLiteral("-journal"));
    m_movedAside = target;
    return true;
}

bool TMyTagLibrary::OpenFile(bool recoverCorrupt, int busyTimeoutMs)
{
    // The first try opens and prepares as usual; the recovery path below runs only when that try
    // fails.
    int rc = OpenAndPrepare(busyTimeoutMs);
    // An I/O error too is looked at again under the lock: it is what a player gets whose damaged
    // file another player has just moved aside (with its journal) while it was reading it.
    if (rc != SQLITE_OK && recoverCorrupt && (IsDamaged(rc) || (rc & 0xff) == SQLITE_IOERR)) {
        QString reason = m_lastError;
        // This connection is closed before taking the lock, so it does not hold the file open
        // while another player moves it.
        Close();
        // Players started together all find the damaged file. One at a time looks again and moves
        // it aside: the others then find the new database and keep it, rather than moving a
        // healthy file (which the first one already uses) aside once more.
        const platform::ScopedNamedLock lock(RecoveryLockName(m_fileName), 10000);
        if (lock.IsHeld()) {
            // If another player has already moved the file aside, this open finds the new database
            // and succeeds, and nothing more is done.
            rc = OpenAndPrepare(busyTimeoutMs);
            // Under the lock only real damage leads to a move; an I/O error that persists is just
            // reported.
            if (rc != SQLITE_OK && IsDamaged(rc)) {
                reason = m_lastError;
                Close();
                if (MoveAside()) {
                    qCWarning(lcTagLibrary).noquote()
                        << QStringLiteral("tag library \"%1\" is damaged (%2); moved it to \"%3\" and started a new one")
                               .arg(m_fileName, reason, m_movedAside);
                    // The reopen creates a new, empty library with the table.
                    rc = OpenAndPrepare(busyTimeoutMs);
                } else {
                    qCWarning(lcTagLibrary).noquote()
                        << QStringLiteral("tag library \"%1\" is damaged (%2) and cannot be moved aside; library off")
                               .arg(m_fileName, reason);
                }
            }
        } else {
            qCWarning(lcTagLibrary).noquote()
                << QStringLiteral("tag library \"%1\" is damaged (%2); another program is repairing it, library off")
                       .arg(m_fileName, reason);
        }
    }
    // Any failure left at this point closes the connection, so m_db is null and each call reports
    // Off.
    if (rc != SQLITE_OK) {
        Close();
        return false;
    }
    m_lastError.clear();
    return true;
}

TLibraryResult TMyTagLibrary::Lookup(const QString &fileName, TMyLibraryRecord &record)
{
    // Answers Off without a connection, NotFound when there is no row, and Busy or Failed on
    // errors. Every outcome that reaches the statement ends with a reset, which frees the
    // statement for the next lookup.
    if (!m_db)
        return TLibraryResult::Off;
    // The key stays in m_lookupKey while the statement may read it: no copy inside SQLite.
    m_lookupKey = TextValue(fileName);
    // The key is cut at a zero character just as stored keys are (TextValue), so such names still
    // match.
    sqlite3_bind_text(m_lookup, 1, m_lookupKey.constData(), int(m_lookupKey.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(m_lookup);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_lookup);
        return TLibraryResult::NotFound;
    }
    if (rc != SQLITE_ROW) {
        Fail("Error executing SQL");
        sqlite3_reset(m_lookup);
        return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? TLibraryResult::Busy
                                                                          : TLibraryResult::Failed;
    }
    // The record is cleared first, so a field not read here keeps its default instead of an
    // earlier value.
    record = TMyLibraryRecord();
    record.FileName = fileName;
    record.FileSize = ColumnInt64(m_lookup, 0);
    record.FileWriteTime = ColumnInt64(m_lookup, 1);
    record.FileCreateTime = ColumnInt64(m_lookup, 2);
    record.MediaDuration = ColumnDouble(m_lookup, 3);
    // MEDIA_LENGTH is derived from the duration; it is not read back.
    record.MediaLength = int(std::lround(std::clamp(record.MediaDuration, -2.0e9, 2.0e9)));
    record.VideoWidth = ColumnInt(m_lookup, 4);
    record.VideoHeight = ColumnInt(m_lookup, 5);
    record.VideoFrameRate = ColumnDouble(m_lookup, 6);
    record.Artist = ColumnText(m_lookup, 7);
    record.Album = ColumnText(m_lookup, 8);
    record.AlbumArtist = ColumnText(m_lookup, 9);
    record.Composer = ColumnText(m_lookup, 10);
    record.Conductor = ColumnText(m_lookup, 11);
    record.Genre = ColumnText(m_lookup, 12);
    record.Title = ColumnText(m_lookup, 13);
    record.Track = ColumnText(m_lookup, 14);
    record.Writer = ColumnText(m_lookup, 15);
    sqlite3_reset(m_lookup);
    return TLibraryResult::Ok;
}

TLibraryResult TMyTagLibrary::StoreOne(const TMyLibraryRecord &r)
{
    sqlite3_stmt *s = m_store;
    // Reset and clear come first, so no value bound for the previous record can leak into this row
    // when a Bind call leaves a slot unset.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    BindText(s, 1, r.FileName);
    sqlite3_bind_int64(s, 2, r.FileSize);
    sqlite3_bind_int64(s, 3, r.FileWriteTime);
    sqlite3_bind_int64(s, 4, r.FileCreateTime);
    sqlite3_bind_int(s, 5, r.MediaLength);
    // Both floating columns go through Round15, the same rounding older writers applied.
    sqlite3_bind_double(s, 6, Round15(r.MediaDuration));
    sqlite3_bind_int(s, 7, r.VideoWidth);
    sqlite3_bind_int(s, 8, r.VideoHeight);
    sqlite3_bind_double(s, 9, Round15(r.VideoFrameRate));
    BindText(s, 10, r.Artist);
    BindText(s, 11, r.Album);
    BindText(s, 12, r.AlbumArtist);
    BindText(s, 13, r.Composer);
    BindText(s, 14, r.Conductor);
    BindText(s, 15, r.Genre);
    BindText(s, 16, r.Title);
    BindText(s, 17, r.Track);
    BindText(s, 18, r.Writer);
    const int rc = sqlite3_step(s);
    // Reset right after the step, so the statement does not stay active inside the caller's
    // transaction.
    sqlite3_reset(s);
    if (rc == SQLITE_DONE)
        return TLibraryResult::Ok;
    Fail("Error executing SQL");
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? TLibraryResult::Busy : TLibraryResult::Failed;
}

TLibraryResult TMyTagLibrary::Store(const TMyLibraryRecord &record)
{
    // Goes through StoreMany, so one record gets the same existence check and transaction as a
    // batch.
    return StoreMany({record});
}

TLibraryResult TMyTagLibrary::StoreMany(const std::vector<TMyLibraryRecord> &records)
{
    if (!m_db)
        return TLibraryResult::Off;
    // Records whose file does not exist, or that name a folder, are dropped; pointers are kept so
    // nothing is copied.
    std::vector<const TMyLibraryRecord *> present;
    present.reserve(records.size());
    for (const TMyLibraryRecord &r : records) {
        if (IsExistingFile(r.FileName))
            present.push_back(&r);
    }
    // When nothing is left, no transaction is opened, and the result is Skipped rather than Ok.
    if (present.empty())
        return TLibraryResult::Skipped;
    // Taking the write lock at the start lets the busy timeout wait for another writer cleanly.
    if (!Exec("BEGIN IMMEDIATE TRANSACTION;")) {
        const int rc = sqlite3_errcode(m_db) & 0xff;
        return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? TLibraryResult::Busy : TLibraryResult::Failed;
    }
    // The result is the last failed record's result, while the other records are still committed.
    // For example, with three records where the second returns Busy, the first and third are
    // stored and Busy is returned.
    TLibraryResult result = TLibraryResult::Ok;
    for (const TMyLibraryRecord *r : present) {
        const TLibraryResult one = StoreOne(*r);
        if (one != TLibraryResult::Ok)
            result = one;
    }
    // If the commit fails, the whole batch is rolled back and the commit's own error decides
    // between Busy and Failed.
    if (!Exec("COMMIT;")) {
        const int rc = sqlite3_errcode(m_db) & 0xff;
        Exec("ROLLBACK;");
        return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? TLibraryResult::Busy : TLibraryResult::Failed;
    }
    return result;
}

int TMyTagLibrary::Optimize()
{
    if (!m_db)
        return -1;
    struct Row {
        QString fileName;
        sqlite3_int64 rowId;
    };
    std::vector<Row> rows;
    sqlite3_stmt *all = nullptr;
    // All names are read and this statement finalized before anything is deleted, so no delete
    // runs while the table is still being read.
    if (sqlite3_prepare_v2(m_db, "SELECT FILE_NAME, ROWID FROM TAG_TABLE", -1, &all, nullptr) != SQLITE_OK) {
        Fail("Could not prepare SQL statement");
        return -1;
    }
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW)
        rows.push_back({ColumnText(all, 0), sqlite3_column_int64(all, 1)});
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) {
        Fail("Error executing SQL");
        return -1;
    }

    // The file checks run with no transaction open, so a slow disk does not hold the write lock.
    std::vector<sqlite3_int64> missing;
    for (const Row &row : rows) {
        if (!IsExistingFile(row.fileName))
            missing.push_back(row.rowId);
    }
    int removed = 0;
    // When no file is missing, the delete is skipped, but the vacuum below still runs.
    if (!missing.empty()) {
        sqlite3_stmt *del = nullptr;
        if (sqlite3_prepare_v2(m_db, "DELETE FROM TAG_TABLE WHERE ROWID = ?1;", -1, &del, nullptr) != SQLITE_OK) {
            Fail("Could not prepare SQL statement");
            return -1;
        }
        if (!Exec("BEGIN IMMEDIATE TRANSACTION;")) {
            sqlite3_finalize(del);
            return -1;
        }
        // A row that fails to delete records its error and the loop goes on. The count then leaves
        // that row out, and the call can still return a count of 0 or more.
        for (sqlite3_int64 id : missing) {
            sqlite3_reset(del);
            sqlite3_bind_int64(del, 1, id);
            // sqlite3_changes gives 1 per row deleted, or 0 if the row has meanwhile gone.
            if (sqlite3_step(del) == SQLITE_DONE)
                removed += sqlite3_changes(m_db);
            else
                Fail("Error executing SQL");
        }
        sqlite3_finalize(del);
        if (!Exec("COMMIT;")) {
            Exec("ROLLBACK;");
            return -1;
        }
    }
    // Returns the number of rows removed, or -1 when any step before this fails.
    if (!Exec("vacuum;"))
        return -1;
    return removed;
}

// Answers -1 without a connection or when the count cannot be read.
qint64 TMyTagLibrary::RecordCount()
{
    if (!m_db)
        return -1;
    sqlite3_stmt *count = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT count(*) FROM TAG_TABLE", -1, &count, nullptr) != SQLITE_OK)
        return -1;
    qint64 n = -1;
    if (sqlite3_step(count) == SQLITE_ROW)
        n = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    return n;
}

// ---- the program-wide library -------------------------------------------------------------------

namespace {

// mutex guards fileName, generation and pending. hasPending is atomic so the usual "nothing
// pending" check needs no lock. opening serializes opening the pending file with OpenLibraryFile
// and CloseLibrary.
struct LibraryState {
    QMutex mutex;
    QString fileName;        // empty while the library is off
    quint64 generation = 0;  // changes with every open and close
    QString pending;         // the file to open on first use (OpenLibraryOnFirstUse)
    // Set and cleared under mutex, but read without it in OpenPendingLibrary's first test.
    std::atomic<bool> hasPending{false};
    QMutex opening;          // held while the pending file is opened
};

LibraryState &State()
{
    // A function-local static is created on first use, even when the first caller is another
    // static's initialiser.
    static LibraryState state;
    return state;
}

// The thread's own connection, together with the generation it was opened under; a newer
// generation makes CurrentConnection replace it.
struct ThreadConnection {
    std::unique_ptr<TMyTagLibrary> connection;
    quint64 generation = 0;
};
// thread_local storage ends with its thread, so each thread's connection closes when that thread
// exits.
thread_local ThreadConnection t_connection;

void CloseConnections();
bool OpenConnection(const QString &fileName);

// Opens the file OpenLibraryOnFirstUse named, once, whichever thread asks first; the others
// wait for it.
void OpenPendingLibrary()
{
    LibraryState &state = State();
    // This first test is lock-free; the test is repeated under opening because another thread may
    // have finished the open while this one waited.
    if (!state.hasPending.load(std::memory_order_acquire))
        return;
    QMutexLocker opening(&state.opening);
    if (!state.hasPending.load(std::memory_order_acquire))
        return;
    QString fileName;
    {
        QMutexLocker lock(&state.mutex);
        // The name is copied out and the mutex released before OpenConnection, which takes the
        // mutex itself (QMutex does not recurse).
        fileName = state.pending;
    }
    OpenConnection(fileName);
    QMutexLocker lock(&state.mutex);
    // pending is cleared even when the open failed, so a failed open leaves the library off and is
    // not tried again.
    state.pending.clear();
    state.hasPending.store(false, std::memory_order_release);
}

// The calling thread's connection of the open library, opened on first use.
TMyTagLibrary *CurrentConnection()
{
    // Runs any pending open first, then reads the name and generation together, so they match.
    OpenPendingLibrary();
    LibraryState &state = State();
    QString fileName;
    quint64 generation;
    {
        QMutexLocker lock(&state.mutex);
        fileName = state.fileName;
        generation = state.generation;
    }
    if (fileName.isEmpty()) {
        // With the library off, this thread's connection is dropped, so the file is not kept open.
        t_connection.connection.reset();
        return nullptr;
    }
    if (!t_connection.connection || t_connection.generation != generation) {
        // A connection that failed to open is kept with this generation, so it is not retried
        // until the generation moves on, and null is returned meanwhile.
        t_connection.connection = std::make_unique<TMyTagLibrary>(fileName);
        t_connection.generation = generation;
    }
    return t_connection.connection->IsOpen() ? t_connection.connection.get() : nullptr;
}

} // namespace

// The exported name for CurrentConnection, used by other modules such as the resume points.
TMyTagLibrary *CurrentLibraryConnection() { return CurrentConnection(); }

QString LibraryDatabaseFileName()
{
    const QFileInfo base(platform::DataPathBase());
    QString name = base.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is stripped, and only when the dot is not the first character. For
    // example, "/d/app.ini" gives "/d/app.library.sqlite3", while ".hidden" gives
    // "/d/.hidden.library.sqlite3".
    if (dot > 0)
        name.truncate(dot);
    return base.path() + QLatin1Char('/') + name + QStringLiteral(".library.sqlite3");
}

namespace {
bool OpenConnection(const QString &fileName)
{
    // Closing first bumps the generation, so every other thread drops its old connection on its
    // next use.
    CloseConnections();
    auto connection = std::make_unique<TMyTagLibrary>(fileName, /*recoverCorrupt=*/true);
    // On failure the library stays off, because CloseConnections has already cleared the name.
    if (!connection->IsOpen()) {
        qCInfo(lcTagLibrary).noquote() << QStringLiteral("tag library off: %1").arg(connection->LastError());
        return false;
    }
    LibraryState &state = State();
    {
        QMutexLocker lock(&state.mutex);
        state.fileName = fileName;
        ++state.generation;
        // The opening thread adopts this generation for the connection it already holds, so
        // CurrentConnection does not open the file a second time.
        t_connection.generation = state.generation;
    }
    t_connection.connection = std::move(connection);
    return true;
}

void CancelPendingOpen()
{
    LibraryState &state = State();
    QMutexLocker lock(&state.mutex);
    state.pending.clear();
    state.hasPending.store(false, std::memory_order_release);
}
} // namespace

bool OpenLibraryFile(const QString &fileName)
{
    // A first use opening the pending file on another thread finishes before this takes over.
    QMutexLocker opening(&State().opening);
    // A pending first-use open is dropped, since an explicit open replaces it.
    CancelPendingOpen();
    return OpenConnection(fileName);
}

bool OpenLibrary()
{
    return OpenLibraryFile(LibraryDatabaseFileName());
}

void OpenLibraryOnFirstUse()
{
    // Any open library is closed at once, and the new file opens only when a call runs
    // OpenPendingLibrary: CurrentConnection, LibraryIsOpen or LibraryFileName.
    CloseLibrary();
    LibraryState &state = State();
    QMutexLocker lock(&state.mutex);
    // pending is written before hasPending is set with release order, so a thread that sees the
    // flag also sees the name.
    state.pending = LibraryDatabaseFileName();
    state.hasPending.store(true, std::memory_order_release);
}

namespace {
void CloseConnections()
{
    LibraryState &state = State();
    {
        QMutexLocker lock(&state.mutex);
        // Other threads notice the cleared name on their next CurrentConnection and drop their own
        // connections; only this thread's connection closes at once.
        state.fileName.clear();
        ++state.generation;
    }
    t_connection.connection.reset();
}
} // namespace

void CloseLibrary()
{
    // Else a first use opening the pending file on another thread could switch the library on
    // again after this switched it off.
    QMutexLocker opening(&State().opening);
    // The pending open is cancelled before the connections close, so no deferred open can follow
    // the close.
    CancelPendingOpen();
    CloseConnections();
}

bool LibraryIsOpen()
{
    // Runs the deferred open first, so the answer reflects a library named by
    // OpenLibraryOnFirstUse.
    OpenPendingLibrary();
    LibraryState &state = State();
    QMutexLocker lock(&state.mutex);
    return !state.fileName.isEmpty();
}

QString LibraryFileName()
{
    OpenPendingLibrary();
    LibraryState &state = State();
    QMutexLocker lock(&state.mutex);
    return state.fileName;
}

// Gives the caller its own connection, with no corruption recovery and the given busy timeout. It
// is not tied to the generation, so it keeps the file open after CloseLibrary until the caller
// destroys it.
std::unique_ptr<TMyTagLibrary> OpenLibraryConnection(int busyTimeoutMs)
{
    const QString fileName = LibraryFileName();
    if (fileName.isEmpty())
        return nullptr;
    auto connection = std::make_unique<TMyTagLibrary>(fileName, false, busyTimeoutMs);
    if (!connection->IsOpen()) {
        qCWarning(lcTagLibrary).noquote() << connection->LastError();
        return nullptr;
    }
    return connection;
}

void OptimizeLibrary()
{
    // Runs on the calling thread's connection; Optimize deletes rows and vacuums, so the call
    // takes as long as the whole table needs.
    TMyTagLibrary *library = CurrentConnection();
    if (!library)
        return;
    const bool done = library->Optimize() >= 0;
    if (!done)
        qCWarning(lcTagLibrary).noquote() << library->LastError();
    // No message is shown while the program is ending, though a failure is still logged.
    if (platform::IsTerminating() || QCoreApplication::closingDown())
        return;
    // A failed pass must not be announced as finished.
    platform::ShowMessage(done ? QStringLiteral("データベースの最適化が終了しました") : library->LastError());
}

TMyLibraryRecord LibraryRecordOf(const TMyTagValue &v)
{
    TMyLibraryRecord r;
    r.FileName = v.FileName;
    r.FileSize = v.FileSize;
    r.FileWriteTime = v.FileWriteTime;
    r.FileCreateTime = v.FileCreateTime;
    r.MediaLength = v.MediaLength;
    r.MediaDuration = v.MediaDuration;
    r.VideoWidth = v.VideoWidth;
    r.VideoHeight = v.VideoHeight;
    r.VideoFrameRate = v.VideoFrameRate;
    r.Artist = v.Artist;
    r.Album = v.Album;
    r.AlbumArtist = v.AlbumArtist;
    r.Composer = v.Composer;
    r.Conductor = v.Conductor;
    r.Genre = v.Genre;
    r.Title = v.Title;
    r.Track = v.Track;
    r.Writer = v.Writer;
    return r;
}

TMyLibraryRecord LibraryRecordOf(const TMyCustomTag &tag)
{
    TMyLibraryRecord r = LibraryRecordOf(tag.GetValue());
    // The title is taken from TitleOrName rather than the tag value's own Title field.
    r.Title = tag.TitleOrName();
    return r;
}

TMyTagValue TagValueOf(TMyLibraryRecord &&r)
{
    TMyTagValue v;
    // Strings are moved out of the record, so the record's strings are left empty.
    v.FileName = std::move(r.FileName);
    v.FileSize = r.FileSize;
    v.FileWriteTime = r.FileWriteTime;
    v.FileCreateTime = r.FileCreateTime;
    v.MediaLength = r.MediaLength;
    v.MediaDuration = r.MediaDuration;
    v.VideoWidth = r.VideoWidth;
    v.VideoHeight = r.VideoHeight;
    v.VideoFrameRate = r.VideoFrameRate;
    v.Artist = std::move(r.Artist);
    v.Album = std::move(r.Album);
    v.AlbumArtist = std::move(r.AlbumArtist);
    v.Composer = std::move(r.Composer);
    v.Conductor = std::move(r.Conductor);
    v.Genre = std::move(r.Genre);
    v.Title = std::move(r.Title);
    v.Track = std::move(r.Track);
    v.Writer = std::move(r.Writer);
    return v;
}

TMyTagValue TagValueOf(const TMyLibraryRecord &r)
{
    // The record is copied first, so the caller's record is left untouched.
    return TagValueOf(TMyLibraryRecord(r));
}

bool LookupTag(TMyTag *&tag, const QString &fileName)
{
    TMyTagLibrary *library = CurrentConnection();
    if (!library)
        return false;
    TMyLibraryRecord record;
    const TLibraryResult result = library->Lookup(fileName, record);
    // NotFound is the normal miss and is not logged; Off cannot occur here, since
    // CurrentConnection returns only open connections.
    if (result != TLibraryResult::Ok) {
        if (result != TLibraryResult::NotFound)
            qCWarning(lcTagLibrary).noquote() << library->LastError();
        return false;
    }
    TMyTagValue value = TagValueOf(std::move(record));
    // With a null tag, a new TMyTag is created and handed back through tag; an existing tag is
    // overwritten in place.
    if (!tag)
        tag = new TMyTag();
    tag->AssignValue(std::move(value));
    return true;
}

void StoreTag(const TMyCustomTag &tag)
{
    TMyTagLibrary *library = CurrentConnection();
    if (!library)
        return;
    const TLibraryResult result = library->Store(LibraryRecordOf(tag));
    // Skipped, for a file that no longer exists, is silent; only Busy and Failed are logged.
    if (result == TLibraryResult::Busy || result == TLibraryResult::Failed)
        qCWarning(lcTagLibrary).noquote() << library->LastError();
}
