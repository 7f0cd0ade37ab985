#pragma once

#include "persistence/GameResult.h"

// A screen that shows the result of a finished game: the game screen hands it the stored result
// while it prepares the summary segue.
class GameResultReceiver {
public:
    virtual void setResult(const GameResult& result) = 0;

protected:
    ~GameResultReceiver() = default;
};
