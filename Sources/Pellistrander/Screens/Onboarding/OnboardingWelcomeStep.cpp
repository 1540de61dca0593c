/*
 * Builds the page of the welcome step as one column: a tag, a title, a description, a panel of
 * numbered rows and a notice. The constructor lays all of it out once, and afterwards only the
 * tag's text changes, when setHasCompletedOnboarding is called. Both wordings come from tagText,
 * so the initial text and the later ones cannot drift apart.
 */
#include "Screens/Onboarding/OnboardingWelcomeStep.h"

#include "Components/DividerLine.h"
#include "Components/NoticeBanner.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Screens/Onboarding/OnboardingBulletRow.h"
#include "Screens/Onboarding/OnboardingPanel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {

QString tagText(bool completed)
{
    return completed ? QStringLiteral("Настройка доступа") : QStringLiteral("Первый запуск");
}

} // namespace

OnboardingWelcomeStep::OnboardingWelcomeStep(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeStep"));

    // Starts with the first-run wording, which stands until setHasCompletedOnboarding reports a
    // completed setup.
    m_tag = new TagView(tagText(false), Theme::accent(), QStringLiteral("sparkles"));
    m_tag->setObjectName(QStringLiteral("welcomeTag"));

    auto *title = new ThemedLabel(QStringLiteral("Порядок — без лишнего шума"),
        Typography::font(32, QFont::Bold, FontDesign::rounded), Theme::label());
    title->setObjectName(QStringLiteral("welcomeTitle"));
    title->setWrapping(true);

    auto *description = new ThemedLabel(
        QStringLiteral("«Тавио» помогает найти давно не открытые приложения, их остатки и одинаковые файлы. "
                       "Вы всегда видите список и сами решаете, что отправить в Корзину."),
        Typography::font(13.5), Theme::secondaryLabel());
    description->setObjectName(QStringLiteral("welcomeDescription"));
    description->setWrapping(true);
    description->setExtraLineSpacing(3);

    auto *bullets = new OnboardingPanel(15, Theme::surface(), Theme::border());
    bullets->setObjectName(QStringLiteral("welcomeBullets"));
    auto *bulletColumn = new QVBoxLayout(bullets);
    bulletColumn->setContentsMargins(16, 4, 16, 4);
    bulletColumn->setSpacing(0);
    // The table holds only pointers to string literals, which live as long as the program; the
    // QStrings are made when a row is built.
    struct Bullet {
        const char16_t *number, *icon, *title, *text;
    };
    const Bullet rows[] = {
        { u"1", u"magnifyingglass", u"Найдём лишнее",
            u"Старые приложения, связанные с ними данные и дубликаты файлов." },
        { u"2", u"hand.raised.fill", u"Вы решаете",
            u"Ничего не перемещается без вашей отметки и подтверждения." },
        { u"3", u"arrow.uturn.backward", u"Легко вернуть",
            u"Всё уходит в Корзину; журнал поможет вернуть объекты обратно." },
    };
    for (const Bullet &bullet : rows) {
        // The count is 0 only before the first row, then 1 and 3, as each later pass adds a
        // divider and a row. Three rows therefore get two dividers, with none above the first or
        // below the last.
        if (bulletColumn->count() > 0) {
            // Level with the rows' text column: the 34-point disc plus 12 points of spacing.
            auto *inset = new QHBoxLayout;
            inset->setContentsMargins(46, 0, 0, 0);
            inset->addWidget(new DividerLine);
            bulletColumn->addLayout(inset);
        }
        bulletColumn->addWidget(
            new OnboardingBulletRow(QString::fromUtf16(bullet.number), QString::fromUtf16(bullet.icon),
                QString::fromUtf16(bullet.title), QString::fromUtf16(bullet.text)));
    }

    auto *notice
        = new NoticeBanner(QStringLiteral("На следующем шаге поможем выдать доступ к папкам. macOS сама "
                                          "покажет, что именно разрешает; мы объясним каждую кнопку."),
            NoticeTone::info);
    notice->setObjectName(QStringLiteral("welcomeNotice"));

    // The widgets made above have no parent until they are added here; this layout hands them to
    // the step, which then deletes them with itself.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(17);
    // The alignment keeps the tag at its own width at the left. The items below have none and fill
    // the column, which gives the wrapping texts their full width.
    column->addWidget(m_tag, 0, Qt::AlignLeft);
    column->addWidget(title);
    column->addWidget(description);
    column->addWidget(bullets);
    column->addWidget(notice);
}

void OnboardingWelcomeStep::setHasCompletedOnboarding(bool completed)
{
    const QString text = tagText(completed);
    // The view calls this on each refresh while the step is shown, often with an unchanged value,
    // so the tag is touched only when its wording differs.
    if (m_tag->text() != text)
        m_tag->setText(text);
}

} // namespace Pellistrander
