/*
 * Forwards each operation to a QSet, so inserting a path twice keeps one member and removing an
 * absent path changes nothing.
 */
#include "Model/PathSet.h"

namespace Pellistrander {

PathSet::PathSet(std::initializer_list<QString> paths)
{
    for (const QString &path : paths)
        insert(path);
}

bool PathSet::contains(const QString &path) const
{
    return m_paths.contains(path);
}

void PathSet::insert(const QString &path)
{
    m_paths.insert(path);
}

void PathSet::remove(const QString &path)
{
    m_paths.remove(path);
}

void PathSet::subtract(const PathSet &other)
{
    m_paths.subtract(other.m_paths);
}

} // namespace Pellistrander
