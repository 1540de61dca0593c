/*
 * Lays out a header row (spinner, title, stretch, stop button) above a progress bar and a detail
 * line, and paints a soft rounded panel behind them. The texts and the fraction live in the child
 * widgets, so their getters and setters pass straight through. Only the stop button's title and
 * callback are kept here, because refreshCancel needs both to decide whether the button shows.
 */
#include "Components/ProgressStrip.h"

#include "Components/ActivityIndicator.h"
#include "Components/ContinuousShape.h"
#include "Components/LinearProgressBar.h"
#include "Components/StyledButton.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {
constexpr qreal kCornerRadius = 12;
constexpr int kSpacing = 9;
constexpr int kDefaultSpacerLength = 8;
} // namespace

ProgressStrip::ProgressStrip(const QString &title, const QString &detail, std::optional<double> fraction,
    const std::optional<QString> &cancelTitle, std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_cancelTitle(cancelTitle)
    , m_onCancel(std::move(onCancel))
{
    m_spinner = new ActivityIndicator;
    m_title = new ThemedLabel(title, Typography::font(13, QFont::DemiBold), Theme::label());
    m_title->setObjectName(QStringLiteral("progressTitle"));
    m_title->setElideMode(Qt::ElideRight);
    // This handler stays for the button's whole life and reads m_onCancel at each click, so
    // setCancel can swap the callback without touching it. It runs a copy, because the callback
    // may itself call setCancel and replace the function being run.
    m_cancel = new StyledButton(ButtonStyle::ghost, QString(), [this] {
        if (auto cancel = m_onCancel)
            cancel();
    });
    m_cancel->setObjectName(QStringLiteral("progressCancel"));
    m_bar = new LinearProgressBar(fraction);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setAccessibleName(title);
    m_detail = new ThemedLabel(detail, Typography::font(11.5), Theme::secondaryLabel());
    m_detail->setObjectName(QStringLiteral("progressDetail"));
    m_detail->setElideMode(Qt::ElideMiddle);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(kSpacing);
    header->addWidget(m_spinner, 0, Qt::AlignVCenter);
    header->addWidget(m_title, 0, Qt::AlignVCenter);
    // Pushes the stop button to the right edge. A box layout adds no spacing for a spacer, so one
    // 9 is built in here: the preferred gap is 17 + 9 = 26, that is 9 + 8 + 9.
    header->addSpacerItem(
        new QSpacerItem(kDefaultSpacerLength + kSpacing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    header->addWidget(m_cancel, 0, Qt::AlignVCenter);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(kSpacing);
    stack->addLayout(header);
    stack->addWidget(m_bar);
    stack->addWidget(m_detail);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Must come after the layouts are joined: until then the stop button has no parent, and making
    // it visible would open it as a window of its own.
    refreshCancel();
}

QString ProgressStrip::title() const
{
    return m_title->text();
}

void ProgressStrip::setTitle(const QString &title)
{
    m_title->setText(title);
    m_bar->setAccessibleName(title);
}

QString ProgressStrip::detail() const
{
    return m_detail->text();
}

void ProgressStrip::setDetail(const QString &detail)
{
    m_detail->setText(detail);
}

std::optional<double> ProgressStrip::fraction() const
{
    return m_bar->fraction();
}

void ProgressStrip::setFraction(std::optional<double> fraction)
{
    m_bar->setFraction(fraction);
}

void ProgressStrip::setCancel(const std::optional<QString> &cancelTitle, std::function<void()> onCancel)
{
    m_cancelTitle = cancelTitle;
    m_onCancel = std::move(onCancel);
    refreshCancel();
}

void ProgressStrip::refreshCancel()
{
    // A title without a callback, or a callback without a title, counts as no button. A title that
    // is present but empty still counts as a title.
    const bool complete = m_cancelTitle.has_value() && bool(m_onCancel);
    m_cancel->setTitle(complete ? *m_cancelTitle : QString());
    m_cancel->setVisible(complete);
}

StyledButton *ProgressStrip::cancelButton() const
{
    // isVisibleTo gives the right answer before the strip itself is on screen, when isVisible
    // would still be false.
    return m_cancel->isVisibleTo(this) ? m_cancel : nullptr;
}

void ProgressStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(
        ContinuousShape::roundedRect(QRectF(rect()), kCornerRadius), Theme::accentSoft().resolved(this));
}

} // namespace Pellistrander
