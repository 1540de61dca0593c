// Binary property lists: every input is read after the "bplist00" header, so that the fuzzer spends
// its time in the binary reader. See PlistAgreement.h for what is checked.
#include "PlistAgreement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!bytes.startsWith("bplist00"))
        bytes.prepend("bplist00");
    PlistFuzz::check(bytes, false);
    return 0;
}
