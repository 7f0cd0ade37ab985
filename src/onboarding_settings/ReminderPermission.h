#pragma once

#include "ui_kit/AlertController.h"

#include <functional>
#include <vector>

class QObject;
class ViewController;

// Whether the desktop can show the daily practice reminder, asked wherever the user turns the
// reminder on (the onboarding's reminder page, the settings' switch), and the one alert that says
// why when it cannot: no notification service answered, or the desktop refused.
namespace ReminderPermission {

enum class Answer { granted, noService, refused };

// Asks the desktop. The answer comes on the main queue, and only while `receiver` still exists.
void request(QObject* receiver, std::function<void(Answer)> answered);

// Presents from `screen` the alert that names the cause, followed by `advice`, with those actions
// (Return answers the first); nothing while `screen` cannot present.
void showUnavailable(
    ViewController& screen, Answer cause, const QString& advice, std::vector<AlertController::Action> actions);

}
