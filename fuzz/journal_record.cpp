// The reader of a batch's or an undo's record on arbitrary bytes: it never fails, and what it takes
// from the record is entries that the journal file can hold and give back.
#include "JournalRecording.h"
#include "JournalStore.h"

#include <cstdint>
#include <cstdlib>

using namespace CleanCore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    JournalRecording::Contents contents;
    // Not as a cut-off record: that one looks at the paths it names on disk.
    contents.add(bytes, false);
    contents.sortBatches();
    for (JournalEntry batch : contents.batches) {
        contents.stamp(batch);
        try {
            if (JournalStore::decode(JournalStore::encode({ batch })).size() != 1)
                std::abort();
        } catch (const JournalError &) {
            std::abort(); // taken from a record, then not writable into the journal
        }
    }
    return 0;
}
