// XML property lists: see PlistAgreement.h for what is checked.
#include "PlistAgreement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (bytes.startsWith("bplist00"))
        return 0; // the binary target's
    PlistFuzz::check(bytes, true);
    return 0;
}
