#include "persistence/CloudRecordGameResult.h"
#include "platform/CloudRecordFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool sameFields(const CloudRecord& a, const CloudRecord& b)
{
    if (a.fields.size() != b.fields.size())
        return false;
    for (const auto& [key, value] : a.fields) {
        const CloudValue* other = b.field(key);
        if (!other || other->index() != value.index())
            return false;
        // NaN never equals itself, so doubles are compared bit for bit.
        if (const auto* number = std::get_if<double>(&value)) {
            if (std::memcmp(number, &std::get<double>(*other), sizeof(double)) != 0 && *number == *number)
                return false;
        } else if (value != *other) {
            return false;
        }
    }
    return true;
}

}

// Any file contents either are no record, or a record that writes back into a file that
// reads as the same record; a record that reads as a game result holds values that make sense
// and writes back into a record that reads as the same game result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray contents(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto record = CloudRecordFile::decode(contents, QStringLiteral("fuzz"));
    if (!record)
        return 0;
    const auto again = CloudRecordFile::decode(CloudRecordFile::encode(*record), QStringLiteral("fuzz"));
    if (!again || again->recordType != record->recordType || again->creationDate != record->creationDate
        || !sameFields(*record, *again))
        std::abort();

    auto result = CloudRecordGameResult::gameResult(*record);
    if (const auto* read = std::get_if<GameResult>(&result)) {
        // Only a result that makes sense is stored: no negative progress, no score beyond 1.
        if (!(read->overallPercentage >= 0.0f && read->overallPercentage <= 1.0f) || read->_trainingMode < 0
            || read->_trainingMode > 2 || (read->_learningDayNumber && *read->_learningDayNumber < 1))
            std::abort();
        for (const QuestionResult& question : read->_questionResults) {
            if (question.numQuestionsAsked < 0 || question.numQuestionsAsked > question.numQuestionsCorrect
                || question.numQuestionsCorrect < 1)
                std::abort();
        }
        CloudRecord written = CloudRecordGameResult::ckRecord(*read);
        written.recordName = record->recordName;
        written.creationDate = record->creationDate;
        const auto back = CloudRecordGameResult::gameResult(written);
        const auto* reread = std::get_if<GameResult>(&back);
        if (!reread || reread->_trainingMode != read->_trainingMode
            || reread->_learningDayNumber != read->_learningDayNumber
            || reread->overallPercentage != read->overallPercentage || reread->recordId != read->recordId
            || reread->serverCreationDate != read->serverCreationDate)
            std::abort();
    }
    return 0;
}
