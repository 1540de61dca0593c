#pragma once

#include <QWidget>

namespace Pellistrander {

// What the duplicates screen's folder area shows while no folder is chosen: a folder symbol and a
// one-sentence hint in a muted box with a dashed outline.
class DuplicateNoFoldersHint : public QWidget {
    Q_OBJECT
public:
    explicit DuplicateNoFoldersHint(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Pellistrander
