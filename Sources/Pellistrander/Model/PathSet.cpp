#include "Model/PathSet.h"

#include <TextRules.h>

namespace Pellistrander {

PathSet::PathSet(std::initializer_list<QString> paths)
{
    for (const QString &path : paths)
        insert(path);
}

bool PathSet::contains(const QString &path) const
{
    return m_paths.contains(CleanCore::TextRules::nfc(path));
}

void PathSet::insert(const QString &path)
{
    m_paths.insert(CleanCore::TextRules::nfc(path));
}

void PathSet::remove(const QString &path)
{
    m_paths.remove(CleanCore::TextRules::nfc(path));
}

void PathSet::subtract(const PathSet &other)
{
    m_paths.subtract(other.m_paths);
}

} // namespace Pellistrander
