#include "Screens/Onboarding/OnboardingFolderLine.h"

#include "Components/SymbolView.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>

namespace Pellistrander {

namespace {

struct StateLook {
    QString symbol;
    AdaptiveColor color;
    QString text;
};

StateLook lookOf(FolderAccessState state)
{
    switch (state) {
    case FolderAccessState::granted:
        return { QStringLiteral("checkmark.circle.fill"), Theme::accent(), QStringLiteral("доступ есть") };
    case FolderAccessState::denied:
        return { QStringLiteral("xmark.octagon.fill"), Theme::danger(), QStringLiteral("нет доступа") };
    case FolderAccessState::missing:
        return { QStringLiteral("minus.circle"), Theme::secondaryLabel(),
            QStringLiteral("папка не найдена") };
    case FolderAccessState::unknown:
        break;
    }
    return { QStringLiteral("circle"), Theme::secondaryLabel(), QStringLiteral("ещё не проверяли") };
}

} // namespace

OnboardingFolderLine::OnboardingFolderLine(const QString &title, FolderAccessState state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    const StateLook look = lookOf(state);
    m_symbol = new SymbolView(look.symbol, 14, look.color, QFont::DemiBold);
    m_symbol->setObjectName(QStringLiteral("folderStateSymbol"));
    m_symbol->setSlotWidth(20);
    m_title = new ThemedLabel(title, Typography::font(12.5, QFont::Medium), Theme::label());
    m_title->setObjectName(QStringLiteral("folderTitle"));
    m_stateText = new ThemedLabel(look.text, Typography::font(11.5), look.color);
    m_stateText->setObjectName(QStringLiteral("folderStateText"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_stateText, 0, Qt::AlignVCenter);
}

void OnboardingFolderLine::setState(FolderAccessState state)
{
    if (state == m_state)
        return;
    m_state = state;
    const StateLook look = lookOf(state);
    m_symbol->setSymbol(look.symbol);
    m_symbol->setColor(look.color);
    m_stateText->setText(look.text);
    m_stateText->setColor(look.color);
}

QString OnboardingFolderLine::title() const
{
    return m_title->text();
}

QString OnboardingFolderLine::stateText() const
{
    return m_stateText->text();
}

QString OnboardingFolderLine::stateSymbol() const
{
    return m_symbol->symbol();
}

} // namespace Pellistrander
