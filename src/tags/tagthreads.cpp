/*
 * Moves tag work off the GUI thread in two ways. TMyTagRefresh walks a range of a list on a
 * T_MyInfoUpdate thread. For each entry it decides, from one file status query and one library
 * lookup, whether to use the library's record, measure only media information, take over the tags
 * the list already shows, read the file fully, or mark the entry missing; reports come back in
 * batches to ApplyReports through queued calls, and records to store are written in batched
 * transactions. TMyTagFetch reads a single entry on a T_MyInfoGet thread and delivers the tags
 * first and the media information second. Both owners give each thread a generation number and
 * raise their own on every stop or restart, so results still queued from an older thread are
 * dropped on arrival.
 */
#include "tags/tagthreads.h"

#include "lists/mywstrings.h"
#include "lists/showntext.h"
#include "platform/appstate.h"
#include "platform/files.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QMetaObject>

#include <algorithm>
#include <exception>
#include <optional>

Q_LOGGING_CATEGORY(lcTagThreads, "tavio.tags")

namespace {

// Reports travel in small batches so that a walk over cached entries does not flood the event
// queue; a batch also goes out before every slow read so that the window keeps up.
constexpr size_t kReportBatch = 64;
// Checked after every entry: the reports go out once 64 have gathered or 40 ms have passed since
// the last post, whichever comes first.
constexpr qint64 kReportIntervalMs = 40;
// Stores are collected and written in one transaction; the write lock is held only while a batch
// is written, never across a file read.
constexpr size_t kStoreBatch = 128;
// The 250 ms count from the first record added to an empty batch (Pending::since), so no record
// waits much longer than that when files read quickly.
constexpr qint64 kStoreIntervalMs = 250;

// A duration below this was never measured (or could not be).
constexpr double kMeasured = 0.001;

// A directory with the entry's name counts as a missing file.
bool IsFile(const platform::FileStatus &status)
{
    return status.exists && !status.isDir;
}

// Zeroes the media fields, so the value reads as unmeasured (duration below kMeasured) wherever it
// is checked later.
void ClearMediaInfo(TMyTagValue &value)
{
    value.MediaDuration = 0.0;
    value.MediaLength = 0;
    value.VideoWidth = 0;
    value.VideoHeight = 0;
    value.VideoFrameRate = 0.0;
}

} // namespace

// The index is zero-based but shown one-based: index 0 of 10 shows "[1/10]".
QString TagProgressText(int index, int count, const QString &fileName)
{
    return QStringLiteral("タグ取得中[%1/%2] %3").arg(index + 1).arg(count).arg(ShownText(fileName));
}

// ---- T_MyInfoUpdate -----------------------------------------------------------------------------

struct T_MyInfoUpdate::Pending {
    std::vector<TMyLibraryRecord> records;
    // Maps a file name to its position in records, so the batch holds one record per name and a
    // later Add for the same name replaces the earlier one in place.
    QHash<QString, size_t> byName;
    QElapsedTimer since;

    void Add(TMyLibraryRecord record)
    {
        const auto found = byName.constFind(record.FileName);
        if (found != byName.cend()) {
            records[*found] = std::move(record);
            return;
        }
        if (records.empty())
            since.start();
        byName.insert(record.FileName, records.size());
        records.push_back(std::move(record));
    }
    // The pointer aims into records and holds only until the next Add or Clear; run copies the
    // record at once.
    const TMyLibraryRecord *Find(const QString &fileName) const
    {
        const auto found = byName.constFind(fileName);
        return found == byName.cend() ? nullptr : &records[*found];
    }
    void Clear()
    {
        records.clear();
        byName.clear();
    }
};

T_MyInfoUpdate::T_MyInfoUpdate(TMyTagRefresh *owner, quint64 generation, std::vector<TTagWalkItem> items,
                               int busyTimeoutMs)
    : m_owner(owner), m_generation(generation), m_items(std::move(items)), m_busyTimeoutMs(busyTimeoutMs)
{
}

bool T_MyInfoUpdate::StopRequested() const
{
    return m_stop.load(std::memory_order_relaxed) || platform::IsTerminating();
}

