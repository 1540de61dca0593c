#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace Pellistrander {

class FocusRing;
class PlainButton;

// The rounded search box: a magnifying glass, a plain text field with a placeholder and, only
// while the text is not empty, a clear button. The screen owns the search text: the field calls
// `onTextChanged` on every edit (the clear button sends the empty text), and the screen hands its
// value back with setText, which calls nothing. Any other change of the text calls it, also one made
// through the accessibility interface. The field sets no width of its own. While its text has the
// focus from the keyboard, the whole box wears the accent ring, as every other control does.
class SearchField : public QWidget {
    Q_OBJECT
public:
    SearchField(const QString &placeholder, const QString &text,
        std::function<void(const QString &)> onTextChanged, QWidget *parent = nullptr);

    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    QString text() const;
    void setText(const QString &text);
    void setOnTextChanged(std::function<void(const QString &)> onTextChanged)
    {
        m_onTextChanged = std::move(onTextChanged);
    }

    QLineEdit *lineEdit() const { return m_edit; }
    // The clear button, or nullptr while the text is empty.
    PlainButton *clearButton() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void write(const QString &text);
    void applyColors();

    std::function<void(const QString &)> m_onTextChanged;
    QLineEdit *m_edit;
    PlainButton *m_clear;
    bool m_settingText = false;
    QPointer<FocusRing> m_ring;
};

} // namespace Pellistrander
