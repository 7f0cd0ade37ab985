// The whole program as a new user meets it, told as one story: the first start and its onboarding on
// a desktop without a notification service, the first day of every mode, a practice game, a game left half-way, the
// statistics, every setting turned through all its values and its sub-screens, a game answered on the keyboard, the
// tone generator, the settings and the game that follows them, a restart, and a second computer that shares the
// cloud folder.
//
// Qt says nothing on the way: a warning or error it reports, from any thread, fails the step in which
// it came.
//
// The real application is launched as the program launches it, on the offscreen platform. Time runs
// on the virtual clock; sound goes to a recording sampler; the desktop's services (vibration, review,
// links, mail and notifications) are only recorded. The notification permission is asked of a session
// bus that is not there, as on a desktop without a notification service. Every machine has
// settings and data folders of its own and all of them share one cloud folder. The steps run in
// order and build on each other, as the days of a user do.

#include "../persistence/TemporaryDataDirectory.h"
#include "RecordingSampler.h"

#include "app/AppDelegate.h"
#include "app/Application.h"
#include "controls/AccidentalButton.h"
#include "controls/AccidentalLabel.h"
#include "controls/BarGraphView.h"
#include "controls/ColoredButton.h"
#include "controls/Keyboard.h"
#include "controls/RoundShadowButton.h"
#include "controls/Star.h"
#include "controls/TinyStar.h"
#include "onboarding_settings/OnboardingContainerViewController.h"
#include "onboarding_settings/OnboardingNameLabelViewController.h"
#include "onboarding_settings/OnboardingNameViewController.h"
#include "onboarding_settings/OnboardingTableViewController.h"
#include "onboarding_settings/SettingsTableViewCell.h"
#include "onboarding_settings/SettingsTableViewController.h"
#include "onboarding_settings/SettingsViewController.h"
#include "onboarding_settings/ThemeViewController.h"
#include "persistence/DataManager.h"
#include "platform/CloudDatabase.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/NotificationPresenter.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "sound/SoundGenerator.h"
#include "stats/StatsTableViewCell.h"
#include "stats/StatsViewController.h"
#include "training/DayPreviewViewController.h"
#include "training/DayTableViewCell.h"
#include "training/GameViewController.h"
#include "training/ModeViewController.h"
#include "training/PauseViewController.h"
#include "training/PracticeOptionsViewController.h"
#include "training/SelectDayViewController.h"
#include "training/SummaryViewController.h"
#include "training/ToneGeneratorViewController.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/Switch.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/TableView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// What Qt reported as warnings and errors since the last look, from every thread; each goes on to the
// test log as well.
std::mutex complaintsMutex;
QStringList complaints;
QtMessageHandler testLog = nullptr;

void noteComplaint(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        std::lock_guard lock(complaintsMutex);
        complaints.append(QStringLiteral("%1 [%2]").arg(message, QString::fromLatin1(context.category)));
    }
    if (testLog)
        testLog(type, context, message);
}

QStringList takeComplaints()
{
    std::lock_guard lock(complaintsMutex);
    return std::exchange(complaints, {});
}

// One computer: its own settings and data folders.
struct Machine {
    QTemporaryDir config;
    QTemporaryDir data;
};

// Reminders that fall due while the test runs are written down, never shown on the desktop.
class RecordingPresenter final : public NotificationPresenter {
public:
    void present(const QString& identifier, const QString&) override { shown.append(identifier); }
    void withdrawAll() override { }
    QStringList shown;
};

// What the statistics screen draws for each mode: the dates under the overall-mastery bars and
// their heights.
struct Statistics {
    QList<QList<QDate>> dates;
    QList<QList<double>> values;
};

void compare(const Statistics& shown, const Statistics& expected)
{
    QCOMPARE(shown.dates, expected.dates);
    QCOMPARE(shown.values, expected.values);
}

// Every stored game, by what identifies it on every machine.
using History = QList<std::tuple<QString, int, qint64, float>>;
// What the statistics' answer chips are drawn from: per day and answer, its two counts.
using Progress = std::map<std::pair<QDate, QString>, std::pair<qint64, qint64>>;

