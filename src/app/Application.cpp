#include "app/Application.h"

#include "app/AppDelegate.h"
#include "app/ApplicationActivation.h"
#include "app/CommandLine.h"
#include "app/DisplayConnection.h"
#include "app/FirstFrame.h"
#include "app/MainStoryboard.h"
#include "app/MessageBoxPresenter.h"
#include "platform/AppPaths.h"
#include "platform/ApplicationNotifications.h"
#include "platform/AudioRouteMonitor.h"
#include "platform/Bundle.h"
#include "platform/DispatchQueue.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/ViewController.h"
#include "ui_kit/Window.h"

#include "controls/BundleFonts.h"
#include "model/VelkUserDefaults.h"
#include "sound/SamplerPool.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <fontconfig/fontconfig.h>

namespace {

// When the synthesizer of the first game is made, well after the first frame and long before a
// user gets through the menus to a game.
constexpr double soundPreparationDelay = 1.0;

// Time for the first screen to settle (tints computed, first animations run) before a screenshot.
constexpr double screenshotDelay = 0.8;

// Reads the system's font configuration on a thread of its own while the application connects to
// the display: the first text needs it, and reading it takes about as long as connecting. The first
// use of fontconfig on the main thread waits for it: one that came first would read the whole
// configuration a second time beside it.
class FontConfigurationReader final {
public:
    FontConfigurationReader()
        : thread_(&FcInit)
    {
    }
    ~FontConfigurationReader() { wait(); }
    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;

    void wait()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

// The first screen follows from the settings alone: naming it needs no display, and no window is made.
int printRootScreen(std::optional<int> themeIndex)
{
    if (themeIndex)
        UserDefaults::standard().set(QStringLiteral("themeIndex"), *themeIndex);
    Storyboard& storyboard = Storyboard::named(QStringLiteral("Main"));
    registerShellScreens(storyboard);
    const QString root = AppDelegate::rootScreenIdentifier();
    std::printf("root screen: %s\n", storyboard.hasViewController(root) ? qPrintable(root) : "none");
    std::fflush(stdout);
    return 0;
}
}

int applicationMain(int argc, char** argv, const std::function<AppDelegate*()>& makeDelegate)
{
    QCoreApplication::setApplicationName(QStringLiteral("velk"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELK_VERSION));
    // Answered before the application object exists: it is what connects to the display.
    const CommandLine::Reading reading = CommandLine::read(argc, argv);
    if (!reading.run)
        return reading.exitCode;
    const CommandLine& options = *reading.run;
    if (options.printRootScreen)
        return printRootScreen(options.themeIndex);

    // Qt keeps the arguments it is given for as long as the application object lives.
    std::vector<QByteArray> applicationArguments;
    for (const QString& argument : options.applicationArguments)
        applicationArguments.push_back(argument.toLocal8Bit());
    std::vector<char*> applicationArgv;
    for (QByteArray& argument : applicationArguments)
        applicationArgv.push_back(argument.data());
    applicationArgv.push_back(nullptr);
    int applicationArgc = int(applicationArguments.size());
    FontConfigurationReader fontConfiguration;
    DisplayConnection displayConnection;
    QApplication application(applicationArgc, applicationArgv.data());
    displayConnection.established();
    prepareFirstScreenImages(mainScreenImageNames());
    // The first label of the window starts the accessibility bridge, which waits for the session
    // bus (and where there is none, for an attempt to launch one): connected here, beside the
    // window being built, it is there by then.
    DispatchQueue::global(DispatchQueue::QoS::userInitiated, [] { static_cast<void>(QDBusConnection::sessionBus()); });
    QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, true);
    // Ties the window to the installed desktop entry (its name and icon in docks and task switchers).
    QGuiApplication::setDesktopFileName(QStringLiteral("velk"));
    // A stop or a notice is shown in a box where there is a display, except in a run that ends on
    // its own (a screenshot), which nobody is there to answer.
    if (!options.screenshotFile)
        MessageBoxPresenter::install();

    // One velk per data folder: a later start brings the running window forward and ends, or, when
    // the one holding the folder is ending, waits for it and runs.
    SingleInstance instance(AppPaths::dataDirectory());
    if (!instance.isPrimary()) {
        if (const std::optional<int> exitCode = instance.handOverToRunningInstance())
            return *exitCode;
    }

    fontConfiguration.wait();
    LaunchedApplication launched(std::unique_ptr<AppDelegate>(makeDelegate()), options.themeIndex);
    Window& window = launched.window();
    // The window's own icon is for docks and task switchers, not for the first frame.
    FirstFrame::after(&window, &window, [] {
        QIcon icon;
        for (const QString& name : { QStringLiteral("velk_icon"), QStringLiteral("velk_icon@2x") }) {
            if (const auto file = Bundle::main().path(name, QStringLiteral("png")))
                icon.addPixmap(QPixmap::fromImage(readPng(*file)));
        }
        QApplication::setWindowIcon(icon);
    });
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });

    if (options.screenshotFile) {
        const QString file = *options.screenshotFile;
        Scheduler::main().after(screenshotDelay, [&window, file] {
            DispatchQueue::waitForGlobalTasks();
            QCoreApplication::processEvents();
            const bool saved = window.grab().save(file);
            std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(file));
            std::fflush(stdout);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}

bool LaunchedApplication::prepare(std::optional<int> themeIndex)
{
    static const bool processPrepared = [] {
        installTranslations();
        registerBundleFonts();
        registerShellScreens(Storyboard::named(QStringLiteral("Main")));
        return true;
    }();
    if (themeIndex)
        UserDefaults::standard().set(QStringLiteral("themeIndex"), *themeIndex);
    return processPrepared;
}

LaunchedApplication::LaunchedApplication(std::unique_ptr<AppDelegate> delegate, std::optional<int> themeIndex)
    : prepared_(prepare(themeIndex))
    , delegate_(std::move(delegate))
{
    delegate_->setWindow(&window_);
    delegate_->didFinishLaunchingWithOptions();
    // The first game then finds its synthesizer made and its sound font read.
    Scheduler::main().after(soundPreparationDelay, [] {
        const Sound sound = VelkUserDefaults().sound();
        DispatchQueue::global(DispatchQueue::QoS::utility, [sound] { SamplerPool::shared().prepare(sound); });
    });
    // Pending reminders are shown as desktop notifications for as long as the program runs.
    LocalNotificationCenter::current().startDelivering();
    // Once the first frame is on the screen and the delegate's managers are up (its steps come
    // first): the life-cycle events, which start with the first activation and so the first sync,
    // whether or not the window's application state changes at start-up; and route changes
    // (headphones, another default output), posted for as long as the program runs.
    FirstFrame::after(&window_, &window_, [this] {
        activation_ = std::make_unique<ApplicationActivation>(delegate_.get());
        activation_->activateIfNeeded();
        audioRoute_.start();
    });
}

LaunchedApplication::~LaunchedApplication()
{
    delegate_->applicationWillTerminate();
    LocalNotificationCenter::current().stopDelivering();
}