// The batch is moved into a shared const vector so the queued lambda can be copied cheaply; the
// moved-from vector is cleared so it can be reused. The generation travels with the batch so
// ApplyReports can tell a stale batch apart.
void T_MyInfoUpdate::PostReports(std::vector<TTagReport> &reports)
{
    if (reports.empty())
        return;
    auto batch = std::make_shared<const std::vector<TTagReport>>(std::move(reports));
    reports.clear();
    TMyTagRefresh *owner = m_owner;
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(owner, [owner, generation, batch] { owner->ApplyReports(generation, *batch); },
                              Qt::QueuedConnection);
}

// Busy and Failed are each logged once per walk. The batch is cleared whatever the result, and
// also when there is no connection, so refused records are never retried.
void T_MyInfoUpdate::FlushStores(TMyTagLibrary *library, Pending &pending)
{
    if (pending.records.empty())
        return;
    if (library) {
        const TLibraryResult result = library->StoreMany(pending.records);
        if (result == TLibraryResult::Busy && !m_busyLogged) {
            // Most likely a second player storing into the same library; the records are only a
            // cache, so this walk goes on without them.
            m_busyLogged = true;
            qCWarning(lcTagThreads).noquote()
                << QStringLiteral("tag library busy (%1); %2 records not stored")
                       .arg(library->LastError())
                       .arg(pending.records.size());
        } else if (result == TLibraryResult::Failed && !m_errorLogged) {
            m_errorLogged = true;
            qCWarning(lcTagThreads).noquote() << QStringLiteral("tag library: %1").arg(library->LastError());
        }
    }
    pending.Clear();
}

namespace {

struct Decision {
    TTagAction action = TTagAction::FromLibrary;
    bool store = false;
    bool changed = false;
    // A copy rather than a pointer, because a record taken from pending must outlive later Adds.
    std::optional<TMyLibraryRecord> record;  // the library's record, when it has one
};

} // namespace

