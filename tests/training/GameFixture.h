#pragma once

#include "../persistence/TemporaryDataDirectory.h"
#include "RecordingSampler.h"
#include "TemporarySettings.h"
#include "controls/AccidentalButton.h"
#include "controls/ColoredViewController.h"
#include "controls/Keyboard.h"
#include "model/GameConfig.h"
#include "platform/Scheduler.h"
#include "sound/SoundGenerator.h"
#include "training/GameViewController.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/Window.h"

#include <QTest>

// The screen that opens the game (the day preview or the practice options): it hands the game its
// configuration while the segue is prepared.
class GameOpener final : public ColoredViewController {
public:
    GameConfig config;
    bool practice = false;

protected:
    void prepare(StoryboardSegue& segue, const std::any&) override
    {
        if (auto* game = qobject_cast<GameViewController*>(segue.destination())) {
            game->setGameConfig(config);
            game->setPracticeModeOn(practice);
        }
    }
};

inline QuestionPtr noteQuestion(Note note, Note reference = Note::none)
{
    return std::make_shared<SolvaneQuestion>(Pitch { note, 4 }, Pitch { reference, 4 });
}

inline GameConfig learningDay(QList<QuestionPtr> questions, int numQuestions, double timeToAnswer, int day = 3)
{
    GameConfig config;
    config.trainingMode = questions.isEmpty() ? TrainingMode::solvane : questions.first()->trainingMode;
    config.learningDayNumber = day;
    config.timeToAnswer = timeToAnswer;
    config.possibleQuestions = std::move(questions);
    config.numQuestions = numQuestions;
    return config;
}

inline GameConfig practice(QList<QuestionPtr> questions, double timeToAnswer = -1)
{
    GameConfig config = learningDay(std::move(questions), -1, timeToAnswer);
    config.learningDayNumber.reset();
    return config;
}

// A window with the screen that lists the days, the opener above it and, once opened, the game
// above that, each presented by its real segue; time on the virtual clock, sound on a recording
// sampler, settings and data in fresh folders.
struct GameFixture {
    TemporarySettings settings;
    TemporaryDataDirectory data;
    std::shared_ptr<RecordingSampler> sampler = std::make_shared<RecordingSampler>();
    Window window;
    ColoredViewController* list = new ColoredViewController;
    GameOpener* opener = new GameOpener;
    QPointer<GameViewController> game;

    GameFixture()
    {
        Scheduler::main().useVirtualClock();
        SoundGenerator::setSamplerFactoryForTesting([sampler = sampler](Sound) { return sampler; });
        window.setRootViewController(list);
        window.makeKeyAndVisible();
        list->present(opener, false);
    }
    ~GameFixture()
    {
        SoundGenerator::setSamplerFactoryForTesting({});
        TemporaryDataDirectory::settle();
    }
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    // Opens the game as the day preview or the practice options do. Unless `soundCheck`, a game
    // has been played since launch already.
    GameViewController* open(const GameConfig& config, bool practiceModeOn = false, bool soundCheck = false)
    {
        opener->config = config;
        opener->practice = practiceModeOn;
        settings.defaults().set(QStringLiteral("hasPlayedGameSinceLaunch"), !soundCheck);
        opener->performSegue(
            practiceModeOn ? QStringLiteral("practiceOptionsToGame") : QStringLiteral("previewToGame"));
        game = qobject_cast<GameViewController*>(opener->presentedViewController());
        return game;
    }

    static void advance(double seconds) { Scheduler::main().advance(seconds); }

    // The answer button showing `title`.
    AccidentalButton* answerButton(const QString& title) const
    {
        for (AccidentalButton* button : game->ui().noteButtonCollection) {
            if (button->title(ControlState::normal) == title)
                return button;
        }
        return nullptr;
    }

    void clickAnswer(const QString& title) const
    {
        AccidentalButton* button = answerButton(title);
        QVERIFY2(button, qPrintable(QStringLiteral("no answer button ") + title));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void clickKey(Note note) const
    {
        Keyboard* keyboard = game->ui().keyboard;
        const QRect key = keyboard->buttons()[note.semitonesAboveC()]->geometry();
        QTest::mouseClick(keyboard, Qt::LeftButton, {},
            keyboard->view()->mapTo(keyboard, QPoint(key.center().x(), key.bottom() - 10)));
    }

    // The answer text of the question being asked, and one that is wrong for it.
    QString rightAnswer() const { return game->gameManager()->currentQuestion->answerName(); }
    QString wrongAnswer() const
    {
        const QStringList names = game->gameConfig()->trainingMode.answerNames();
        for (const QuestionPtr& question : game->gameConfig()->possibleQuestions) {
            if (question->answerName() != rightAnswer())
                return question->answerName();
        }
        return names.first() == rightAnswer() ? names.last() : names.first();
    }
};
