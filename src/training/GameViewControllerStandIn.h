#pragma once

// Temporary stand-in for the game screen that is being built elsewhere; this file goes once it lands.

#include "controls/ColoredViewController.h"
#include "model/GameConfig.h"

#include <optional>

class GameViewController : public ColoredViewController {
    Q_OBJECT

public:
    using ColoredViewController::ColoredViewController;
    void setGameConfig(const GameConfig& config) { gameConfig_ = config; }
    [[nodiscard]] const std::optional<GameConfig>& gameConfig() const { return gameConfig_; }
    void setPracticeModeOn(bool on) { practiceModeOn_ = on; }
    [[nodiscard]] bool practiceModeOn() const { return practiceModeOn_; }

private:
    std::optional<GameConfig> gameConfig_;
    bool practiceModeOn_ = false;
};