void T_MyInfoUpdate::run()
{
    // The connection may be null (library off or not openable now); the walk still reads files and
    // reports, but stores nothing.
    std::unique_ptr<TMyTagLibrary> library = OpenLibraryConnection(m_busyTimeoutMs);
    Pending pending;
    std::vector<TTagReport> reports;
    QElapsedTimer sincePost;
    sincePost.start();

    for (const TTagWalkItem &item : m_items) {
        if (StopRequested())
            break;
        try {
            // The decision: one status query and one lookup, no file read.
            const platform::FileStatus status = platform::GetFileStatus(item.FileName);
            const bool exists = IsFile(status);
            Decision d;
            // A record added earlier in this walk and not yet flushed (the same file listed twice)
            // is newer than the library's, so it is checked first.
            if (const TMyLibraryRecord *waiting = pending.Find(item.FileName)) {
                d.record = *waiting;
            } else if (library) {
                TMyLibraryRecord record;
                const TLibraryResult found = library->Lookup(item.FileName, record);
                if (found == TLibraryResult::Ok) {
                    d.record = std::move(record);
                } else if (found != TLibraryResult::NotFound && !m_errorLogged) {
                    m_errorLogged = true;
                    qCWarning(lcTagThreads).noquote() << QStringLiteral("tag library: %1").arg(library->LastError());
                }
            }
            // What the list showed differs from the record it gets now.
            const auto shownDiffers = [&](const TMyLibraryRecord &r) {
                // True when the entry had no tag, had no tag read from the file, or its time or
                // size differ from the record. Example: equal times, shown size 1000, record size
                // 1200 gives true.
                return !item.HasTag || !item.Shown || item.WriteTime != r.FileWriteTime || item.FileSize != r.FileSize;
            };

            if (!exists) {
                d.action = TTagAction::Missing;
                // With no record, a missing file is always reported as changed.
                d.changed = d.record ? shownDiffers(*d.record) : true;
            } else if (d.record && d.record->FileWriteTime == status.writeTime && d.record->FileSize == status.size) {
                // Current record (any difference in time or size means another version of the file,
                // older times included, as copies that keep their times bring).
                if (d.record->MediaDuration < kMeasured) {
                    // The record matches the file but its duration was never measured: only the
                    // media information is read, and the result is stored.
                    d.action = TTagAction::MediaOnly;
                    d.store = true;
                    d.changed = true;
                } else {
                    d.action = TTagAction::FromLibrary;
                    d.changed = shownDiffers(*d.record);
                }
            } else if (item.Shown && item.WriteTime == status.writeTime && item.FileSize == status.size) {
                // The library lacks this version, but the list holds tags read from it: store those.
                d.action = TTagAction::TakenOver;
                d.store = true;
                // The shown tags count as changed only when their duration is unmeasured, because
                // only then does the switch below measure it.
                d.changed = item.Shown->MediaDuration < kMeasured;
            } else {
                d.action = TTagAction::ReadFully;
                d.store = true;
                d.changed = true;
            }

            if (StopRequested())
                break;

            TTagReport report;
            report.Index = item.Index;
            report.FileName = item.FileName;
            report.Action = d.action;
            report.Store = d.store;
            report.Changed = d.changed;
            // A slow action first sends every report gathered so far, so the window is up to date
            // before the read blocks this thread.
            const bool slow = d.action == TTagAction::ReadFully || d.action == TTagAction::MediaOnly ||
                              (d.action == TTagAction::TakenOver && d.changed);
            if (slow) {
                PostReports(reports);
                sincePost.restart();
            }
            switch (d.action) {
            case TTagAction::FromLibrary:
                report.Value = TagValueOf(*d.record);
                break;
            case TTagAction::Missing:
                if (d.record) {
                    report.Value = TagValueOf(*d.record);
                } else {
                    // Neither a record nor a file: the entry gets a fresh tag of its name with the
                    // media fields zeroed.
                    TMyTag empty(item.FileName);
                    report.Value = empty.GetValue();
                    ClearMediaInfo(report.Value);
                }
                break;
            case TTagAction::MediaOnly: {
                TMyTag2 work(TagValueOf(*d.record));
                work.ReadMediaInfo();
                report.Value = work.GetValue();
                break;
            }
            case TTagAction::TakenOver: {
                TMyTag2 work(TagValueOf(*item.Shown));
                if (d.changed)
                    work.ReadMediaInfo();
                report.Value = work.GetValue();
                break;
            }
            case TTagAction::ReadFully: {
                TMyTag2 work(item.FileName);
                report.Value = work.GetValue();
                break;
            }
            }
            // The stored record is made from the reported value, so the library keeps exactly what
            // the list is about to show.
            if (d.store)
                pending.Add(LibraryRecordOf(report.Value));

            // A stop after the read drops the report, but the record stays in pending and is
            // written by the flush after the loop.
            if (StopRequested())
                break;
            reports.push_back(std::move(report));
        } catch (const std::exception &e) {
            qCWarning(lcTagThreads).noquote()
                << QStringLiteral("tag refresh: %1: %2").arg(item.FileName, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            qCWarning(lcTagThreads).noquote() << QStringLiteral("tag refresh: %1: failed").arg(item.FileName);
        }

        if (reports.size() >= kReportBatch || (!reports.empty() && sincePost.elapsed() >= kReportIntervalMs)) {
            PostReports(reports);
            sincePost.restart();
        }
        if (pending.records.size() >= kStoreBatch ||
            (!pending.records.empty() && pending.since.elapsed() >= kStoreIntervalMs))
            FlushStores(library.get(), pending);
    }

    // What was read is kept, also when the walk was stopped.
    FlushStores(library.get(), pending);
    // The lambdas capture copies of the owner and generation rather than the thread object, which
    // the owner deletes once WorkerDone has run.
    TMyTagRefresh *owner = m_owner;
    const quint64 generation = m_generation;
    // A stopped walk posts neither its remaining reports nor WalkComplete, but WorkerDone is
    // always posted so that the owner can join the thread.
    if (!StopRequested()) {
        PostReports(reports);
        QMetaObject::invokeMethod(owner, [owner, generation] { owner->WalkComplete(generation); },
                                  Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(owner, [owner, generation] { owner->WorkerDone(generation); }, Qt::QueuedConnection);
}

// ---- TMyTagRefresh ------------------------------------------------------------------------------

TMyTagRefresh::TMyTagRefresh(QObject *parent) : QObject(parent) {}

// The generation is raised first so that results still queued find a mismatch. All retired threads
// are asked to stop before any wait, so they wind down in parallel while the current thread is
// joined without a signal.
TMyTagRefresh::~TMyTagRefresh()
{
    ++m_generation;
    for (T_MyInfoUpdate *thread : m_retired)
        thread->RequestStop();
    if (m_thread)
        Join(false);
    for (T_MyInfoUpdate *thread : m_retired) {
        thread->wait();
        delete thread;
    }
}

// A null list still ends the running walk and stores the null, so later reports are dropped;
// nothing starts and false is returned.
bool TMyTagRefresh::Start(TMyWStrings *list, int lastIndex, int firstIndex)
{
    Stop();
    m_complete = false;
    ++m_generation;
    m_list = list;
    if (!list)
        return false;

    // Last -1 is the last entry; any other last index is clamped to first..count - 1.
    const int count = list->Count();
    const int first = std::max(firstIndex, 0);
    // Example with count 10: first 3 and lastIndex 20 give last 9; lastIndex 1 gives last 3. With
    // first 12 the last is 9, the range is empty, and the thread soon reports the walk complete.
    const int last = lastIndex == -1 ? count - 1 : std::min(std::max(lastIndex, first), count - 1);
    std::vector<TTagWalkItem> items;
    if (last >= first)
        items.reserve(size_t(last - first + 1));
    for (int i = first; i <= last; ++i) {
        TTagWalkItem item;
        item.Index = i;
        item.FileName = list->Get(i);
        // A tag of any other kind, or no object, leaves HasTag false, so the entry always counts
        // as changed.
        if (const auto *tag = dynamic_cast<const TMyCustomTag *>(list->GetObject(i))) {
            item.HasTag = true;
            item.WriteTime = tag->FileWriteTime;
            item.FileSize = tag->FileSize;
            // Only a tag with a title of its own was read from the file; a tag made from the folder
            // listing holds nothing worth storing.
            if (!tag->Texts().Title.isEmpty() && tag->FileName == item.FileName)
                item.Shown = std::make_unique<TMyLibraryRecord>(LibraryRecordOf(*tag));
        }
        items.push_back(std::move(item));
    }

    m_thread = new T_MyInfoUpdate(this, m_generation, std::move(items), m_busyTimeoutMs);
    m_thread->start(m_priority);
    return true;
}

// Blocks until the walk's thread has ended.
void TMyTagRefresh::Stop()
{
    if (!m_thread)
        return;
    ++m_generation;  // whatever the stopped walk still has on its way is dropped
    Join(true);
}

// Unlike Stop this does not wait: the thread is parked in m_retired and is joined when its
// WorkerDone arrives, or in the destructor.
void TMyTagRefresh::Retire()
{
    if (!m_thread)
        return;
    ++m_generation;
    m_thread->RequestStop();
    m_retired.push_back(m_thread);
    m_thread = nullptr;
    Q_EMIT threadFinished();
}

// m_thread is cleared before the wait, so a WorkerDone still queued for this thread finds no
// current thread and does nothing.
void TMyTagRefresh::Join(bool notify)
{
    T_MyInfoUpdate *thread = m_thread;
    m_thread = nullptr;
    thread->RequestStop();
    thread->wait();
    delete thread;
    if (notify)
        Q_EMIT threadFinished();
}

// Every report is checked on its own, because a tagProgress handler may change the list or the
// generation between two reports.
void TMyTagRefresh::ApplyReports(quint64 generation, const std::vector<TTagReport> &reports)
{
    for (const TTagReport &r : reports) {
        // A handler of tagProgress may stop or restart the walk: check for every report.
        if (generation != m_generation || !m_list) {
            ++m_counts.Dropped;
            continue;
        }
        // The slot must still hold the same file name, or the list changed after the walk began
        // and the report no longer belongs there.
        if (r.Index < 0 || r.Index >= m_list->Count() || m_list->Get(r.Index) != r.FileName) {
            ++m_counts.Dropped;
            continue;
        }
        TObject *object = m_list->GetObject(r.Index);
        auto *tag = dynamic_cast<TMyCustomTag *>(object);
        // For a takeover only the media fields are copied, and only while the entry still shows
        // the file version the walk took over; MediaLength is rounded from the duration.
        if (r.Action == TTagAction::TakenOver) {
            // The entry holds these tags already; only measured media information is new, and only
            // while the entry still describes the version the walk took over.
            if (tag && tag->FileWriteTime == r.Value.FileWriteTime && tag->FileSize == r.Value.FileSize) {
                tag->MediaDuration = r.Value.MediaDuration;
                tag->MediaLength = DurationSecondsNearest(r.Value.MediaDuration);
                tag->VideoWidth = r.Value.VideoWidth;
                tag->VideoHeight = r.Value.VideoHeight;
                tag->VideoFrameRate = r.Value.VideoFrameRate;
            } else {
                ++m_counts.Dropped;
                continue;
            }
        } else if (tag) {
            tag->AssignValue(r.Value);
        } else if (!object) {
            m_list->PutObject(r.Index, new TMyTag(r.Value));
        } else {
            // Counted as dropped as well, so Applied plus Dropped equals the number of reports
            // received.
            ++m_counts.Dropped;  // some other kind of object: not ours to replace
            continue;
        }
        ++m_counts.Applied;
        switch (r.Action) {
        case TTagAction::FromLibrary: ++m_counts.FromLibrary; break;
        case TTagAction::MediaOnly: ++m_counts.MediaOnly; break;
        case TTagAction::ReadFully: ++m_counts.ReadFully; break;
        case TTagAction::TakenOver: ++m_counts.TakenOver; break;
        case TTagAction::Missing: ++m_counts.Missing; break;
        }
        // Emitted once per applied report, carrying whether the record was to be stored and
        // whether the shown value changed.
        Q_EMIT tagProgress(r.Index, r.Store, r.Changed);
    }
}

// A completion from an older walk is ignored, so tagsComplete always belongs to the current walk.
void TMyTagRefresh::WalkComplete(quint64 generation)
{
    if (generation != m_generation)
        return;
    m_complete = true;
    Q_EMIT tagsComplete();
}

// Start, Stop and Retire each raise the generation, so a generation names exactly one thread and
// finds its retired thread here.
void TMyTagRefresh::WorkerDone(quint64 generation)
{
    // A worker posts its end as the last thing it does: a retired one is joined now, its thread
    // ends a moment later.
    const auto retired = std::find_if(m_retired.begin(), m_retired.end(),
                                      [generation](T_MyInfoUpdate *t) { return t->Generation() == generation; });
    if (retired != m_retired.end()) {
        T_MyInfoUpdate *thread = *retired;
        m_retired.erase(retired);
        thread->wait();
        delete thread;
        return;
    }
    // A thread already joined by Stop or Retire, or an older one, is ignored; only the current
    // walk's end joins it and signals threadFinished.
    if (generation != m_generation || !m_thread)
        return;
    Join(true);
}

// ---- T_MyInfoGet --------------------------------------------------------------------------------

T_MyInfoGet::T_MyInfoGet(TMyTagFetch *owner, quint64 generation, int index, QString fileName, bool readFully,
                         bool mediaOnly, std::unique_ptr<TMyTagValue> copy)
    : m_owner(owner), m_generation(generation), m_index(index), m_fileName(std::move(fileName)),
      m_readFully(readFully), m_mediaOnly(mediaOnly), m_copy(std::move(copy))
{
}

bool T_MyInfoGet::StopRequested() const
{
    return m_stop.load(std::memory_order_relaxed) || platform::IsTerminating();
}

// Nothing is posted after a stop. A null value means the fetch read nothing; it goes in a shared
// pointer so the queued lambda stays copyable.
void T_MyInfoGet::Post(bool fileInfo, std::unique_ptr<TMyTagValue> value)
{
    if (StopRequested())
        return;
    TMyTagFetch *owner = m_owner;
    const quint64 generation = m_generation;
    const int index = m_index;
    const QString fileName = m_fileName;
    std::shared_ptr<TMyTagValue> shared(std::move(value));
    QMetaObject::invokeMethod(
        owner, [=] { owner->Deliver(generation, index, fileName, fileInfo, shared); }, Qt::QueuedConnection);
}

void T_MyInfoGet::run()
{
    Work();
    m_done.store(true, std::memory_order_release);
}

// Always posts two stages, tags then file information, unless stopped between them.
void T_MyInfoGet::Work()
{
    try {
        if (StopRequested())
            return;
        if (m_readFully) {
            TMyTag2 work;
            // The qualified call reads only the tags, without media, so the panel can show them
            // before the slower measurement.
            work.TMyTag::ReadFromFile(m_fileName);  // the tags only; the panel shows them at once
            Post(false, std::make_unique<TMyTagValue>(work.GetValue()));
            if (StopRequested())
                return;
            TMyTagValue value;
            // For a file that is not found the media fields are zeroed, so the entry does not show
            // stale measurements.
            if (work.FileFound()) {
                work.ReadMediaInfo();
                value = work.GetValue();
            } else {
                value = work.GetValue();
                ClearMediaInfo(value);
            }
            Post(true, std::make_unique<TMyTagValue>(std::move(value)));
        } else if (!m_mediaOnly || !m_copy) {
            Post(false, nullptr);
            Post(true, nullptr);
        } else {
            // The measurement works on a copy of the entry's current tag, so the tags are posted
            // at once unchanged.
            TMyTag2 work(*m_copy);
            Post(false, std::make_unique<TMyTagValue>(*m_copy));
            if (StopRequested())
                return;
            work.ReadMediaInfo();
            Post(true, std::make_unique<TMyTagValue>(work.GetValue()));
        }
    } catch (const std::exception &e) {
        qCWarning(lcTagThreads).noquote()
            << QStringLiteral("entry information: %1: %2").arg(m_fileName, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        qCWarning(lcTagThreads).noquote() << QStringLiteral("entry information: %1: failed").arg(m_fileName);
    }
}

// ---- TMyTagFetch --------------------------------------------------------------------------------

TMyTagFetch::TMyTagFetch(QObject *parent) : QObject(parent) {}

TMyTagFetch::~TMyTagFetch()
{
    StopAll();
}

// Earlier fetches are cancelled without waiting and finished threads are reaped. The file is read
// fully unless the entry's tag is current: it has a title, the same file name and the file's time
// and size. A current tag with an unmeasured duration gets only its media measured.
bool TMyTagFetch::Fetch(TMyWStrings *list, int index)
{
    Cancel();
    Reap();
    if (!list || index < 0 || index >= list->Count())
        return false;
    m_list = list;

    const QString fileName = list->Get(index);
    bool readFully = true;
    bool mediaOnly = false;
    std::unique_ptr<TMyTagValue> copy;
    const platform::FileStatus status = platform::GetFileStatus(fileName);
    const auto *tag = dynamic_cast<const TMyCustomTag *>(list->GetObject(index));
    if (IsFile(status) && tag && tag->FileName == fileName && !tag->Texts().Title.isEmpty() &&
        tag->FileWriteTime == status.writeTime && tag->FileSize == status.size) {
        readFully = false;
        if (tag->MediaDuration < kMeasured) {
            copy = std::make_unique<TMyTagValue>(tag->GetValue());
            mediaOnly = true;
        }
    }
    m_lastReadFully = readFully;
    m_lastMediaOnly = mediaOnly;

    auto *thread = new T_MyInfoGet(this, m_generation, index, fileName, readFully, mediaOnly, std::move(copy));
    // The finished signal is queued to the owner's thread, where Reap deletes the thread.
    connect(thread, &QThread::finished, this, &TMyTagFetch::Reap, Qt::QueuedConnection);
    m_threads.push_back(thread);
    thread->start(QThread::NormalPriority);
    return true;
}

// Does not wait: running threads finish on their own, and their results meet a raised generation.
void TMyTagFetch::Cancel()
{
    ++m_generation;
    for (T_MyInfoGet *thread : m_threads)
        thread->RequestStop();
}

void TMyTagFetch::StopAll()
{
    Cancel();
    for (T_MyInfoGet *thread : m_threads) {
        thread->wait();
        delete thread;
    }
    m_threads.clear();
}

// Done is set as the last step of run, so the wait that follows returns almost at once.
void TMyTagFetch::Reap()
{
    std::erase_if(m_threads, [](T_MyInfoGet *thread) {
        if (!thread->Done())
            return false;
        thread->wait();
        delete thread;
        return true;
    });
}

// Stale generations and slots that changed since the fetch began are dropped. The tag passed with
// the signals is local and ends when Deliver returns.
void TMyTagFetch::Deliver(quint64 generation, int index, const QString &fileName, bool fileInfo,
                          const std::shared_ptr<TMyTagValue> &value)
{
    if (generation != m_generation || !m_list)
        return;
    if (index < 0 || index >= m_list->Count() || m_list->Get(index) != fileName)
        return;
    if (!value) {
        if (fileInfo)
            Q_EMIT entryFileInfo(index, nullptr);
        else
            Q_EMIT entryTags(index, nullptr);
        return;
    }
    const TMyTag tag(*value);
    // The tags stage only signals; the entry's object is updated at the file information stage,
    // with either the full read or the measurement.
    if (!fileInfo) {
        Q_EMIT entryTags(index, &tag);
        return;
    }
    TObject *object = m_list->GetObject(index);
    if (auto *entryTag = dynamic_cast<TMyCustomTag *>(object))
        entryTag->Assign(tag);
    else if (!object)
        m_list->PutObject(index, new TMyTag(tag));
    Q_EMIT entryFileInfo(index, &tag);
}
