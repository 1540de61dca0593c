#include "Screens/Onboarding/OnboardingReadyStep.h"

#include "Components/Card.h"
#include "Components/NoticeBanner.h"
#include "Components/SymbolView.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {

// A symbol without a font of its own takes the size of the body text.
constexpr qreal kBodyPoints = 13;

QHBoxLayout *statusRow(
    const QString &icon, const AdaptiveColor &iconColor, const QString &title, ThemedLabel *value)
{
    auto *symbol = new SymbolView(icon, kBodyPoints, iconColor);
    symbol->setSlotWidth(22);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    row->addWidget(
        new ThemedLabel(title, Typography::font(12.5, QFont::Medium), Theme::label()), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(value, 0, Qt::AlignVCenter);
    return row;
}

const QString &infoNotice()
{
    static const QString text = QStringLiteral("Можно продолжить и без доступов: программа запустится, но не "
                                               "сможет читать закрытые папки. Выдать доступ "
                                               "позже можно через «Помощник настройки» в боковом меню.");
    return text;
}

} // namespace

OnboardingReadyStep::OnboardingReadyStep(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("readyStep"));

    auto *tag = new TagView(
        QStringLiteral("Шаг 3 · Готово"), Theme::accent(), QStringLiteral("checkmark.seal.fill"));
    tag->setObjectName(QStringLiteral("readyTag"));

    m_title = new ThemedLabel(QStringLiteral("Всё готово к первой проверке"),
        Typography::font(30, QFont::Bold, FontDesign::rounded), Theme::label());
    m_title->setObjectName(QStringLiteral("readyTitle"));
    m_title->setWrapping(true);

    auto *description = new ThemedLabel(
        QStringLiteral(
            "Сейчас «Тавио» посмотрит, какие приложения установлены и какие данные в ~/Library с ними "
            "связаны. Это только чтение — ничего не изменится до вашего подтверждения."),
        Typography::font(13.5), Theme::secondaryLabel());
    description->setObjectName(QStringLiteral("readyDescription"));
    description->setWrapping(true);
    description->setExtraLineSpacing(3);

    m_folderCount = new ThemedLabel(QString(), Typography::font(12, QFont::DemiBold), Theme::amber());
    m_folderCount->setObjectName(QStringLiteral("readyFolderCount"));
    m_fullDiskAccess
        = new ThemedLabel(QString(), Typography::font(12, QFont::Medium), Theme::secondaryLabel());
    m_fullDiskAccess->setObjectName(QStringLiteral("readyFullDiskAccess"));

    auto *note
        = new ThemedLabel(QStringLiteral("Изображения, Музыка и Фильмы доступны без отдельного запроса и уже "
                                         "входят в поиск дубликатов."),
            Typography::font(11.5), Theme::secondaryLabel());
    note->setWrapping(true);

    auto *card = new Card(18);
    card->setObjectName(QStringLiteral("readyStatusCard"));
    auto *cardColumn = card->contentLayout();
    cardColumn->setSpacing(12);
    cardColumn->addLayout(statusRow(QStringLiteral("folder.fill"), Theme::amber(),
        QStringLiteral("Доступ к личным папкам"), m_folderCount));
    cardColumn->addLayout(statusRow(QStringLiteral("shield.lefthalf.filled"), Theme::blue(),
        QStringLiteral("Полный доступ к диску"), m_fullDiskAccess));
    cardColumn->addWidget(note);

    m_notice = new NoticeBanner(infoNotice(), NoticeTone::info);
    m_notice->setObjectName(QStringLiteral("readyNotice"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(17);
    column->addWidget(tag, 0, Qt::AlignLeft);
    column->addWidget(m_title);
    column->addWidget(description);
    column->addWidget(card);
    column->addWidget(m_notice);

    setValues(Values());
}

void OnboardingReadyStep::setValues(const Values &values)
{
    m_title->setText(values.hasScannedApps ? QStringLiteral("Настройка завершена")
                                           : QStringLiteral("Всё готово к первой проверке"));

    // The count can never exceed the rows; equality is the one "everything granted" rule.
    const bool allGranted = values.grantedFolderCount == values.folderCount;
    m_folderCount->setText(QString::number(values.grantedFolderCount) + QStringLiteral(" из ")
        + QString::number(values.folderCount));
    m_folderCount->setColor(allGranted ? Theme::accent() : Theme::amber());

    if (values.fullDiskAccessGranted) {
        m_fullDiskAccess->setText(QStringLiteral("включён"));
        m_fullDiskAccess->setColor(Theme::accent());
    } else {
        m_fullDiskAccess->setText(QStringLiteral("не включён · необязательно"));
        m_fullDiskAccess->setColor(Theme::secondaryLabel());
    }

    const QString noticeText = allGranted
        ? QStringLiteral("Доступы выданы. Изменить их можно в любой момент в «Системных настройках → "
                         "Конфиденциальность и безопасность».")
        : infoNotice();
    if (m_notice->text() != noticeText)
        m_notice->setText(noticeText);
    const NoticeTone tone = allGranted ? NoticeTone::success : NoticeTone::info;
    if (m_notice->tone() != tone)
        m_notice->setTone(tone);
}

} // namespace Pellistrander
