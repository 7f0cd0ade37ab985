/*
 * Declares the interface through which summary screens receive a GameResult, a Star image view
 * that only stores its mode and whether it was filled, and a GameViewController whose restartGame
 * counts calls.
 */
#pragma once

// Stand-ins until the game screen and the stars land; removed then.

#include "controls/ColoredViewController.h"
#include "model/TrainingMode.h"
#include "persistence/GameResult.h"
#include "ui_kit/ImageView.h"

class GameResultReceiver {
public:
    virtual void setResult(const GameResult& result) = 0;

protected:
    // Being protected and non-virtual, this destructor keeps receivers from being deleted through
    // this interface.
    ~GameResultReceiver() = default;
};

class Star : public ImageView {
public:
    using ImageView::ImageView;
    [[nodiscard]] TrainingMode trainingMode() const { return trainingMode_; }
    void setTrainingMode(TrainingMode mode) { trainingMode_ = mode; }
    virtual void awakeFromNib() { }
    virtual void updateImage() { }
    virtual void fill() { filled = true; }
    bool filled = false;

private:
    TrainingMode trainingMode_ = TrainingMode::solvane;
};

class GameViewController : public ColoredViewController {
public:
    virtual void restartGame() { ++restarts; }
    int restarts = 0;
};
