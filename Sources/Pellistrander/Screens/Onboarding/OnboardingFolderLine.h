#pragma once

#include "Model/FolderAccessState.h"

#include <QWidget>

namespace Pellistrander {

class SymbolView;
class ThemedLabel;

// One protected personal folder in the access step's list: the state's symbol, the folder's name and
// the state in words, symbol and words in the state's colour.
class OnboardingFolderLine : public QWidget {
    Q_OBJECT
public:
    OnboardingFolderLine(const QString &title, FolderAccessState state, QWidget *parent = nullptr);

    FolderAccessState state() const { return m_state; }
    void setState(FolderAccessState state);

    QString title() const;
    QString stateText() const;
    QString stateSymbol() const;

private:
    FolderAccessState m_state;
    SymbolView *m_symbol;
    ThemedLabel *m_title;
    ThemedLabel *m_stateText;
};

} // namespace Pellistrander
