#pragma once

#include <QWidget>

#include <functional>

namespace Pellistrander {

class PlainButton;
class ThemedLabel;

// One chosen search folder of the duplicates screen: a folder symbol, the path with the home folder
// as "~" on one line shortened in the middle (the whole path in its tooltip), and a small round
// button that removes the folder from the search. It only calls back; the screen asks the model.
class DuplicateFolderChip : public QWidget {
    Q_OBJECT
public:
    DuplicateFolderChip(
        const QString &folder, bool isBusy, std::function<void()> onRemove, QWidget *parent = nullptr);

    const QString &folder() const { return m_folder; }
    void setBusy(bool isBusy);

    ThemedLabel *pathLabel() const { return m_path; }
    PlainButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_folder;
    std::function<void()> m_onRemove;
    ThemedLabel *m_path;
    PlainButton *m_remove;
};

} // namespace Pellistrander
