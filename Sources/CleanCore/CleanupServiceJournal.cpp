#include "CleanupServiceJournal.h"

#include "Platform/ErrorText.h"
#include "UnexpectedError.h"

#include <cerrno>
#include <new>

namespace CleanCore {

CleanupService::JournalProgress::JournalProgress(CleanupService &service, QString title, CleanupKind kind)
    : m_service(service)
    , m_title(std::move(title))
    , m_kind(kind)
{ }

CleanupService::JournalProgress::JournalProgress(CleanupService &service, const JournalEntry &entry)
    : m_service(service)
    , m_id(entry.id())
    , m_date(entry.date())
    , m_title(entry.title())
    , m_kind(entry.kind())
    , m_items(entry.items())
    , m_started(true)
    , m_inJournal(true)
{ }

void CleanupService::JournalProgress::moved(const std::vector<MovedItem> &moved)
{
    if (moved.size() == m_seenMoved)
        return;
    for (; m_seenMoved < moved.size(); ++m_seenMoved) {
        const MovedItem &item = moved[m_seenMoved];
        m_items.emplace_back(QUuid::createUuid(), item.originalPath(), item.trashedPath(), item.displayName(),
            item.sizeBytes());
    }
    if (!m_started) {
        m_id = QUuid::createUuid();
        m_date = m_service.m_now();
        m_started = true;
        // The first move is written at once: from here on a crash cannot leave the batch unrecorded.
        write();
        return;
    }
    changed();
}

void CleanupService::JournalProgress::stamped(size_t index, const QDateTime &restoredAt)
{
    const bool first = m_lastWrite == std::chrono::steady_clock::time_point();
    m_items.at(index).setRestoredAt(restoredAt);
    if (first)
        write();
    else
        changed();
}

std::optional<JournalError> CleanupService::JournalProgress::finish()
{
    if (!m_started)
        return std::nullopt;
    return write();
}

void CleanupService::JournalProgress::changed()
{
    if (std::chrono::steady_clock::now() - m_lastWrite >= m_service.m_journalInterval)
        write();
}

std::optional<JournalError> CleanupService::JournalProgress::write()
{
    const JournalEntry entry(m_id, m_date, m_kind, m_title, m_items);
    std::optional<JournalError> failure;
    try {
        // Every write reads first: a journal that cannot be read is left as it is, never replaced.
        if (m_inJournal) {
            m_service.m_journal->update(entry);
        } else {
            m_service.m_journal->append(entry);
            m_inJournal = true;
        }
    } catch (const JournalError &error) {
        failure = error;
    } catch (const std::bad_alloc &) {
        // A journal too large for memory: the moves stand, and the report says why it is unrecorded.
        failure = JournalError(ErrorText::description(ENOMEM), ENOMEM);
    } catch (...) {
        failure = JournalError(describeUnexpectedError(std::current_exception()), 0);
    }
    // Counted from the write's end: with a large journal the moves still get most of the time.
    m_lastWrite = std::chrono::steady_clock::now();
    return failure;
}

} // namespace CleanCore
