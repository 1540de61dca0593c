#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace Pellistrander {

class ActivityIndicator;
class LinearProgressBar;
class StyledButton;
class ThemedLabel;

// The panel shown while a scan runs: a spinner and the title, a stop button (ghost style, only
// when both its title and its callback are present), a progress bar (indeterminate without a
// fraction, else the fraction clamped to 0…1) and a one-line detail elided in the middle.
class ProgressStrip : public QWidget {
    Q_OBJECT
public:
    ProgressStrip(const QString &title, const QString &detail, std::optional<double> fraction = std::nullopt,
        const std::optional<QString> &cancelTitle = std::nullopt, std::function<void()> onCancel = {},
        QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString detail() const;
    void setDetail(const QString &detail);
    std::optional<double> fraction() const;
    void setFraction(std::optional<double> fraction);
    void setCancel(const std::optional<QString> &cancelTitle, std::function<void()> onCancel);

    // The stop button, or nullptr while none is shown.
    StyledButton *cancelButton() const;
    LinearProgressBar *bar() const { return m_bar; }
    ThemedLabel *detailLabel() const { return m_detail; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshCancel();

    std::optional<QString> m_cancelTitle;
    std::function<void()> m_onCancel;
    ActivityIndicator *m_spinner;
    ThemedLabel *m_title;
    StyledButton *m_cancel;
    LinearProgressBar *m_bar;
    ThemedLabel *m_detail;
};

} // namespace Pellistrander
