#pragma once

#include <AppRecords.h>

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace Pellistrander {

class CheckButton;
class FileViewer;
class TagView;
class ThemedLabel;

// One row of the applications list: check box, icon, name with the "Старое" and "Запущено" tags, version
// line and the last-used column. The list reuses rows while scrolling, so a row is bound to its inputs
// with setInputs(); it keeps nothing of the model but a hover flag, which a newly bound application
// starts without. Ticking only calls `onToggle`; the context menu's "Показать в Finder" asks the file
// viewer to show the bundle.
class AppRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSide = 38;
    static constexpr int kLastUsedWidth = 190;

    // `now` is the clock of the relative last-used text.
    AppRow(std::shared_ptr<FileViewer> fileViewer, std::function<QDateTime()> now, QWidget *parent = nullptr);

    // `disabled`: the check box is off-limits and the hover highlight never shows.
    void setInputs(const CleanCore::InstalledApp &app, bool isOld, bool isSelected, bool disabled,
        std::function<void()> onToggle);

    const std::optional<CleanCore::InstalledApp> &app() const { return m_app; }
    bool isOld() const { return m_isOld; }
    bool isSelected() const { return m_isSelected; }
    bool isDisabled() const { return m_disabled; }
    bool isHovering() const { return m_hovering; }
    // Whether the highlight is drawn now.
    bool showsHighlight() const { return m_hovering && !m_disabled; }

    CheckButton *checkButton() const { return m_check; }
    ThemedLabel *nameLabel() const { return m_name; }
    ThemedLabel *versionLabel() const { return m_version; }
    ThemedLabel *headlineLabel() const { return m_headline; }
    ThemedLabel *detailLabel() const { return m_detail; }
    TagView *oldTag() const { return m_oldTag; }
    TagView *runningTag() const { return m_runningTag; }
    // Where the icon is drawn, in row coordinates.
    QRect iconRect() const;

    // "Дата запуска неизвестна" or "Запуск: 31 дек. 2026".
    static QString lastUsedHeadline(const CleanCore::InstalledApp &app);
    // "Spotlight не сообщает · 1,2 ГБ" or "3 месяца назад · 1,2 ГБ".
    static QString lastUsedDetail(const CleanCore::InstalledApp &app, const QDateTime &now);
    // Running first, then ticked.
    static QString checkToolTip(const CleanCore::InstalledApp &app, bool isSelected);

    // The menu the row shows for a right click; the caller owns it.
    QMenu *makeContextMenu();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setHovering(bool hovering);
    void paintIcon(QPainter &painter);

    std::shared_ptr<FileViewer> m_fileViewer;
    std::function<QDateTime()> m_now;
    std::optional<CleanCore::InstalledApp> m_app;
    bool m_isOld = false;
    bool m_isSelected = false;
    bool m_disabled = false;
    std::function<void()> m_onToggle;
    bool m_hovering = false;

    CheckButton *m_check;
    QWidget *m_iconSlot;
    ThemedLabel *m_name;
    TagView *m_oldTag;
    TagView *m_runningTag;
    ThemedLabel *m_version;
    ThemedLabel *m_headline;
    ThemedLabel *m_detail;
};

} // namespace Pellistrander
