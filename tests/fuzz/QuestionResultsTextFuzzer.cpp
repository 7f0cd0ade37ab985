#include "persistence/CloudRecordGameResult.h"

#include <cstdint>
#include <cstdlib>

// Any text either fails to read or reads into results that the writer writes back into a
// text that reads into the same results, highest score first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto read = CloudRecordGameResult::readQuestionResults(text);
    if (!read)
        return 0;
    const auto again = CloudRecordGameResult::readQuestionResults(CloudRecordGameResult::questionResultsText(*read));
    sortQuestionResultsByScore(*read);
    if (!again || *again != *read)
        std::abort();
    return 0;
}
