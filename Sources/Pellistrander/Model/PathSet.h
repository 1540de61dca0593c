#pragma once

#include <QSet>
#include <QString>

#include <initializer_list>

namespace Pellistrander {

// A set of path texts compared under canonical equivalence: a precomposed and a decomposed spelling of
// the same path are one member. Members are kept in normalisation form C.
class PathSet {
public:
    PathSet() = default;
    PathSet(std::initializer_list<QString> paths);

    bool contains(const QString &path) const;
    void insert(const QString &path);
    void remove(const QString &path);
    // Removes every member of other.
    void subtract(const PathSet &other);

    bool isEmpty() const { return m_paths.isEmpty(); }
    qsizetype size() const { return m_paths.size(); }
    void clear() { m_paths.clear(); }

    // The members in normalisation form C, in no particular order.
    const QSet<QString> &values() const { return m_paths; }
    QSet<QString>::const_iterator begin() const { return m_paths.cbegin(); }
    QSet<QString>::const_iterator end() const { return m_paths.cend(); }

    friend bool operator==(const PathSet &, const PathSet &) = default;

private:
    QSet<QString> m_paths;
};

} // namespace Pellistrander
