#pragma once

#include "controls/ColoredViewController.h"
#include "model/GameConfig.h"
#include "model/Note.h"
#include "model/Question.h"
#include "training/GameViewController.h"
#include "ui_kit/Storyboard.h"

#include <any>
#include <memory>

// The day preview: it hands the game a learning day of the first mode while the segue is prepared.
class DayPreview final : public ColoredViewController {
protected:
    void prepare(StoryboardSegue& segue, const std::any&) override
    {
        if (auto* game = qobject_cast<GameViewController*>(segue.destination())) {
            GameConfig config;
            config.learningDayNumber = 4;
            config.timeToAnswer = 4;
            config.numQuestions = 10;
            for (Note note : { Note::c, Note::e, Note::g, Note::b })
                config.possibleQuestions.append(
                    std::make_shared<SolvaneQuestion>(Pitch { note, 4 }, Pitch { Note::none, 4 }));
            game->setGameConfig(config);
        }
    }
};
