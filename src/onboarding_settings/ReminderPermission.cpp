/*
 * Wraps the notification center's authorization request so that its answer reaches the caller on
 * the main queue as one of three outcomes. Also builds the alert that explains a refusal or a
 * missing service.
 */
#include "onboarding_settings/ReminderPermission.h"

#include "platform/DispatchQueue.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/Localization.h"
#include "ui_kit/Presentation.h"
#include "ui_kit/ViewController.h"

#include <QPointer>

namespace ReminderPermission {

void request(QObject* receiver, std::function<void(Answer)> answered)
{
    // The receiver is held as a QPointer, which turns null when the object is destroyed, so the
    // main-queue check drops answers for a receiver that is gone. Granted wins over any error; an
    // error without a grant means noService; otherwise the answer is refused.
    LocalNotificationCenter::current().requestAuthorization(
        [receiver = QPointer<QObject>(receiver), answered = std::move(answered)](
            bool granted, const std::optional<NotificationError>& error) {
            // The answer comes on a worker thread; its receiver is looked at on the main thread only.
            const Answer answer = granted ? Answer::granted : error ? Answer::noService : Answer::refused;
            DispatchQueue::main([receiver, answered, answer] {
                if (receiver)
                    answered(answer);
            });
        });
}

void showUnavailable(
    ViewController& screen, Answer cause, const QString& advice, std::vector<AlertController::Action> actions)
{
    if (!Presentation::canPresent(&screen))
        return;
    const QString why = cause == Answer::noService
        ? localized("No notification service answered on this desktop, so Velk cannot show a daily reminder.")
        : localized("The desktop refused Velk's reminders.");
    // With empty advice the message is the cause alone; otherwise the cause and the advice are
    // joined by a space.
    auto* alert = new AlertController(
        localized("Reminders Unavailable"), advice.isEmpty() ? why : why + QLatin1Char(' ') + advice);
    for (AlertController::Action& action : actions)
        alert->addAction(std::move(action));
    alert->setPreferredAction(0);
    screen.present(alert, true);
}

}
