#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace Pellistrander {

class ThemedLabel;

// The first element of every section screen: a small upper-case eyebrow, a large rounded title and
// a subtitle, with a screen-specific widget (a button, a tag) at the right whose bottom lines up
// with the subtitle's. Title and subtitle wrap onto as many lines as they need. The header sets no
// width and no margins of its own.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString &eyebrow, const QString &title, const QString &subtitle,
        QWidget *trailing = nullptr, QWidget *parent = nullptr);

    QString eyebrow() const { return m_eyebrow; }
    void setEyebrow(const QString &eyebrow);
    QString title() const;
    void setTitle(const QString &title);
    QString subtitle() const;
    void setSubtitle(const QString &subtitle);
    // Replaces the trailing widget (the old one is deleted); nullptr leaves the right side empty.
    void setTrailing(QWidget *trailing);
    QWidget *trailing() const { return m_trailing; }

    ThemedLabel *eyebrowLabel() const { return m_eyebrowLabel; }
    ThemedLabel *titleLabel() const { return m_titleLabel; }
    ThemedLabel *subtitleLabel() const { return m_subtitleLabel; }

private:
    QString m_eyebrow;
    ThemedLabel *m_eyebrowLabel;
    ThemedLabel *m_titleLabel;
    ThemedLabel *m_subtitleLabel;
    QHBoxLayout *m_row;
    QPointer<QWidget> m_trailing;
};

} // namespace Pellistrander
