#include "app/AppDelegate.h"

#include "app/FirstFrame.h"

#include "persistence/CloudKitManager.h"
#include "persistence/DataManager.h"
#include "platform/UserDefaults.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/ViewController.h"
#include "ui_kit/Window.h"

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

bool AppDelegate::didFinishLaunchingWithOptions()
{
    setupRootViewController();
    // Neither manager is needed for the first frame, and opening the database and the cloud folder
    // would only hold it back; they come right after it, well before a game can end. Nor is the
    // mark of a game played in this run, which only a game reads: it is cleared then too, where it
    // needs clearing (a write waits for the disk).
    FirstFrame::after(window_, this, [] {
        const QString played = QStringLiteral("hasPlayedGameSinceLaunch");
        if (!UserDefaults::standard().contains(played) || UserDefaults::standard().boolean(played))
            UserDefaults::standard().set(played, false);
        static_cast<void>(DataManager::shared());
        CloudKitManager::shared();
    });
    return true;
}

QString AppDelegate::rootScreenIdentifier()
{
    return UserDefaults::standard().boolean(QStringLiteral("hasSeenTutorial")) ? QStringLiteral("main")
                                                                               : QStringLiteral("confetti");
}

void AppDelegate::setupRootViewController()
{
    const QString identifier = rootScreenIdentifier();
    if (!window_)
        return;
    window_->setRootViewController(Storyboard::named(QStringLiteral("Main")).instantiateViewController(identifier));
    window_->makeKeyAndVisible();
}
