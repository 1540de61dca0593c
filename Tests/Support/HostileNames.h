#pragma once

// Names from disk that markup or a careless decoder would change: tags, an entity, a line break, and
// bytes that are not UTF-8 (as a property list's text decodes them). Every label, tooltip and alert must
// show them as they are.

#include <Platform/PathBytes.h>

#include <QLabel>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace TestSupport {

struct HostileName {
    const char *what;
    QString name;
};

inline const std::vector<HostileName> &hostileNames()
{
    static const std::vector<HostileName> names {
        { "bold tag", QStringLiteral("<b>Фото</b>") },
        { "image tag", QStringLiteral("<img src=x>") },
        { "entity", QStringLiteral("&amp;") },
        { "line break", QStringLiteral("две\nстроки") },
        { "invalid UTF-8", QString::fromUtf8("bad\xff\xfe") },
        // Without care it reads «RTL live», and reorders what follows it on the line.
        { "right-to-left override", QStringLiteral("RTL \u202Eevil") },
        { "isolate left open", QStringLiteral("\u2067שלום \u202Dabc") },
    };
    return names;
}

// The label holds exactly `text` as it is shown (U+FFFD for bytes that are not UTF-8 and for
// bidirectional controls, which would reorder the text around the name) and never reads it as markup.
inline void expectPlainText(const QLabel *label, const QString &text)
{
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    EXPECT_EQ(label->text(), CleanCore::PathBytes::displayText(text)) << label->objectName().toStdString();
    const QString shown = label->text();
    EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), &CleanCore::PathBytes::isBidiControl))
        << label->objectName().toStdString();
}

} // namespace TestSupport
