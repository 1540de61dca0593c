#pragma once

#include "FileError.h"
#include "Platform/FileEntry.h"

#include <functional>

namespace CleanCore {

struct EnumerationOptions {
    bool skipsPackageDescendants = false; // a package is reported, its contents are not
    bool skipsHiddenFiles = false; // hidden entries and everything below them are left out
    // Entries carry only what a size walk needs (type, sizes, link count, device and inode): no
    // package test, which costs a lookup of Contents/Info.plist in every folder, and no date.
    bool sizesOnly = false;
    // How many threads read folders, the calling one included. Any number gives the same entries in the
    // same order with the same errors; 1 reads on the calling thread only.
    int threads = 1;

    // One thread per core: reading a folder waits on the kernel, not on the walk.
    static int machineThreads();
};

// Called with each entry that cannot be read (a folder that cannot be opened or read); returns whether
// the walk goes on. An empty handler means "go on".
using EnumerationErrorHandler = std::function<bool(const FileError &error)>;

// A depth-first walk below a folder. Symbolic links are reported as entries and never followed. The
// walk is lazy: a folder is entered on the call after the one that reported it, so skipDescendants()
// right after an entry keeps the walk out of it. Used from one thread at a time.
class DirectoryEnumerator {
public:
    virtual ~DirectoryEnumerator() = default;

    // The next entry, or nullptr at the end (or after the error handler said stop). The pointer stays
    // valid until the next call; copy what you keep.
    virtual const FileEntry *nextEntry() = 0;
    // Leaves out the entries below the entry last returned.
    virtual void skipDescendants() = 0;
};

} // namespace CleanCore