// The window's clock moves on a frame at a time, and after each frame what the running program's
// event loop does between frames is done: what was posted is delivered, so that every screen paints
// every frame of its animations, and what the screens handed over for deletion is deleted.
void advance(double seconds)
{
    constexpr double epsilon = 1e-9;
    for (double left = seconds; left > epsilon; left -= Scheduler::frameInterval) {
        Scheduler::main().advance(std::min(left, Scheduler::frameInterval));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The same without painting or delivering, for the long waits of a game, which would otherwise
// paint its waves sixty times for every second the test waits.
void advanceUnpainted(double seconds)
{
    Scheduler::main().advance(seconds);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lets background work (storing, progress, cloud sync) end and hand its results to the main queue.
void settle()
{
    for (int round = 0; round < 4; ++round)
        TemporaryDataDirectory::settle();
}

// A click where the user clicks: at that point of the window, so that it reaches whatever is on top
// there.
void tap(QWidget* widget, QPoint at = {})
{
    QVERIFY(widget);
    QVERIFY2(widget->isVisible(), widget->metaObject()->className());
    QWindow* window = widget->window()->windowHandle();
    QVERIFY(window);
    const QPoint point = widget->mapTo(widget->window(), at.isNull() ? widget->rect().center() : at);
    QTest::mousePress(window, Qt::LeftButton, {}, point);
    QTest::mouseRelease(window, Qt::LeftButton, {}, point);
}

// Scrolls the table as the wheel does until the row is in sight.
void showRow(TableView* table, IndexPath row)
{
    const QRectF rect = table->rectForRowAt(row);
    if (rect.top() < table->contentOffset() || rect.bottom() > table->contentOffset() + table->viewport()->height())
        table->setContentOffset(rect.top());
}

void tapRow(TableView* table, IndexPath row)
{
    QVERIFY(table);
    showRow(table, row);
    TableViewCell* cell = table->cellForRowAt(row);
    QVERIFY(cell);
    tap(table->viewport(), cell->geometry().center());
}

bool filled(const Star* star) { return View::alpha(star->coloredStarImageView()) == 1.0; }
bool shown(const TinyStar* star) { return View::alpha(star) == 1.0 && View::transform(star).isIdentity(); }

}

class NewUserJourneyTest final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir cloud_;
    Machine laptop_;
    Machine desktop_;
    std::unique_ptr<LaunchedApplication> app_;
    std::shared_ptr<RecordingSampler> sampler_ = std::make_shared<RecordingSampler>();
    std::shared_ptr<RecordingPresenter> reminders_ = std::make_shared<RecordingPresenter>();
    // The instrument of every sound generator a screen made, in order.
    QList<Sound> soundsAsked_;
    // What the laptop showed before it was restarted.
    Statistics laptopStatistics_;
    History laptopHistory_;
    Progress laptopProgress_;

    // Starts the program on the machine as a new process would: the settings read from its folder,
    // the cloud store made anew from the folders.
    void launch(Machine& machine)
    {
        quit();
        qputenv("VELK_CONFIG_DIR", machine.config.path().toUtf8());
        qputenv("VELK_DATA_DIR", machine.data.path().toUtf8());
        UserDefaults::standard().open(machine.config.filePath(QStringLiteral("settings.json")));
        CloudDatabase::setPrivateCloudDatabase(nullptr);
        app_ = std::make_unique<LaunchedApplication>(std::make_unique<AppDelegate>());
        settle();
        advance(0.5);
        settle();
    }

    // Ends the program: every screen, the delegate and their timers go; background work ends first.
    void quit()
    {
        if (!app_)
            return;
        settle();
        app_.reset();
        settle();
        advance(0.1);
    }

    [[nodiscard]] ViewController* top() const { return app_->window().topViewController(); }
    template <typename Screen> [[nodiscard]] Screen* topAs() const { return qobject_cast<Screen*>(top()); }

    // The screen under the onboarding once it has ended, or the root at a later start.
    [[nodiscard]] TabBarController* mainScreen() const
    {
        ViewController* root = app_->window().rootViewController();
        if (auto* tabs = qobject_cast<TabBarController*>(root))
            return tabs;
        return qobject_cast<TabBarController*>(root ? root->presentedViewController() : nullptr);
    }
    [[nodiscard]] ModeViewController* modeScreen() const
    {
        return qobject_cast<ModeViewController*>(mainScreen()->viewControllers().at(0));
    }

    // Moves the clock on in frames until `done`, for at most `seconds`; one frame in four is painted.
    static bool runUntil(const std::function<bool()>& done, double seconds = 10)
    {
        int frame = 0;
        for (double waited = 0; waited < seconds; waited += Scheduler::frameInterval) {
            if (done())
                return true;
            if (++frame % 4 == 0)
                advance(Scheduler::frameInterval);
            else
                advanceUnpainted(Scheduler::frameInterval);
        }
        return done();
    }

    // Clicks the key of that note where the key takes the click (a white key below the black ones).
    static void pressKey(Keyboard* keyboard, Note note)
    {
        const auto& notes = Note::all();
        Button* key = keyboard->buttons().at(int(std::find(notes.begin(), notes.end(), note) - notes.begin()));
        for (const double height : { 0.5, 0.9 }) {
            const QPoint point = key->mapTo(keyboard, QPoint(key->width() / 2, int(key->height() * height)));
            if (keyboard->buttonAt(point) == key) {
                tap(keyboard, point);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no place to click the key ") + note.description()));
    }

    // Clicks the answer button with that title, or the key of the asked note on the keyboard.
    static void answer(GameViewController* game, const QString& title)
    {
        if (auto* keyboard = qobject_cast<Keyboard*>(game->answerInputView())) {
            const auto* asked = dynamic_cast<const SolvaneQuestion*>(game->gameManager()->currentQuestion.get());
            QVERIFY(asked);
            pressKey(keyboard, asked->pitch.note);
            return;
        }
        for (AccidentalButton* button : game->ui().noteButtonCollection) {
            if (button->isVisible() && button->title(ControlState::normal) == title) {
                tap(button);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no answer button ") + title));
    }

    // Plays as a user with perfect ears: waits for each question (tapping "Continue" after the sound
    // check or a reference pitch), reads what is asked and clicks its answer; `questions` answers at
    // most, or until the summary comes up.
    static void playRight(GameViewController* game, int questions = 1000)
    {
        QWidget* answers = game->answerInputView();
        QWidget* continueButton = game->ui().continueButton;
        for (int answered = 0, step = 0; answered < questions && step < 2000; ++step) {
            QVERIFY(runUntil([&] {
                return game->presentedViewController() != nullptr || View::isUserInteractionEnabled(answers)
                    || View::alpha(continueButton) == 1.0;
            }));
            if (game->presentedViewController())
                return;
            if (View::isUserInteractionEnabled(answers)) {
                answer(game, game->gameManager()->currentQuestion->answerName());
                ++answered;
                advance(0.1);
            } else {
                tap(continueButton);
                QVERIFY(runUntil([&] { return View::alpha(continueButton) < 1.0; }));
            }
        }
    }

    // Opens a learning day from the mode screen: its row in the day list, then Start on its preview.
    GameViewController* startDay(TrainingMode mode, int day)
    {
        tap(modeScreen()->learnButtons().at(mode.rawValue()));
        advance(1);
        auto* list = topAs<SelectDayViewController>();
        if (!list)
            return nullptr;
        tapRow(list->tableView(), { day - 1, 0 });
        advance(1);
        auto* preview = topAs<DayPreviewViewController>();
        if (!preview)
            return nullptr;
        tap(preview->startButton());
        advance(1.5);
        return topAs<GameViewController>();
    }

    GameViewController* startPractice(TrainingMode mode)
    {
        tap(modeScreen()->practiceButtons().at(mode.rawValue()));
        advance(1);
        auto* options = topAs<PracticeOptionsViewController>();
        if (!options)
            return nullptr;
        tap(options->startButton());
        advance(1.5);
        return topAs<GameViewController>();
    }

    // The onboarding as a new user answers it: a name, an instrument, a goal, and next on the reminder
    // page, where the desktop without a notification service says why there is no reminder and the
    // user goes on without one.
    void answerTheOnboarding(const QString& name)
    {
        auto* onboarding = qobject_cast<OnboardingContainerViewController*>(app_->window().rootViewController());
        QVERIFY(onboarding);
        const auto next = [onboarding] {
            tap(onboarding->nextButton());
            advance(1.5);
        };
        next();
        QTest::keyClicks(
            qobject_cast<OnboardingNameViewController*>(onboarding->viewControllers().at(1))->nameField(), name);
        next();
        tapRow(
            qobject_cast<OnboardingTableViewController*>(onboarding->viewControllers().at(2))->tableView(), { 0, 0 });
        next();
        tapRow(
            qobject_cast<OnboardingTableViewController*>(onboarding->viewControllers().at(3))->tableView(), { 1, 0 });
        next();
        QCOMPARE(
            qobject_cast<OnboardingNameLabelViewController*>(onboarding->viewControllers().at(4))->nameLabel()->text(),
            QStringLiteral("Nice to meet you, %1!").arg(name));
        next();
        QCOMPARE(onboarding->page(), OnboardingContainerViewController::reminderPage);
        tap(onboarding->nextButton());
        // The question goes to the desktop, off the main thread; the answer comes back to it.
        QVERIFY(runUntil(
            [&] {
                settle();
                return qobject_cast<AlertController*>(top()) != nullptr;
            },
            10));
        auto* alert = qobject_cast<AlertController*>(top());
        QVERIFY(alert->message().contains(QStringLiteral("No notification service answered")));
        advance(1);
        QPushButton* goOn = nullptr;
        for (QPushButton* button : alert->view()->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Go On Without a Reminder"))
                goOn = button;
        }
        tap(goOn);
        advance(2);
        QVERIFY(mainScreen());
        QCOMPARE(top(), static_cast<ViewController*>(mainScreen()));
    }

    void openTab(int index)
    {
        TabBar* bar = mainScreen()->tabBar();
        tap(bar, bar->itemRect(index).center());
        advance(1);
    }

    // Reads the statistics tab as drawn, and comes back to the training tab.
    Statistics readStatistics()
    {
        openTab(1);
        auto* stats = qobject_cast<StatsViewController*>(mainScreen()->selectedViewController());
        Statistics read;
        if (!stats)
            return read;
        advance(2);
        TableView* table = stats->tableView();
        for (int row = 0; row < 3; ++row) {
            table->setContentOffset(table->rectForRowAt({ 0, row }).top());
            advance(1);
            auto* cell = qobject_cast<StatsTableViewCell*>(table->cellForRowAt({ 0, row }));
            if (!cell)
                return {};
            QList<QDate> dates;
            QList<double> values;
            for (int point = 0; point < cell->graph()->pointCount(); ++point) {
                dates.append(cell->dates().at(point).date());
                values.append(cell->graph()->value(point));
            }
            read.dates.append(dates);
            read.values.append(values);
        }
        openTab(0);
        return read;
    }

    static Progress progress()
    {
        Progress all;
        for (const QuestionProgress& entry : DataManager::shared().questionProgresses()) {
            auto& sum = all[{ entry.date.value_or(QDateTime()).date(), entry.question }];
            sum.first += entry.numQuestionsAsked;
            sum.second += entry.numQuestionsCorrect;
        }
        return all;
    }

    static History history()
    {
        History all;
        for (const TrainingMode mode : TrainingMode::all()) {
            for (const GameResult& result : DataManager::shared().gameResults(mode))
                all.append({ result.recordId.value_or(QString()), mode.rawValue(),
                    result._learningDayNumber.value_or(0), result.overallPercentage });
        }
        std::sort(all.begin(), all.end());
        return all;
    }

private slots:
    void initTestCase()
    {
        testLog = qInstallMessageHandler(&noteComplaint);
        qputenv("VELK_CLOUD_DIR", cloud_.path().toUtf8());
        Scheduler::main().useVirtualClock();
        DesktopServices::setRecordingOnly(true);
        SoundGenerator::setSamplerFactoryForTesting([this](Sound sound) {
            soundsAsked_.append(sound);
            return sampler_;
        });
        // The reminders of the process live in the data folder of its first start: the laptop's.
        qputenv("VELK_DATA_DIR", laptop_.data.path().toUtf8());
        LocalNotificationCenter::current().setPresenter(reminders_);
    }

    void cleanup()
    {
        const QStringList said = takeComplaints();
        QVERIFY2(said.isEmpty(), qPrintable(QStringLiteral("Qt complained:\n") + said.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase()
    {
        quit();
        SoundGenerator::setSamplerFactoryForTesting({});
        qInstallMessageHandler(testLog);
        const QStringList said = takeComplaints();
        QVERIFY2(said.isEmpty(), qPrintable(QStringLiteral("Qt complained:\n") + said.join(QLatin1Char('\n'))));
    }

    void aFreshInstallOpensWithTheOnboarding()
    {
        launch(laptop_);
        QCOMPARE(app_->window().rootViewController()->storyboardIdentifier(), QStringLiteral("confetti"));
        answerTheOnboarding(QStringLiteral("Ada"));

        UserDefaults& settings = UserDefaults::standard();
        QCOMPARE(settings.string(QStringLiteral("name")), QStringLiteral("Ada"));
        QVERIFY(settings.boolean(QStringLiteral("hasSeenTutorial")));
        // Gone on without a reminder, as with "No thanks".
        QVERIFY(!settings.contains(QStringLiteral("notificationsOn")));
        QCOMPARE(DesktopServices::recorded().reviewRequests, 1);
        QVERIFY(LocalNotificationCenter::current().pendingNotificationRequests().isEmpty());
    }

    void dayOneOfEveryModeEarnsThreeStarsAndOpensDayTwo()
    {
        for (const TrainingMode mode : TrainingMode::all()) {
            const QString what = mode.printedName();
            QPointer<GameViewController> game = startDay(mode, 1);
            QVERIFY2(game, qPrintable(what));
            playRight(game);
            QVERIFY(runUntil([&] { return game->presentedViewController() != nullptr; }));
            auto* summary = qobject_cast<SummaryViewController*>(game->presentedViewController());
            QVERIFY2(summary, qPrintable(what));
            advance(4);
            QVERIFY2(
                filled(summary->star1()) && filled(summary->star2()) && filled(summary->star3()), qPrintable(what));
            QCOMPARE(summary->bottomButton()->title(ControlState::normal), QStringLiteral("Next"));
            tap(summary->bottomButton());
            // The list comes back; day two unlocks and day one's stars fill in, one after the other.
            advance(5);

            auto* list = topAs<SelectDayViewController>();
            QVERIFY2(list, qPrintable(what));
            QVERIFY(!game);
            auto* dayOne = qobject_cast<DayTableViewCell*>(list->tableView()->cellForRowAt({ 0, 0 }));
            QVERIFY(dayOne);
            QVERIFY2(shown(dayOne->star1()) && shown(dayOne->star2()) && shown(dayOne->star3()), qPrintable(what));
            tapRow(list->tableView(), { 1, 0 });
            advance(1);
            auto* dayTwo = topAs<DayPreviewViewController>();
            QVERIFY2(dayTwo, qPrintable(what));
            QCOMPARE(dayTwo->day()->number, 2);
            tap(dayTwo->closeButton());
            advance(1);
            tap(topAs<SelectDayViewController>()->backButton());
            advance(1);
            QCOMPARE(top(), static_cast<ViewController*>(mainScreen()));

            const QList<GameResult> stored = DataManager::shared().gameResults(mode);
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().overallPercentage, 1.0f);
            QCOMPARE(stored.first()._learningDayNumber, std::optional<qint64>(1));
        }
        // The sound check came with the first game only.
        QVERIFY(UserDefaults::standard().boolean(QStringLiteral("hasPlayedGameSinceLaunch")));
    }

    void aPracticeGameIsPlayedAndFinished()
    {
        QPointer<GameViewController> game = startPractice(TrainingMode::chords);
        QVERIFY(game);
        QVERIFY(game->practiceModeOn());
        playRight(game, 3);
        QVERIFY(runUntil([&] { return View::isUserInteractionEnabled(game->ui().chromaticContainer); }));
        tap(game->ui().finishPracticeButton);
        advance(2);
        auto* summary = qobject_cast<SummaryViewController*>(game->presentedViewController());
        QVERIFY(summary);
        QCOMPARE(summary->bottomButton()->title(ControlState::normal), QStringLiteral("Done"));
        tap(summary->bottomButton());
        advance(2);
        QCOMPARE(top(), static_cast<ViewController*>(mainScreen()));

        settle();
        const QList<GameResult> chords = DataManager::shared().gameResults(TrainingMode::chords);
        QCOMPARE(chords.size(), 2);
        QVERIFY(!chords.last()._learningDayNumber);
        QCOMPARE(chords.last().overallPercentage, 1.0f);
    }

    void aGameLeftThroughThePauseScreenStoresNothing()
    {
        const History before = history();
        QPointer<GameViewController> game = startDay(TrainingMode::intervals, 2);
        QVERIFY(game);
        playRight(game, 2);
        QVERIFY(runUntil([&] { return View::isUserInteractionEnabled(game->ui().chromaticContainer); }));
        tap(game->ui().pauseButton);
        advance(1);
        auto* pause = topAs<PauseViewController>();
        QVERIFY(pause);
        tap(pause->mainMenuButton());
        advance(1.5);
        QVERIFY(topAs<SelectDayViewController>());
        const auto sounded = sampler_->noteOns.size();
        advance(20);
        QCOMPARE(sampler_->noteOns.size(), sounded);
        QVERIFY(!game);
        tap(topAs<SelectDayViewController>()->backButton());
        advance(1);
        settle();
        QCOMPARE(history(), before);
    }

    void theStatisticsShowTodaysBars()
    {
        const Statistics shown = readStatistics();
        QCOMPARE(shown.dates.size(), 3);
        for (int mode = 0; mode < 3; ++mode) {
            QCOMPARE(shown.dates.at(mode), QList<QDate> { QDate::currentDate() });
            QVERIFY(shown.values.at(mode).first() > 0);
        }
        QCOMPARE(top(), static_cast<ViewController*>(mainScreen()));
    }

    // Every value of every setting, each sub-screen and each link row, and back to where they were.
    void everySettingGoesRoundAndBack()
    {
        tap(modeScreen()->settingsButton());
        advance(1);
        auto* settings = topAs<SettingsViewController>();
        QVERIFY(settings);
        SettingsTableViewController* table = settings->settingsTableViewController();
        TableView* rows = table->tableView();

        const auto cycle = [&](SettingsTableViewController::Row row, AccidentalLabel* label, int values) {
            const QString first = label->text();
            QStringList seen { first };
            for (int step = 0; step < values; ++step) {
                tapRow(rows, { 0, row });
                advance(0.5);
                seen.append(label->text());
            }
            QCOMPARE(seen.last(), first);
            seen.removeLast();
            seen.removeDuplicates();
            QCOMPARE(seen.size(), values);
        };
        cycle(SettingsTableViewController::displayModeRow, table->displayLabel(), 4);
        cycle(SettingsTableViewController::soundRow, table->soundLabel(), 6);

        showRow(rows, { 0, SettingsTableViewController::transpositionRow });
        const QString untransposed = table->transpositionLabel()->text();
        for (Button* button : { table->transpositionPlusButton(), table->transpositionMinusButton(),
                 table->transpositionMinusButton(), table->transpositionPlusButton() }) {
            tap(button);
            advance(0.5);
        }
        QCOMPARE(table->transpositionLabel()->text(), untransposed);

        // The note-names row opens under the keyboard switch, and closes with it.
        const auto toggle = [&](SettingsTableViewController::Row row, Switch* control) {
            showRow(rows, { 0, row });
            const bool was = control->isOn();
            tap(control);
            advance(1);
            settle();
            QCOMPARE(control->isOn(), !was);
        };
        toggle(SettingsTableViewController::keyboardRow, table->keyboardSwitch());
        QVERIFY(table->cell(SettingsTableViewController::noteNamesRow)->height() > 0);
        toggle(SettingsTableViewController::noteNamesRow, table->noteNameSwitch());
        toggle(SettingsTableViewController::noteNamesRow, table->noteNameSwitch());
        toggle(SettingsTableViewController::keyboardRow, table->keyboardSwitch());
        toggle(SettingsTableViewController::keyboardRow, table->keyboardSwitch());
        // The reminder switch asks the desktop first; it is met once a notification service answers.
        QVERIFY(LocalNotificationCenter::current().pendingNotificationRequests().isEmpty());

        // Another theme and back, in the picker.
        tapRow(rows, { 0, SettingsTableViewController::themesRow });
        advance(1);
        auto* themes = topAs<ThemeViewController>();
        QVERIFY(themes);
        const int theme = UserDefaults::standard().integer(QStringLiteral("themeIndex"));
        tap(themes->themeButtons().at((theme + 1) % int(themes->themeButtons().size())));
        advance(1);
        QCOMPARE(UserDefaults::standard().integer(QStringLiteral("themeIndex")), theme + 1);
        tap(themes->themeButtons().at(theme));
        advance(1);
        QTest::keyClick(app_->window().windowHandle(), Qt::Key_Escape);
        advance(1);
        QCOMPARE(top(), static_cast<ViewController*>(settings));

        tapRow(rows, { 0, SettingsTableViewController::appsRow });
        advance(1);
        QVERIFY(top() != settings);
        QTest::keyClick(app_->window().windowHandle(), Qt::Key_Escape);
        advance(1);
        QCOMPARE(top(), static_cast<ViewController*>(settings));

        // Nothing is set up to receive a review or a mail here: each row says so in an alert.
        for (const auto row : { SettingsTableViewController::reviewRow, SettingsTableViewController::supportRow }) {
            tapRow(rows, { 0, row });
            advance(1);
            QVERIFY(qobject_cast<AlertController*>(top()));
            QTest::keyClick(app_->window().windowHandle(), Qt::Key_Escape);
            advance(1);
            QCOMPARE(top(), static_cast<ViewController*>(settings));
        }

        tap(settings->backButton());
        advance(1);
        QCOMPARE(top(), static_cast<ViewController*>(mainScreen()));
    }

    // With "Answer on the Keyboard" on, single notes are answered on a piano keyboard.
    void aGameIsAnsweredOnTheKeyboard()
    {
        UserDefaults::standard().set(QStringLiteral("keyboardOn"), true);
        QPointer<GameViewController> game = startPractice(TrainingMode::solvane);
        QVERIFY(game);
        QVERIFY(qobject_cast<Keyboard*>(game->answerInputView()));
        playRight(game, 3);
        QVERIFY(runUntil([&] { return View::isUserInteractionEnabled(game->answerInputView()); }));
        QCOMPARE(game->gameManager()->numCorrect, 3);
        tap(game->ui().finishPracticeButton);
        advance(2);
        auto* summary = qobject_cast<SummaryViewController*>(game->presentedViewController());
        QVERIFY(summary);
        tap(summary->bottomButton());
        advance(2);
        QCOMPARE(top(), static_cast<ViewController*>(mainScreen()));
        UserDefaults::standard().set(QStringLiteral("keyboardOn"), false);
    }

    void theToneGeneratorPlaysInEachOctave()
    {
        tap(modeScreen()->toneGeneratorButton());
        advance(1);
        auto* tones = topAs<ToneGeneratorViewController>();
        QVERIFY(tones);
        for (Button* octave : tones->octaveButtons()) {
            tap(octave);
            advance(0.2);
            const auto before = sampler_->noteOns.size();
            pressKey(tones->keyboard(), Note::a);
            advance(0.5);
            QCOMPARE(sampler_->noteOns.size(), before + 1);
            QCOMPARE(sampler_->noteOns.back().number, 12 * (tones->octave() + 1) + Note(Note::a).semitonesAboveC());
        }
        tap(tones->backButton());
        advance(1);
        QCOMPARE(top(), static_cast<ViewController*>(mainScreen()));
    }

    void theNextGameFollowsTheChangedSettings()
    {
        tap(modeScreen()->settingsButton());
        advance(1);
        auto* settings = topAs<SettingsViewController>();
        QVERIFY(settings);
        SettingsTableViewController* table = settings->settingsTableViewController();
        // Letters with flats, the first style, become solfège with sharps; two semitones up; the
        // next sound after the piano.
        tapRow(table->tableView(), { 0, SettingsTableViewController::displayModeRow });
        advance(0.5);
        QCOMPARE(table->displayLabel()->text(), QStringLiteral("Solfege (♯)"));
        showRow(table->tableView(), { 0, SettingsTableViewController::transpositionRow });
        for (int click = 0; click < 2; ++click) {
            tap(table->transpositionPlusButton());
            advance(0.5);
        }
        tapRow(table->tableView(), { 0, SettingsTableViewController::soundRow });
        advance(0.5);
        QCOMPARE(table->soundLabel()->text(), QStringLiteral("Guitar"));
        QVERIFY(!DesktopServices::recorded().haptics.empty());
        // The reminder left out in the onboarding: still no notification service, so the switch says
        // why and goes back off; once a service answers, it turns on at the time it would have had.
        showRow(table->tableView(), { 0, SettingsTableViewController::notificationsRow });
        tap(table->notificationsSwitch());
        QVERIFY(runUntil(
            [&] {
                settle();
                return qobject_cast<AlertController*>(top()) != nullptr;
            },
            10));
        QVERIFY(qobject_cast<AlertController*>(top())->message().contains(
            QStringLiteral("No notification service answered")));
        advance(1);
        QVERIFY(!table->notificationsSwitch()->isOn());
        QVERIFY(LocalNotificationCenter::current().pendingNotificationRequests().isEmpty());
        QTest::keyClick(top()->view(), Qt::Key_Return);
        advance(1);
        QCOMPARE(top(), static_cast<ViewController*>(settings));
        LocalNotificationCenter::setAuthorizationAnswerForTesting(true);
        tap(table->notificationsSwitch());
        advance(0.5);
        settle();
        LocalNotificationCenter::setAuthorizationAnswerForTesting(std::nullopt);
        const QList<NotificationRequest> pending = LocalNotificationCenter::current().pendingNotificationRequests();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(QTime(pending.first().hour, pending.first().minute), QTime(18, 0));
        tap(settings->backButton());
        advance(1);
        QCOMPARE(top(), static_cast<ViewController*>(mainScreen()));

        soundsAsked_.clear();
        QPointer<GameViewController> game = startPractice(TrainingMode::solvane);
        QVERIFY(game);
        QCOMPARE(soundsAsked_, QList<Sound> { Sound::guitar });
        QStringList titles;
        for (AccidentalButton* button : game->ui().noteButtonCollection)
            titles.append(button->title(ControlState::normal).value_or(QString()));
        QCOMPARE(
            titles, QStringList({ "Do", "Do♯", "Re", "Re♯", "Mi", "Fa", "Fa♯", "Sol", "Sol♯", "La", "La♯", "Ti" }));

        // Each question sounds two semitones above its pitch: the last note struck before the answer.
        for (int question = 0; question < 3; ++question) {
            QVERIFY(runUntil([&] { return View::isUserInteractionEnabled(game->ui().chromaticContainer); }));
            const auto* asked = dynamic_cast<const SolvaneQuestion*>(game->gameManager()->currentQuestion.get());
            QVERIFY(asked);
            const int written = 12 * (asked->pitch.octave + 1) + asked->pitch.note.semitonesAboveC();
            QCOMPARE(sampler_->noteOns.back().number, written + 2);
            playRight(game, 1);
        }
        QVERIFY(runUntil([&] { return View::isUserInteractionEnabled(game->ui().chromaticContainer); }));
        tap(game->ui().finishPracticeButton);
        advance(2);
        tap(qobject_cast<SummaryViewController*>(game->presentedViewController())->bottomButton());
        advance(2);
        QCOMPARE(top(), static_cast<ViewController*>(mainScreen()));
        settle();
        laptopStatistics_ = readStatistics();
        laptopHistory_ = history();
        QCOMPARE(laptopHistory_.size(), 6);
        laptopProgress_ = progress();
        QVERIFY(!laptopProgress_.empty());
    }

    void aRestartKeepsEverything()
    {
        launch(laptop_);
        QVERIFY(qobject_cast<TabBarController*>(app_->window().rootViewController()));
        QCOMPARE(history(), laptopHistory_);
        QVERIFY(progress() == laptopProgress_);
        compare(readStatistics(), laptopStatistics_);

        // Day two is open in every mode's day list.
        for (const TrainingMode mode : TrainingMode::all()) {
            tap(modeScreen()->learnButtons().at(mode.rawValue()));
            advance(1);
            auto* list = topAs<SelectDayViewController>();
            QVERIFY(list);
            tapRow(list->tableView(), { 1, 0 });
            advance(1);
            auto* dayTwo = topAs<DayPreviewViewController>();
            QVERIFY2(dayTwo, qPrintable(mode.printedName()));
            tap(dayTwo->closeButton());
            advance(1);
            tap(topAs<SelectDayViewController>()->backButton());
            advance(1);
        }

        // The settings as they were left; the first game of this start checks the sound again.
        soundsAsked_.clear();
        QPointer<GameViewController> game = startPractice(TrainingMode::solvane);
        QVERIFY(game);
        QCOMPARE(soundsAsked_, QList<Sound> { Sound::guitar });
        QCOMPARE(View::alpha(game->ui().continueButton), 1.0);
        QCOMPARE(game->ui().noteButtonCollection.first()->title(ControlState::normal), QStringLiteral("Do"));
        tap(game->ui().continueButton);
        QVERIFY(runUntil([&] { return View::isUserInteractionEnabled(game->ui().chromaticContainer); }));
        tap(game->ui().pauseButton);
        advance(1);
        tap(topAs<PauseViewController>()->mainMenuButton());
        advance(1.5);
        QCOMPARE(top(), static_cast<ViewController*>(mainScreen()));
        QCOMPARE(history(), laptopHistory_);
    }

    void aSecondComputerSharingTheCloudFolderReceivesTheHistoryOnce()
    {
        launch(desktop_);
        answerTheOnboarding(QStringLiteral("Ada"));
        settle();
        // Started again, it fetches again: nothing arrives twice.
        launch(desktop_);
        settle();
        const History received = history();
        QCOMPARE(received, laptopHistory_);
        for (const auto& game : received)
            QVERIFY(!std::get<0>(game).isEmpty());
        QVERIFY(progress() == laptopProgress_);
        compare(readStatistics(), laptopStatistics_);
    }
};

int main(int argc, char** argv)
{
    // No session bus, so no notification service: the permission is asked the way the program asks it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velk-test-bus");
    QApplication app(argc, argv);
    NewUserJourneyTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "NewUserJourneyTest.moc"
