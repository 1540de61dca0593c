// The journal decoder on arbitrary bytes. Whatever it accepts must survive a strict round trip:
// encoding the entries and decoding that again gives the same entries, field by field.
#include "JournalStore.h"

#include <cstdint>
#include <cstdlib>

using namespace CleanCore;

namespace {

bool sameEntries(const std::vector<JournalEntry> &a, const std::vector<JournalEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].id() != b[i].id() || a[i].date() != b[i].date() || a[i].kind() != b[i].kind()
            || a[i].title() != b[i].title() || a[i].items() != b[i].items())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<JournalEntry> entries;
    try {
        entries = JournalStore::decode(bytes);
    } catch (const JournalError &) {
        return 0;
    }
    const QByteArray encoded = JournalStore::encode(entries);
    std::vector<JournalEntry> again;
    try {
        again = JournalStore::decode(encoded);
    } catch (const JournalError &) {
        std::abort(); // written, then refused on reading
    }
    if (!sameEntries(entries, again))
        std::abort();
    // The written form is a fixed point.
    if (JournalStore::encode(again) != encoded)
        std::abort();
    return 0;
}
