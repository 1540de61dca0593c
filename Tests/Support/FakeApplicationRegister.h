#pragma once

#include "Platform/ApplicationRegister.h"
#include "TextRules.h"

#include <QHash>
#include <QStringList>

#include <mutex>

namespace TestSupport {

// Registered identifiers given by the test, matched as the real register matches them (letter case
// ignored, canonical equivalence); records every question in the letter case it was asked.
class FakeApplicationRegister final : public CleanCore::ApplicationRegister {
public:
    void add(const QString &bundleIdentifier, const QString &path)
    {
        std::lock_guard lock(m_mutex);
        m_paths.insert(key(bundleIdentifier), path);
    }

    std::optional<QString> applicationPath(const QString &bundleIdentifier) const override
    {
        std::lock_guard lock(m_mutex);
        m_questions.append(bundleIdentifier);
        const auto it = m_paths.constFind(key(bundleIdentifier));
        if (it == m_paths.constEnd())
            return std::nullopt;
        return *it;
    }

    QStringList questions() const
    {
        std::lock_guard lock(m_mutex);
        return m_questions;
    }

private:
    static QString key(const QString &identifier)
    {
        return CleanCore::TextRules::nfc(CleanCore::TextRules::lowercased(identifier));
    }

    mutable std::mutex m_mutex;
    QHash<QString, QString> m_paths;
    mutable QStringList m_questions;
};

} // namespace TestSupport
