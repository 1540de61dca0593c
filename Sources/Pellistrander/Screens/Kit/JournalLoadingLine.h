#pragma once

#include <QWidget>

namespace Pellistrander {

// What a screen shows of the journal before its first read has landed: a spinning indicator and
// "Загрузка журнала…", so that no screen calls a journal empty that is only not known yet.
class JournalLoadingLine : public QWidget {
    Q_OBJECT
public:
    static QString text();

    explicit JournalLoadingLine(QWidget *parent = nullptr);
};

} // namespace Pellistrander
