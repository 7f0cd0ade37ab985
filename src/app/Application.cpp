#include "app/Application.h"

#include "app/AppDelegate.h"
#include "app/ApplicationActivation.h"
#include "app/MainStoryboard.h"
#include "platform/AppPaths.h"
#include "platform/ApplicationNotifications.h"
#include "platform/AudioRouteMonitor.h"
#include "platform/DispatchQueue.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/ViewController.h"
#include "ui_kit/Window.h"

#include "controls/BundleFonts.h"
#include "model/VelkUserDefaults.h"
#include "sound/SamplerPool.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>

#include <cstdio>
#include <memory>

namespace {

// When the synthesizer of the first game is made, well after the first frame and long before a
// user gets through the menus to a game.
constexpr double soundPreparationDelay = 1.0;

// Time for the first screen to settle (tints computed, first animations run) before a screenshot.
constexpr double screenshotDelay = 0.8;

}

int applicationMain(int argc, char** argv, const std::function<AppDelegate*()>& makeDelegate)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velk"));
    QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, true);

    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the window to <file> once it has settled, then quit."),
        QStringLiteral("file"));
    const QCommandLineOption printRoot(
        QStringLiteral("print-root-screen"), QStringLiteral("Print the identifier of the first screen, then quit."));
    const QCommandLineOption theme(QStringLiteral("theme"),
        QStringLiteral("Store <index> as the theme before starting."), QStringLiteral("index"));
    options.addOptions({ screenshot, printRoot, theme });
    options.process(application);

    // One velk per data folder: a later start brings the running window forward and ends.
    SingleInstance instance(AppPaths::dataDirectory());
    if (!instance.isPrimary())
        return instance.handOverToRunningInstance();

    installTranslations();
    registerBundleFonts();
    registerShellScreens(Storyboard::named(QStringLiteral("Main")));
    if (options.isSet(theme))
        UserDefaults::standard().set(QStringLiteral("themeIndex"), options.value(theme).toInt());

    Window window;
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    std::unique_ptr<AppDelegate> delegate(makeDelegate());
    delegate->setWindow(&window);

    ApplicationActivation activation(delegate.get());

    delegate->didFinishLaunchingWithOptions();
    // The first game then finds its synthesizer made and its sound font read.
    Scheduler::main().after(soundPreparationDelay, [] {
        const Sound sound = VelkUserDefaults().sound();
        DispatchQueue::global(DispatchQueue::QoS::utility, [sound] { SamplerPool::shared().prepare(sound); });
    });
    // Pending reminders are shown as desktop notifications for as long as the program runs.
    LocalNotificationCenter::current().startDelivering();

    if (options.isSet(printRoot)) {
        const ViewController* root = window.rootViewController();
        std::printf("root screen: %s\n", root ? qPrintable(root->storyboardIdentifier()) : "none");
        std::fflush(stdout);
        return 0;
    }
    if (options.isSet(screenshot)) {
        const QString file = options.value(screenshot);
        Scheduler::main().after(screenshotDelay, [&window, file] {
            DispatchQueue::waitForGlobalTasks();
            QCoreApplication::processEvents();
            const bool saved = window.grab().save(file);
            std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(file));
            std::fflush(stdout);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    // The window's application state need not change at start-up; the first activation is posted
    // here so that the first sync runs once the root screen is in place.
    DispatchQueue::main([activation = QPointer<ApplicationActivation>(&activation)] {
        if (activation)
            activation->activateIfNeeded();
    });
    // Route changes (headphones, another default output) are posted for as long as the program runs.
    AudioRouteMonitor audioRoute;
    audioRoute.start();
    const int code = QApplication::exec();
    delegate->applicationWillTerminate();
    return code;
}
