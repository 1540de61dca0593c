#pragma once

#include <QSet>
#include <QString>

#include <initializer_list>

namespace Pellistrander {

// A set of path texts compared exactly: on Linux a precomposed and a decomposed spelling of a name are
// two files, so they are two members.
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

    // The members, in no particular order.
    const QSet<QString> &values() const { return m_paths; }
    QSet<QString>::const_iterator begin() const { return m_paths.cbegin(); }
    QSet<QString>::const_iterator end() const { return m_paths.cend(); }

    friend bool operator==(const PathSet &, const PathSet &) = default;

private:
    QSet<QString> m_paths;
};

} // namespace Pellistrander
