#pragma once

// Pairs a/fN (kept) and b/fN of equal content in one search folder of a fake home, each group listed
// with both copies' identities as a scan would list them.

#include "CleanupTestHome.h"
#include "Hashing.h"
#include "Platform/FileIdentity.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace CleanCore::Testing {

struct DuplicatePairs {
    CleanupTestHome fixture;
    std::unique_ptr<CleanupService> service = fixture.service();
    QString root = fixture.home() + QStringLiteral("/Search");
    QString a = root + QStringLiteral("/a");
    QString b = root + QStringLiteral("/b");
    std::vector<DuplicateCleanupGroup> groups;

    explicit DuplicatePairs(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QByteArray content = "content of pair " + QByteArray::number(i);
            const QString name = QStringLiteral("/f%1").arg(i);
            EXPECT_TRUE(writeFileAt(a + name, content) && writeFileAt(b + name, content));
            groups.emplace_back(a + name, QStringList { b + name }, FileHashing::sha256Hex(a + name),
                content.size(), FileIdentity::of(a + name),
                std::vector<std::optional<FileIdentity>> { FileIdentity::of(b + name) });
        }
    }
};

} // namespace CleanCore::Testing
