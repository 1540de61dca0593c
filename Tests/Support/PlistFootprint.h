#pragma once

// What a value read from a property list holds in memory, counted the way it is stored: every
// buffer of text, data, list or dictionary once however many values share it. A reader that copies
// a shared object at each reference gives each copy its own buffer, and is caught by the count.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace TestSupport {

struct PlistFootprint {
    // UTF-16 text and data, in bytes.
    qint64 payloadBytes = 0;
    // Values held: the top one, every element of a list and every key and value of a dictionary.
    qint64 values = 0;
};

inline PlistFootprint plistFootprint(const QVariant &root)
{
    PlistFootprint footprint;
    QSet<const void *> seen;
    // Whether a buffer is counted for the first time; empty values own no buffer.
    const auto first = [&](const void *buffer) {
        if (seen.contains(buffer))
            return false;
        seen.insert(buffer);
        return true;
    };
    const auto addText = [&](const QString &text) {
        ++footprint.values;
        if (!text.isEmpty() && first(text.constData()))
            footprint.payloadBytes += 2 * text.size();
    };
    std::vector<QVariant> pending { root };
    while (!pending.empty()) {
        const QVariant value = std::move(pending.back());
        pending.pop_back();
        switch (value.typeId()) {
        case QMetaType::QString:
            addText(value.toString());
            break;
        case QMetaType::QByteArray: {
            ++footprint.values;
            const QByteArray bytes = value.toByteArray();
            if (!bytes.isEmpty() && first(bytes.constData()))
                footprint.payloadBytes += bytes.size();
            break;
        }
        case QMetaType::QVariantList: {
            ++footprint.values;
            const QVariantList list = value.toList();
            if (!list.isEmpty() && first(list.constData()))
                pending.insert(pending.end(), list.cbegin(), list.cend());
            break;
        }
        case QMetaType::QVariantMap: {
            ++footprint.values;
            // Copies of a dictionary share its nodes, so its first value's address names it.
            const QVariantMap map = value.toMap();
            if (map.isEmpty() || !first(&*map.cbegin()))
                break;
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                addText(it.key());
                pending.push_back(it.value());
            }
            break;
        }
        default:
            ++footprint.values;
            break;
        }
    }
    return footprint;
}

} // namespace TestSupport
