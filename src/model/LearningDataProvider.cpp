/*
 * Reads the curriculum text file for a training mode and turns each non-empty line into one
 * learning day of 25 questions, 15 seconds each, whose pool holds one question per
 * whitespace-separated token. days locates the bundled file, decodes it, parses it and reports any
 * read, decode or parse failure through installationError. parse stops at the first token that
 * names nothing and returns its line number, the token and a reason.
 */
#include "model/LearningDataProvider.h"

#include "platform/Bundle.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace {

// Every curriculum day gets these limits; the file gives only its questions.
constexpr double curriculumTimeToAnswer = 15.0;
constexpr int curriculumNumQuestions = 25;

// The Unicode line terminators: LF, VT, FF, CR, NEL and the line and paragraph separators.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Tab and the horizontal space separators.
bool isWhitespace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QuestionPtr questionFor(const QString& token, TrainingMode mode)
{
    // Interval and chord questions start from a root of Note::none in octave 4; Interval::pitches
    // and Chord::pitches replace such a root with a random note.
    const Pitch randomRootInOctave4 { Note::none, 4 };
    switch (mode.value()) {
    case TrainingMode::solvane:
        if (auto note = Note::named(token))
            return std::make_shared<SolvaneQuestion>(Pitch { *note, 4 }, Pitch { Note::none, 4 });
        return nullptr;
    case TrainingMode::intervals:
        if (auto interval = Interval::withCode(token))
            return std::make_shared<IntervalQuestion>(TrainingMode::intervals, randomRootInOctave4, *interval);
        return nullptr;
    case TrainingMode::chords:
        if (auto chord = Chord::withCode(token))
            return std::make_shared<ChordQuestion>(TrainingMode::chords, randomRootInOctave4, *chord);
        return nullptr;
    }
    return nullptr;
}

QString itemKind(TrainingMode mode)
{
    switch (mode.value()) {
    case TrainingMode::solvane:
        return QStringLiteral("note");
    case TrainingMode::intervals:
        return QStringLiteral("interval code");
    case TrainingMode::chords:
        return QStringLiteral("chord code");
    }
    return {};
}

// Strips only tabs and space separators, not line breaks, which parse has already cut at.
QString trimmed(const QString& line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isWhitespace(line.at(begin)))
        ++begin;
    while (end > begin && isWhitespace(line.at(end - 1)))
        --end;
    return line.mid(begin, end - begin);
}

// Cuts at every single whitespace character, so two in a row leave an empty token between them.
QStringList tokens(const QString& line)
{
    // Example: "C  D" with two spaces gives "C", "", "D", and the empty token then fails parsing;
    // a line of only spaces trims to empty and yields one empty token.
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (isWhitespace(line.at(i))) {
            pieces << line.mid(start, i - start);
            start = i + 1;
        }
    }
    pieces << line.mid(start);
    return pieces;
}

}

LearningDataProvider::ParseResult LearningDataProvider::parse(const QString& text, TrainingMode mode)
{
    ParseResult result;
    int lineNumber = 1;
    qsizetype start = 0;
    // Runs one past the end so the last line is handled even without a final line break.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && !isLineBreak(text.at(i)))
            continue;
        const QString piece = text.mid(start, i - start);
        if (!piece.isEmpty()) {
            // Days are numbered from 1 in file order, counting only non-empty lines, so a skipped
            // empty line leaves no gap.
            LearningDay day { static_cast<int>(result.days.size()) + 1, curriculumTimeToAnswer, {},
                curriculumNumQuestions };
            for (const QString& token : tokens(trimmed(piece))) {
                QuestionPtr question = questionFor(token, mode);
                if (!question) {
                    const QString reason = token.isEmpty()
                        ? QStringLiteral("empty token (two whitespace characters in a row, or a blank line)")
                        : QStringLiteral("it names no %1").arg(itemKind(mode));
                    // Any bad token discards every day parsed so far.
                    return { {}, ParseError { lineNumber, token, reason } };
                }
                day.possibleQuestions << question;
            }
            result.days << day;
        }
        if (end)
            break;
        // A carriage return and line feed pair ends one line for the reader's count; the empty
        // piece between them is dropped like any other.
        const bool crlf = text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n');
        if (!crlf)
            ++lineNumber;
        start = i + 1;
    }
    return result;
}

QString LearningDataProvider::resourceName(TrainingMode mode)
{
    switch (mode.value()) {
    case TrainingMode::solvane:
        return QStringLiteral("solvane_days");
    case TrainingMode::intervals:
        return QStringLiteral("interval_days");
    case TrainingMode::chords:
        return QStringLiteral("chord_days");
    }
    return {};
}

QList<LearningDay> LearningDataProvider::days(TrainingMode mode)
{
    const QString name = resourceName(mode);
    const QString path = Bundle::main().requiredPath(name, QStringLiteral("txt"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        installationError(QStringLiteral("cannot read the curriculum file %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        installationError(QStringLiteral("cannot read the curriculum file %1: %2").arg(path, file.errorString()));

    // The encoding is what QStringConverter::encodingForData detects at the start of the data,
    // UTF-8 when it detects none; invalid sequences set hasError.
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        installationError(QStringLiteral("the curriculum file %1 is not valid text").arg(path));

    ParseResult parsed = parse(text, mode);
    if (parsed.error) {
        installationError(QStringLiteral("%1:%2: bad token \"%3\": %4")
                              .arg(path)
                              .arg(parsed.error->line)
                              .arg(parsed.error->token, parsed.error->reason));
    }
    return parsed.days;
}

QList<LearningDay> LearningDataProvider::solvaneDays()
{
    return days(TrainingMode::solvane);
}

QList<LearningDay> LearningDataProvider::intervalDays()
{
    return days(TrainingMode::intervals);
}

QList<LearningDay> LearningDataProvider::chordDays()
{
    return days(TrainingMode::chords);
}
