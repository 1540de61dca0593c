#pragma once

#include <QWidget>

namespace Pellistrander {

class SymbolView;
class ThemedLabel;

// One numbered step of the overview's safety card: the number and the symbol on one line, the title,
// then the explanation, wrapping onto as many lines as it needs. Takes the full width it is offered.
class SafetyStep : public QWidget {
    Q_OBJECT
public:
    SafetyStep(const QString &number, const QString &icon, const QString &title, const QString &text,
        QWidget *parent = nullptr);

    ThemedLabel *numberLabel() const { return m_number; }
    SymbolView *iconView() const { return m_icon; }
    ThemedLabel *titleLabel() const { return m_title; }
    ThemedLabel *textLabel() const { return m_text; }

private:
    ThemedLabel *m_number;
    SymbolView *m_icon;
    ThemedLabel *m_title;
    ThemedLabel *m_text;
};

} // namespace Pellistrander
