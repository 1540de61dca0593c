#pragma once

#include "Model/AppAlert.h"

#include <JournalRecords.h>

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Pellistrander {

// The texts of the outcome alerts of moves to the Trash and of undo, and of the scan-warnings alert.
class ReportAlerts {
public:
    // The alert after a move to the Trash: successTitle when everything moved, "Готово частично" with
    // failures, "Ничего не перемещено" when nothing moved. With a journal error the last line says that
    // the batch cannot be undone from the journal, in place of the hint to the journal.
    static AppAlert reportAlert(qsizetype movedCount, qint64 movedBytes,
        const std::vector<CleanCore::TrashFailure> &failures, const QString &successTitle,
        const std::optional<QString> &journalError = std::nullopt);
    static AppAlert reportAlert(const CleanCore::TrashReport &report, const QString &successTitle);
    // The alert after a move that a failure stopped before its report: how far it came is not known.
    static AppAlert interruptedAlert(const QString &description);
    // The alert after an undo.
    static AppAlert undoAlert(const CleanCore::UndoReport &report);
    // At most four lines "• name: message", then the number of the others; empty for no failures.
    static QString failureLines(const std::vector<CleanCore::TrashFailure> &failures);
    // At most twelve warnings, the number of the others and the Full Disk Access hint.
    static QString warningsMessage(const QStringList &warnings);
};

} // namespace Pellistrander
