#include "CleanupServiceJournal.h"

#include "Platform/ErrorText.h"
#include "UnexpectedError.h"

#include <cerrno>
#include <new>

namespace CleanCore {

namespace {

// At most this many changes wait for a sync of the record, however short the interval.
constexpr int kSyncEvery = 200;

// The journal's error of a write; a journal too large for memory, or a fault nobody planned for, as well.
template <typename Write> std::optional<JournalError> journalErrorOf(Write write)
{
    try {
        write();
    } catch (const JournalError &error) {
        return error;
    } catch (const std::bad_alloc &) {
        return JournalError(ErrorText::description(ENOMEM), ENOMEM);
    } catch (...) {
        return JournalError(describeUnexpectedError(std::current_exception()), 0);
    }
    return std::nullopt;
}

} // namespace

CleanupService::JournalProgress::JournalProgress(CleanupService &service, QString title, CleanupKind kind)
    : m_service(service)
    , m_isUndo(false)
    , m_title(std::move(title))
    , m_kind(kind)
{ }

CleanupService::JournalProgress::JournalProgress(CleanupService &service, const JournalEntry &entry)
    : m_service(service)
    , m_isUndo(true)
    , m_id(entry.id())
    , m_date(entry.date())
    , m_title(entry.title())
    , m_kind(entry.kind())
    , m_items(entry.items())
    , m_started(true)
{ }

CleanupService::JournalProgress::~JournalProgress() = default;

JournalEntry CleanupService::JournalProgress::entry() const
{
    return JournalEntry(m_id, m_date, m_kind, m_title, m_items);
}

void CleanupService::JournalProgress::moved(const std::vector<MovedItem> &moved)
{
    if (moved.size() == m_seenMoved)
        return;
    if (!m_started) {
        m_id = QUuid::createUuid();
        m_date = m_service.m_now();
        m_started = true;
    }
    std::vector<JournalItem> added;
    for (; m_seenMoved < moved.size(); ++m_seenMoved) {
        const MovedItem &item = moved[m_seenMoved];
        added.emplace_back(QUuid::createUuid(), item.originalPath(), item.trashedPath(), item.displayName(),
            item.sizeBytes());
        m_items.push_back(added.back());
    }
    record(Change::moved, std::move(added), std::nullopt);
}

void CleanupService::JournalProgress::restoring(
    size_t index, const std::optional<FileIdentity> &identity, const QDateTime &restoredAt)
{
    JournalItem item = m_items.at(index);
    item.setRestoredAt(restoredAt);
    record(Change::restoring, { item }, identity);
}

void CleanupService::JournalProgress::stamped(size_t index, const QDateTime &restoredAt)
{
    m_items.at(index).setRestoredAt(restoredAt);
    record(Change::restored, { m_items.at(index) }, std::nullopt);
}

void CleanupService::JournalProgress::record(
    Change change, std::vector<JournalItem> items, const std::optional<FileIdentity> &identity)
{
    if (m_recordingFailed)
        return;
    const std::optional<JournalError> error = journalErrorOf([&] {
        const bool first = !m_recording;
        if (first)
            m_recording = m_service.m_journal->startRecording();
        const JournalEntry fragment(m_id, m_date, m_kind, m_title, std::move(items));
        switch (change) {
        case Change::moved:
            m_recording->addMoved(fragment);
            break;
        case Change::restoring:
            m_recording->addRestoring(fragment, identity);
            break;
        case Change::restored:
            m_recording->addRestored(fragment);
            break;
        }
        // In the file already, safe from a kill; synced now and then, so that a power loss too takes
        // at most the last interval.
        const auto now = std::chrono::steady_clock::now();
        if (first || ++m_unsynced >= kSyncEvery || now - m_lastSync >= m_service.m_journalInterval) {
            m_recording->sync();
            m_unsynced = 0;
            m_lastSync = now;
        }
    });
    if (error) {
        // The whole entry still goes to the journal at the end; a record half written is no use.
        m_recordingFailed = true;
        if (m_recording)
            m_recording->discard();
        m_recording.reset();
    }
}

std::optional<JournalError> CleanupService::JournalProgress::finish()
{
    if (!m_started)
        return std::nullopt;
    const std::optional<JournalError> error = journalErrorOf([&] {
        m_service.m_journal->commit(
            entry(), m_isUndo ? JournalStore::Commit::undo : JournalStore::Commit::batch, m_recording.get());
    });
    // Not folded: the report says so, and the record does not bring the entry back behind its back.
    if (error && m_recording)
        m_recording->discard();
    m_recording.reset();
    return error;
}

} // namespace CleanCore
