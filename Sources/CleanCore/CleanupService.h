#pragma once

#include "AppRecords.h"
#include "BatchPlaces.h"
#include "DuplicateRecords.h"
#include "JournalRecords.h"
#include "Platform/FileIdentity.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace CleanCore {

class FileError;
class FileManager;
class JournalStore;
class RunningApplications;

// The only component that changes the disk on the user's behalf. Every item is checked again at the
// moment of its move, moved into the Trash (never deleted) or back out of it without replacing
// anything, and every batch that moved something becomes one journal entry.
//
// Nothing here throws: every refusal and failure is a TrashFailure of the returned report. The
// operations are synchronous and meant for a background thread; the fields never change, so one
// service may be shared, but the model runs one cleanup or undo at a time.
class CleanupService {
public:
    using Clock = std::function<QDateTime()>;

    // No journal: the default journal under homeDirectory. No application roots: the application
    // folders that exist now, looked up once for the service's whole life. No clock: the current
    // time. No running-application source: the processes of this user (/proc).
    CleanupService(std::shared_ptr<FileManager> fileManager, QString homeDirectory,
        std::shared_ptr<JournalStore> journal = nullptr,
        std::optional<QStringList> applicationRoots = std::nullopt, Clock now = nullptr,
        std::shared_ptr<const RunningApplications> runningApplications = nullptr);
    ~CleanupService();
    CleanupService(const CleanupService &) = delete;
    CleanupService &operator=(const CleanupService &) = delete;

    const std::shared_ptr<FileManager> &fileManager() const { return m_fileManager; }
    const QString &homeDirectory() const { return m_homeDirectory; }
    const std::shared_ptr<JournalStore> &journal() const { return m_journal; }
    const QStringList &applicationRoots() const { return m_applicationRoots; }

    // Journal entry "Удаление приложений".
    TrashReport trashApplications(const std::vector<InstalledApp> &apps);
    // Journal entry "Очистка остатков".
    TrashReport trashResidues(const std::vector<ResidueItem> &items);
    // Each group's kept copy is verified first (size and a fresh SHA-256); only then are its copies
    // verified one by one and moved. roots are the folders of the search that found the groups.
    // Journal entry "Очистка дубликатов".
    TrashReport trashDuplicates(const std::vector<DuplicateCleanupGroup> &groups, const QStringList &roots);
    // Puts the items of one journal entry back where they were and stamps them restored. Never
    // replaces anything at the original path.
    UndoReport undo(const QUuid &entryID);

    // A batch records each move as it goes, in a record beside the journal that a kill cannot lose,
    // and syncs it to the disk after its first move, then whenever this much time has passed (or 200
    // moves wait), and folds it into the journal at its end; an undo records its stamps the same way.
    // So a power loss takes at most this interval of records. Tests set 0: synced after every item.
    void setJournalInterval(std::chrono::milliseconds interval) { m_journalInterval = interval; }

private:
    // Where an item lies in the Trash after a successful move (none when the move did not say).
    struct MoveResult {
        bool success = false;
        std::optional<QString> trashedPath;
        int errorCode = 0;
        QString errorPath;
    };

    // One item of a batch: its path as given, its display name and the check of its kind (called
    // with the standardised path; a text is the refusal).
    // The allowed folder it may be taken from and its identity from the scan (none: taken when the batch
    // first reaches it).
    struct BatchItem {
        QString path;
        QString displayName;
        std::function<std::optional<QString>(const QString &standardizedPath)> validate;
        QString place;
        std::optional<FileIdentity> identity;
    };

    // The journal entry of a running batch or undo, written as it grows. A batch drops the journal's
    // errors: the moves have happened and stay in the report either way.
    class JournalProgress;

    TrashReport trashBatch(const std::vector<BatchItem> &items, CleanupKind kind, const QString &title);

    std::optional<QString> validationErrorForApplication(
        const QString &bundle, const QString &expectedBundleID) const;
    std::optional<QString> validationErrorForResidue(const QString &path, ResidueKind kind) const;
    // With `entry`, the content is hashed from the entry's folder, never through a link, and must be the
    // `listed` file.
    std::optional<QString> validationErrorForDuplicate(const QString &path, const QString &expectedHash,
        qint64 expectedSize, const QStringList &canonicalRoots, const BatchPlaces::Entry *entry = nullptr,
        const std::optional<FileIdentity> &listed = std::nullopt) const;

    // Moves the entry out of its held folder, and only while it is the listed file; place names it.
    MoveResult moveToTrash(const BatchPlaces::Entry &entry, const FileIdentity &listed, const QString &place);
    // The application folder that holds the bundle, by text first; empty when none does.
    QString applicationPlace(const QString &bundle) const;
    // The search folder that holds the copy, by text first; empty when none does.
    static QString duplicatePlace(const QString &path, const QStringList &canonicalRoots);
    // The item's canonical folder and its own last component (a link itself is not followed): the path the
    // checks read and the move is named by. Which file moves is settled by the held folder, not by it.
    static QString checkedPlace(const QString &path);
    // Measures the accepted item at `place` (checkedPlace of `path`), moves the entry if it is still the
    // listed file and adds its moved or failure entry under `path`. No identity: the item could not be
    // read when the batch reached it.
    void measureAndMove(const QString &path, const QString &place, const BatchPlaces::Entry &entry,
        const std::optional<FileIdentity> &listed, CleanupKind kind, const QString &displayName,
        std::vector<MovedItem> &moved, std::vector<TrashFailure> &failures);
    static QString trashErrorMessage(int errorCode);
    // The failure of a move: a Trash that is not the user's is named, others go by trashErrorMessage.
    static QString moveFailureMessage(const MoveResult &result, CleanupKind kind);
    // The refusal of an item that is no longer the one that was checked.
    static QString changedItemMessage(CleanupKind kind);
    bool isApplicationRunning(const QString &bundle, const QString &bundleID) const;

    // The one place that reads a FileError: its system error code.
    static int errorCodeOf(const FileError &error);
    static QString errorDescription(int errorCode);

    const std::shared_ptr<FileManager> m_fileManager;
    const QString m_homeDirectory;
    const std::shared_ptr<JournalStore> m_journal;
    const QStringList m_applicationRoots;
    const Clock m_now;
    const std::shared_ptr<const RunningApplications> m_runningApplications;
    std::chrono::milliseconds m_journalInterval { 250 };
};

} // namespace CleanCore
