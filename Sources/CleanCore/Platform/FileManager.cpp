/*
 * Creates one LinuxFileManager on the first call and hands that same instance to later callers.
 */
#include "Platform/FileManager.h"

#include "Platform/LinuxFileManager.h"

namespace CleanCore {

std::shared_ptr<FileManager> FileManager::defaultManager()
{
    static const std::shared_ptr<FileManager> manager = std::make_shared<LinuxFileManager>();
    return manager;
}

} // namespace CleanCore
