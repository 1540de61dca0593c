/*
 * Stacks eyebrow, title and subtitle in a column at the left of a row, with a stretching spacer
 * and then the optional trailing widget at the right. Title and subtitle live in their labels,
 * while the eyebrow is also kept as it was given.
 */
#include "Components/PageHeader.h"

#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {

constexpr int kRowSpacing = 20;
// Joins one kRowSpacing in the spacer's width, 36 points in all. QBoxLayout puts its spacing once
// between two widgets and none around a spacer, so the column and the trailing widget stand at
// least 20 + 36 = 56 points apart, which is 20 + 16 + 20.
constexpr int kMinimumGap = 16;
constexpr int kColumnSpacing = 7;

QFont eyebrowFont()
{
    QFont font = Typography::font(10.5, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    return font;
}

} // namespace

PageHeader::PageHeader(
    const QString &eyebrow, const QString &title, const QString &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_eyebrow(eyebrow)
    ,
    // Upper case by the Unicode default mapping, whatever the user's locale.
    m_eyebrowLabel(new ThemedLabel(eyebrow.toUpper(), eyebrowFont(), Theme::accent()))
    , m_titleLabel(
          new ThemedLabel(title, Typography::font(31, QFont::Bold, FontDesign::rounded), Theme::label()))
    , m_subtitleLabel(new ThemedLabel(subtitle, Typography::font(13.5), Theme::secondaryLabel()))
    , m_row(new QHBoxLayout(this))
{
    m_eyebrowLabel->setObjectName(QStringLiteral("pageHeaderEyebrow"));
    m_titleLabel->setObjectName(QStringLiteral("pageHeaderTitle"));
    m_subtitleLabel->setObjectName(QStringLiteral("pageHeaderSubtitle"));
    m_titleLabel->setWrapping(true);
    m_subtitleLabel->setWrapping(true);

    auto *column = new QWidget;
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kColumnSpacing);
    stack->addWidget(m_eyebrowLabel);
    stack->addWidget(m_titleLabel);
    stack->addWidget(m_subtitleLabel);

    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(kRowSpacing);
    m_row->addWidget(column, 0, Qt::AlignBottom);
    // The flexible space keeps at least 16 points, with the row's spacing on both of its sides.
    m_row->addSpacerItem(
        new QSpacerItem(kMinimumGap + kRowSpacing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Comes last because setTrailing() appends to the row, so the column and the spacer must
    // already be in it.
    setTrailing(trailing);
}

void PageHeader::setEyebrow(const QString &eyebrow)
{
    // Upper-casing cannot be undone ("ß" becomes "SS"), so eyebrow() returns this copy and not the
    // label's text.
    m_eyebrow = eyebrow;
    m_eyebrowLabel->setText(eyebrow.toUpper());
}

QString PageHeader::title() const
{
    return m_titleLabel->text();
}

void PageHeader::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
}

QString PageHeader::subtitle() const
{
    return m_subtitleLabel->text();
}

void PageHeader::setSubtitle(const QString &subtitle)
{
    m_subtitleLabel->setText(subtitle);
}

void PageHeader::setTrailing(QWidget *trailing)
{
    // Passing the current widget again must stop here, or it would be deleted and then added back.
    if (m_trailing == trailing)
        return;
    // Deleting the widget also takes it out of the row. If it was already destroyed elsewhere, the
    // QPointer is null and this does nothing.
    delete m_trailing.data();
    m_trailing = trailing;
    if (trailing)
        m_row->addWidget(trailing, 0, Qt::AlignBottom);
}

} // namespace Pellistrander
