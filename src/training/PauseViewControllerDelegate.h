#pragma once

// The pause screen's link to the paused game.
class PauseViewControllerDelegate {
public:
    // Continues the paused game; called once the pause screen has closed.
    virtual void resumeGame() = 0;

protected:
    ~PauseViewControllerDelegate() = default;
};
