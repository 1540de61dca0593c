/*
 * Lays out one step entirely in the constructor: the four children are made in the initializer
 * list, styled in the body, then placed in a head row inside a column. Nothing here changes them
 * afterwards, so later size changes are left to the layouts and the wrapping labels.
 */
#include "Screens/Overview/SafetyStep.h"

#include "Components/SymbolView.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

SafetyStep::SafetyStep(
    const QString &number, const QString &icon, const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_number(new ThemedLabel(number, Typography::font(10, QFont::Bold), Theme::accent()))
    , m_icon(new SymbolView(icon, 15, Theme::accent(), QFont::Medium))
    , m_title(new ThemedLabel(title, Typography::font(13.5, QFont::DemiBold), Theme::label()))
    , m_text(new ThemedLabel(text, Typography::font(11.5), Theme::secondaryLabel()))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_number->setObjectName(QStringLiteral("safetyStepNumber"));
    m_title->setObjectName(QStringLiteral("safetyStepTitle"));
    m_text->setObjectName(QStringLiteral("safetyStepText"));
    m_title->setWrapping(true);
    m_text->setWrapping(true);
    m_text->setExtraLineSpacing(2);
    // The steps share the row equally, whatever the length of their texts.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    head->addWidget(m_number, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and so keeps the number and the symbol at opposite ends of
    // the row.
    head->addStretch(1);
    head->addWidget(m_icon, 0, Qt::AlignVCenter);

    // Made on this widget, the column becomes its layout and takes the children, created without a
    // parent, into its ownership.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(head);
    column->addWidget(m_title);
    column->addWidget(m_text);
}

} // namespace Pellistrander
