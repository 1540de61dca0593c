#pragma once

#include "Platform/LastUsedDates.h"
#include "TextRules.h"

#include <QHash>

#include <mutex>

namespace TestSupport {

// Last-used dates by bundle path, given by the test.
class FakeLastUsedDates final : public CleanCore::LastUsedDates {
public:
    void set(const QString &bundlePath, const QDateTime &date)
    {
        std::lock_guard lock(m_mutex);
        m_dates.insert(CleanCore::TextRules::nfc(bundlePath), date);
    }

    std::optional<QDateTime> lastUsedDate(
        const QString &bundlePath, const QVariantMap &infoPlist) const override
    {
        std::lock_guard lock(m_mutex);
        m_infoPlists.insert(CleanCore::TextRules::nfc(bundlePath), infoPlist);
        const auto it = m_dates.constFind(CleanCore::TextRules::nfc(bundlePath));
        if (it == m_dates.constEnd())
            return std::nullopt;
        return *it;
    }

    // The Info.plist each bundle was asked about with, by bundle path.
    QHash<QString, QVariantMap> infoPlists() const
    {
        std::lock_guard lock(m_mutex);
        return m_infoPlists;
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, QDateTime> m_dates;
    mutable QHash<QString, QVariantMap> m_infoPlists;
};

} // namespace TestSupport
