// A second program writing the same journal: appends COUNT entries titled TAG to the journal at PATH
// through a store of its own. Exits 0 when every append reported success, 1 at the first failure.
#include "JournalStore.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace CleanCore;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        QTextStream(stderr) << "usage: JournalAppender PATH TAG COUNT\n";
        return 2;
    }
    const QString tag = arguments[2];
    const int count = arguments[3].toInt();
    JournalStore store(arguments[1]);
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("/home/user/Library/Caches/%1.%2").arg(tag).arg(i);
        try {
            store.append(
                JournalEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), CleanupKind::residue, tag,
                    { JournalItem(QUuid::createUuid(), path, path + QStringLiteral(".trashed"),
                        QStringLiteral("%1.%2").arg(tag).arg(i), 4096) }));
        } catch (const JournalError &error) {
            QTextStream(stderr) << "append " << i << ": " << error.description() << "\n";
            return 1;
        }
    }
    return 0;
}
