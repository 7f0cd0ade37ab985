/*
 * Runs one game over the configured question pool: the constructor draws the first question, and
 * answer judges text against it by training mode, tallies it per answer name and draws the next.
 * Questions are drawn at random with replacement, so one can repeat; a numQuestions of -1 never
 * ends the game.
 */
#include "model/GameManager.h"

#include "model/RandomIndex.h"

GameManager::GameManager(const GameConfig& config)
    : numQuestions(config.numQuestions)
    , trainingMode(config.trainingMode)
    , possibleQuestions(config.possibleQuestions)
{
    nextQuestion();
}

void GameManager::nextQuestion()
{
    previousQuestion = currentQuestion;
    // questionNumber counts drawn questions, so with numQuestions 25 the 26th call ends the game.
    if (questionNumber >= numQuestions && numQuestions != -1) {
        currentQuestion.reset();
        return;
    }
    if (possibleQuestions.isEmpty()) {
        currentQuestion.reset();
    } else {
        // The same shared question object can be drawn again, so a drawn RootQuestion gets
        // randomizeRootIfNeeded each time.
        currentQuestion = possibleQuestions.at(static_cast<qsizetype>(randomIndex(possibleQuestions.size())));
        if (auto* rooted = dynamic_cast<RootQuestion*>(currentQuestion.get()))
            rooted->randomizeRootIfNeeded();
    }
    ++questionNumber;
}

bool GameManager::isRight(const QString& text) const
{
    switch (trainingMode.value()) {
    case TrainingMode::solvane: {
        const auto* question = dynamic_cast<const SolvaneQuestion*>(currentQuestion.get());
        const auto named = Note::named(text);
        return question && named && *named == question->pitch.note;
    }
    case TrainingMode::intervals: {
        const auto* question = dynamic_cast<const IntervalQuestion*>(currentQuestion.get());
        const auto named = Interval::withCode(text);
        return question && named && *named == question->interval;
    }
    case TrainingMode::chords: {
        const auto* question = dynamic_cast<const ChordQuestion*>(currentQuestion.get());
        const auto named = Chord::withCode(text);
        return question && named && *named == question->chord;
    }
    }
    return false;
}

bool GameManager::answer(const QString& text)
{
    if (!currentQuestion)
        return false;
    const bool right = isRight(text);
    // operator[] creates a (0, 0) entry the first time an answer name is seen.
    auto& [correct, asked] = correctFractions[currentQuestion->answerName()];
    correct += right ? 1 : 0;
    asked += 1;
    if (right)
        ++numCorrect;
    nextQuestion();
    return right;
}
