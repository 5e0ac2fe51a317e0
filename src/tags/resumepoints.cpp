/*
 * Keeps one resume point per file name in RESUME_TABLE of the calling thread's library connection,
 * using short-lived prepared statements. Each call builds a Statement, which takes the connection,
 * creates the table when it is absent and prepares its SQL; without a connection, or after an
 * error, Ok is false and the call gives up. A store stamps its row with a USED value one above the
 * highest present. It then trims the table to the kResumePointLimit rows with the highest USED, so
 * the points stored longest ago go first.
 */
#include "tags/resumepoints.h"

#include "tags/taglibrary.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <cmath>

Q_LOGGING_CATEGORY(lcResumePoints, "tavio.library.resume")

namespace {

constexpr const char *kCreateTable =
    "CREATE TABLE IF NOT EXISTS RESUME_TABLE (FILE_NAME VARCHAR PRIMARY KEY,POSITION DOUBLE,RATE DOUBLE,"
    "USED INTEGER);";
constexpr const char *kLookup = "SELECT POSITION,RATE FROM RESUME_TABLE WHERE FILE_NAME = ?1";
// The newest point has the highest USED.
constexpr const char *kStore =
    "INSERT OR REPLACE INTO RESUME_TABLE (FILE_NAME,POSITION,RATE,USED) "
    "VALUES (?1,?2,?3,(SELECT IFNULL(MAX(USED),0)+1 FROM RESUME_TABLE));";
// Keeps the ?1 rows with the highest USED. For example, with a limit of 1000 and 1001 rows, only
// the row with the lowest USED is deleted.
constexpr const char *kTrim =
    "DELETE FROM RESUME_TABLE WHERE FILE_NAME NOT IN "
    "(SELECT FILE_NAME FROM RESUME_TABLE ORDER BY USED DESC LIMIT ?1);";
constexpr const char *kForget = "DELETE FROM RESUME_TABLE WHERE FILE_NAME = ?1";
constexpr const char *kCount = "SELECT count(*) FROM RESUME_TABLE";

// One statement on the calling thread's connection, the table made first when needed.
class Statement {
public:
    // Without a library, both pointers stay null and nothing is logged. A failed create or prepare
    // is logged and makes Ok false. Because the table is created on every Statement, no separate
    // setup step is needed before the first lookup or store.
    explicit Statement(const char *sql)
    {
        TMyTagLibrary *library = CurrentLibraryConnection();
        m_db = library ? library->Database() : nullptr;
        if (!m_db)
            return;
        if (sqlite3_exec(m_db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            Warn();
            m_stmt = nullptr;
        }
    }
    // Finalizing a null statement does nothing, so a Statement that failed to prepare is destroyed
    // without harm.
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool Ok() const { return m_stmt != nullptr; }
    sqlite3_stmt *Get() const { return m_stmt; }
    void BindName(int param, const QString &fileName)
    {
        m_name = fileName.toUtf8();
        // The name is bound with its UTF-8 byte length, so a zero character inside it does not cut
        // the key short.
        sqlite3_bind_text(m_stmt, param, m_name.constData(), int(m_name.size()), SQLITE_STATIC);
    }
    // Steps once; the result code. An error is logged.
    int Step()
    {
        const int rc = sqlite3_step(m_stmt);
        // SQLITE_ROW and SQLITE_DONE are both normal outcomes; only other codes are logged.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            Warn();
        return rc;
    }

private:
    void Warn() { qCWarning(lcResumePoints, "resume points: %s", sqlite3_errmsg(m_db)); }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QByteArray m_name;  // the bound text stays here while the statement may read it
};

bool Finite(double v) { return std::isfinite(v); }

} // namespace

// The row is read through the same UTF-8 key that StoreResumePoint binds, so only an exactly equal
// name matches.
bool LookupResumePoint(const QString &fileName, TMyResumePoint &point)
{
    Statement s(kLookup);
    if (!s.Ok())
        return false;
    s.BindName(1, fileName);
    if (s.Step() != SQLITE_ROW)
        return false;
    const double position = sqlite3_column_double(s.Get(), 0);
    const double rate = sqlite3_column_double(s.Get(), 1);
    // A NULL column reads as 0.0. A row with a NULL rate is therefore refused, while a position of
    // exactly 0 is accepted.
    if (!Finite(position) || !Finite(rate) || position < 0 || rate <= 0)
        return false;  // not a point this program wrote
    point = {position, rate};
    return true;
}

bool StoreResumePoint(const QString &fileName, const TMyResumePoint &point)
{
    // These are refused before the database is touched, so a NaN position never reaches the table.
    if (fileName.isEmpty() || !Finite(point.Position) || !Finite(point.Rate))
        return false;
    Statement store(kStore);
    if (!store.Ok())
        return false;
    store.BindName(1, fileName);
    sqlite3_bind_double(store.Get(), 2, point.Position);
    sqlite3_bind_double(store.Get(), 3, point.Rate);
    if (store.Step() != SQLITE_DONE)
        return false;
    // A failed trim does not undo the store, and the call still returns true. The next store runs
    // the trim again.
    Statement trim(kTrim);
    if (trim.Ok()) {
        sqlite3_bind_int(trim.Get(), 1, kResumePointLimit);
        trim.Step();
    }
    return true;
}

void ForgetResumePoint(const QString &fileName)
{
    Statement s(kForget);
    if (!s.Ok())
        return;
    s.BindName(1, fileName);
    // A failure here is only logged by Step; the caller is not told.
    s.Step();
}

int ResumePointCount()
{
    Statement s(kCount);
    // The result is -1 both without a library and when counting fails.
    if (!s.Ok() || s.Step() != SQLITE_ROW)
        return -1;
    return sqlite3_column_int(s.Get(), 0);
}
