#include "Components/CleanupConfirmSheet.h"

#include "Components/ConfirmationLineDelegate.h"
#include "Components/ConfirmationLineModel.h"
#include "Components/ContinuousShape.h"
#include "Components/FocusRing.h"
#include "Components/NoticeBanner.h"
#include "Components/StyledButton.h"
#include "Components/SymbolTile.h"
#include "Components/SymbolView.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {

constexpr int kPadding = 26;
constexpr int kSpacing = 18;
constexpr int kDefaultSpacing = 8;
constexpr qreal kBoxRadius = 12;
// A symbol with no font of its own takes the default text size.
constexpr qreal kDefaultSymbolPoints = 13;

// The rounded, outlined box behind the list.
class ListBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        painter.fillPath(
            ContinuousShape::roundedRect(bounds, kBoxRadius), Theme::surfaceMuted().resolved(this));
        painter.setPen(QPen(Theme::border().resolved(this), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            ContinuousShape::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius - 0.5));
    }
};

} // namespace

QString CleanupConfirmSheet::noticeText()
{
    return QStringLiteral(
        "Объекты будут перемещены в Корзину, а не удалены навсегда. Пока вы не очистили Корзину, "
        "их можно вернуть в разделе «Журнал».");
}

CleanupConfirmSheet::CleanupConfirmSheet(const QString &title, const QString &message,
    const QList<ConfirmationLine> &lines, const QString &totalLine, const QString &confirmTitle,
    std::function<void()> onCancel, std::function<void()> onConfirm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_onCancel(std::move(onCancel))
    , m_onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("cleanupConfirmSheet"));
    setWindowTitle(title);
    setModal(true);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setSizeGripEnabled(false);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(kSpacing);

    // Header: the tile, then the title over the message.
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(
        new SymbolTile(QSizeF(44, 44), 12, Theme::accentSoft(), QStringLiteral("arrow.uturn.backward.circle"),
            21, Theme::accent(), QFont::DemiBold),
        0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_title = new ThemedLabel(title, Typography::font(21, QFont::Bold, FontDesign::rounded), Theme::label());
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    m_title->setWrapping(true);
    m_message = new ThemedLabel(message, Typography::font(12.5), Theme::secondaryLabel());
    m_message->setObjectName(QStringLiteral("sheetMessage"));
    m_message->setWrapping(true);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    header->addLayout(texts, 1);
    stack->addLayout(header);

    if (!lines.isEmpty()) {
        auto *box = new ListBox;
        box->setObjectName(QStringLiteral("sheetListBox"));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(14, 5, 14, 5);
        m_model = new ConfirmationLineModel(lines, this);
        m_list = new QListView;
        m_list->setObjectName(QStringLiteral("sheetList"));
        m_list->setModel(m_model);
        m_list->setItemDelegate(new ConfirmationLineDelegate(m_list));
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setSelectionMode(QAbstractItemView::NoSelection);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A stop of its own: the arrows walk the lines, which assistive tools read one by one.
        m_list->setFocusPolicy(Qt::StrongFocus);
        FocusRing::attach(m_list, FocusRing::kFramedControlRadius);
        m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_list->verticalScrollBar()->setSingleStep(ConfirmationLineDelegate::rowHeight() / 2);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_list->setAutoFillBackground(false);
        m_list->viewport()->setAutoFillBackground(false);
        QPalette transparent = m_list->palette();
        transparent.setColor(QPalette::Base, Qt::transparent);
        m_list->setPalette(transparent);
        const int n = int(lines.size());
        const int content = n * ConfirmationLineDelegate::rowHeight() + (n - 1);
        m_list->setFixedHeight(std::min(content, kListMaximumHeight));
        m_list->setAccessibleName(title);
        boxLayout->addWidget(m_list);
        stack->addWidget(box);
    }

    auto *total = new QHBoxLayout;
    total->setSpacing(kDefaultSpacing);
    total->addWidget(
        new SymbolView(QStringLiteral("checkmark.shield.fill"), kDefaultSymbolPoints, Theme::accent()), 0,
        Qt::AlignVCenter);
    m_total = new ThemedLabel(totalLine, Typography::font(12.5, QFont::DemiBold), Theme::label());
    m_total->setObjectName(QStringLiteral("sheetTotal"));
    // A long total (a size after the count, a sentence after that) goes on to a second line.
    m_total->setWrapping(true);
    total->addWidget(m_total, 1, Qt::AlignVCenter);
    stack->addLayout(total);

    m_notice = new NoticeBanner(noticeText(), NoticeTone::info);
    m_notice->setObjectName(QStringLiteral("sheetNotice"));
    stack->addWidget(m_notice);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kDefaultSpacing);
    buttons->addStretch(1);
    m_cancel = new StyledButton(ButtonStyle::secondary, QStringLiteral("Отмена"), [this] { cancel(); });
    m_cancel->setObjectName(QStringLiteral("sheetCancel"));
    m_confirm = new StyledButton(ButtonStyle::primary, confirmTitle, [this] { confirm(); });
    m_confirm->setObjectName(QStringLiteral("sheetConfirm"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    stack->addLayout(buttons);

    // Return presses the focused button and otherwise confirms, as the default button of a sheet
    // does; Escape cancels wherever the focus is.
    for (auto key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] { activateDefault(); });
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { cancel(); });

    fitHeight();
}

CleanupConfirmSheet::~CleanupConfirmSheet() = default;

void CleanupConfirmSheet::cancel()
{
    // A copy: the caller may delete the sheet inside its callback.
    if (auto callback = m_onCancel)
        callback();
}

void CleanupConfirmSheet::activateDefault()
{
    if (focusWidget() == m_cancel)
        cancel();
    else
        confirm();
}

void CleanupConfirmSheet::confirm()
{
    if (auto callback = m_onConfirm)
        callback();
}

void CleanupConfirmSheet::fitHeight()
{
    // Always 560 wide; as tall as its content at that width (wrapped texts included).
    const int height = layout()->totalHeightForWidth(kWidth);
    setFixedSize(kWidth, height > 0 ? height : layout()->totalSizeHint().height());
}

void CleanupConfirmSheet::showEvent(QShowEvent *event)
{
    fitHeight();
    QDialog::showEvent(event);
    // The sheet opens on its list, so that Return keeps its default meaning and a screen reader
    // starts with what is about to move; without a list it opens on the confirm button.
    if (QWidget *first = m_list ? static_cast<QWidget *>(m_list) : m_confirm;
        !focusWidget() || focusWidget() == m_cancel)
        first->setFocus(Qt::OtherFocusReason);
}

void CleanupConfirmSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitHeight();
}

void CleanupConfirmSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().resolved(this));
}

void CleanupConfirmSheet::keyPressEvent(QKeyEvent *event)
{
    // Never QDialog's own handling, which would close the sheet on Escape.
    switch (event->key()) {
    case Qt::Key_Escape:
        cancel();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activateDefault();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CleanupConfirmSheet::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous()) {
        // The window manager's close button means "cancel"; closing stays the caller's decision.
        event->ignore();
        cancel();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace Pellistrander
