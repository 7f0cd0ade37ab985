/*
 * Opens an outside link, or explains in an alert why it did not open. An empty link gets a "Not
 * Set Up" alert that names the setting key and shows the path of the settings file. A link the
 * desktop did not open gets an alert showing the link as text. Both alerts go through showAlert,
 * which adds nothing while the screen is already presenting something.
 */
#include "onboarding_settings/LinkOpener.h"

#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/DesktopServices.h"

#include <QDir>

namespace {

void showAlert(ViewController& screen, const QString& title, const QString& message)
{
    // One alert at a time; a second tap while one shows adds nothing.
    if (screen.presentedViewController())
        return;
    auto* alert = new AlertController(title, message);
    alert->addAction({ QStringLiteral("Ok"), AlertController::Action::Style::defaultStyle, {} });
    screen.present(alert, true);
}

}

void LinkOpener::open(ViewController& screen, const QUrl& link, const QString& settingKey)
{
    if (link.isEmpty()) {
        showNotSet(screen, notSetReason(), settingKey);
        return;
    }
    // Only a failed open reaches the alert below.
    if (DesktopServices::openLink(link))
        return;
    showAlert(screen, localized("Link Not Opened"),
        localized("No web browser opened this link. You can copy it from here:") + QLatin1Char('\n') + link.toString());
}

void LinkOpener::showNotSet(ViewController& screen, const QString& reason, const QString& settingKey)
{
    // The "%@" placeholder is replaced after translation, so translations keep it and the key is
    // inserted as it stands.
    showAlert(screen, localized("Not Set Up"),
        reason + QLatin1Char(' ')
            + localized("It is set by the setting \"%@\" in the settings file:")
                  .replace(QStringLiteral("%@"), settingKey)
            + QLatin1Char('\n') + QDir::toNativeSeparators(UserDefaults::standard().filePath()));
}

QString LinkOpener::notSetReason() { return localized("Nothing is set as the destination of this."); }
