/*
 * Composes alert titles and messages from counts, byte totals and failure lists. The overload that
 * takes a TrashReport unpacks it and calls the one with separate values, which looks at the moved
 * count first and the failures second; undoAlert tells four outcomes apart by the same two facts.
 * Both get their failure list from failureLines, which limits the number of lines, as
 * warningsMessage does for warnings.
 */
#include "Model/ReportAlerts.h"

#include <DisplayFormat.h>
#include <PathNames.h>

namespace Pellistrander {

using namespace CleanCore;

namespace {

// The three forms are the ones Russian uses after 1, 2 and 5, in that order.
QString objectNoun(qint64 count)
{
    return DisplayFormat::plural(
        count, { QStringLiteral("объект"), QStringLiteral("объекта"), QStringLiteral("объектов") });
}

} // namespace

QString ReportAlerts::failureLines(const std::vector<TrashFailure> &failures)
{
    if (failures.empty())
        return QString();
    QStringList lines;
    // Six failures give four lines and a tail that counts the other 2; exactly four give no tail.
    const size_t shown = std::min<size_t>(failures.size(), 4);
    for (size_t i = 0; i < shown; ++i)
        lines.append(QStringLiteral("• ") + PathNames::shownName(failures[i].path()) + QStringLiteral(": ")
            + failures[i].message());
    QString text = lines.join(QLatin1Char('\n'));
    // The check also keeps the unsigned subtraction from wrapping around for shorter lists.
    if (failures.size() > 4)
        text += QStringLiteral("\n…и ещё ") + QString::number(failures.size() - 4) + QLatin1Char('.');
    return text;
}

AppAlert ReportAlerts::reportAlert(const TrashReport &report, const QString &successTitle)
{
    return reportAlert(qsizetype(report.moved().size()), report.movedBytes(), report.failures(), successTitle,
        report.journalError());
}

AppAlert ReportAlerts::interruptedAlert(const QString &description)
{
    return AppAlert::make(QStringLiteral("Перемещение прервано"),
        description
            + QStringLiteral("\n\nСколько объектов успело переместиться, неизвестно: всё перемещённое лежит "
                             "в Корзине, его можно вернуть оттуда."));
}

AppAlert ReportAlerts::reportAlert(qsizetype movedCount, qint64 movedBytes,
    const std::vector<TrashFailure> &failures, const QString &successTitle,
    const std::optional<QString> &journalError)
{
    // One moved object is enough for this branch; failures then only change the title and add
    // their own paragraph.
    if (movedCount > 0) {
        QStringList lines;
        lines.append(QStringLiteral("В Корзину перемещено: ") + QString::number(movedCount) + QLatin1Char(' ')
            + objectNoun(movedCount) + QStringLiteral(" на ") + DisplayFormat::bytes(movedBytes)
            + QLatin1Char('.'));
        if (!failures.empty()) {
            // An empty entry becomes a blank line between paragraphs once the lines are joined.
            lines.append(QString());
            lines.append(QStringLiteral("Не удалось обработать: ") + QString::number(failures.size())
                + QStringLiteral(". Эти объекты остались на месте."));
            lines.append(failureLines(failures));
        }
        lines.append(QString());
        if (journalError) {
            QString description = *journalError;
            // The sentence continues after the description with a full stop of its own, so closing
            // dots are cut first: "text.." becomes "text" and is followed by a single dot.
            while (description.endsWith(QLatin1Char('.')))
                description.chop(1);
            lines.append(QStringLiteral("Запись в журнал не сохранилась: ") + description
                + QStringLiteral(
                    ". Эту операцию нельзя вернуть из журнала; перемещённое лежит в Корзине, его "
                    "можно вернуть оттуда."));
        } else {
            lines.append(QStringLiteral("Вернуть перемещённое можно в разделе «Журнал»."));
        }
        return AppAlert::make(failures.empty() ? successTitle : QStringLiteral("Готово частично"),
            lines.join(QLatin1Char('\n')));
    }
    // Nothing moved, so successTitle and journalError play no part. An empty failure list gives
    // empty details, and a general sentence takes their place.
    const QString details = failureLines(failures);
    return AppAlert::make(QStringLiteral("Ничего не перемещено"),
        QStringLiteral("Файлы остались на месте.\n\n")
            + (details.isEmpty() ? QStringLiteral("Не удалось выполнить операцию.") : details));
}

AppAlert ReportAlerts::undoAlert(const UndoReport &report)
{
    const qsizetype restored = report.restored().size();
    const bool failed = !report.failures().empty();
    if (restored > 0 && !failed)
        return AppAlert::make(QStringLiteral("Возвращено: ") + QString::number(restored) + QLatin1Char(' ')
                + objectNoun(restored),
            QStringLiteral("Объекты восстановлены из Корзины. Запустите сканирование заново, "
                           "чтобы обновить списки."));
    // From here on a positive count means that there were failures too, since the case without
    // them has returned above.
    if (restored > 0)
        return AppAlert::make(QStringLiteral("Возврат выполнен частично"),
            QStringLiteral("Восстановлено: ") + QString::number(restored) + QStringLiteral(".\n\n")
                + failureLines(report.failures()));
    if (failed)
        return AppAlert::make(QStringLiteral("Возврат не удался"),
            QStringLiteral("Не удалось вернуть объекты.\n\n") + failureLines(report.failures()));
    // Reached with nothing restored and nothing failed, which is reported as already being in
    // place, not as an error.
    return AppAlert::make(
        QStringLiteral("Всё уже возвращено"), QStringLiteral("Эти объекты уже находятся на прежних местах."));
}

QString ReportAlerts::warningsMessage(const QStringList &warnings)
{
    // mid() returns a shorter list whole, so no size check is needed. Fifteen warnings give twelve
    // lines and a tail that counts the other 3.
    QString message = warnings.mid(0, 12).join(QLatin1Char('\n'));
    if (warnings.size() > 12)
        message += QStringLiteral("\n…и ещё ") + QString::number(warnings.size() - 12) + QLatin1Char('.');
    message
        += QStringLiteral("\n\nСовет: «Полный доступ к диску» в «Помощнике настройки» может помочь открыть "
                          "защищённые папки.");
    return message;
}

} // namespace Pellistrander
