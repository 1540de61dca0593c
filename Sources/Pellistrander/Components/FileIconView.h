#pragma once

#include <QIcon>
#include <QWidget>

namespace Pellistrander {

// A file's icon filling a fixed square, smoothly scaled when the icon has no image of that size.
// Decorative: it takes no focus and lets clicks through to the row under it.
class FileIconView : public QWidget {
    Q_OBJECT
public:
    explicit FileIconView(int side, QWidget *parent = nullptr);

    // The icon of the file at this path (FileIcons); the file itself is not read.
    void setPath(const QString &path);
    const QString &path() const { return m_path; }
    QIcon icon() const { return m_icon; }

    QSize sizeHint() const override { return QSize(m_side, m_side); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_side;
    QString m_path;
    QIcon m_icon;
};

} // namespace Pellistrander
