/*
 * Drives the summary screen through Qt Test by building a GameResult, presenting the storyboard's
 * summary over plain screens in a fresh window, and reading back its labels, stars, table cells,
 * blur and confetti. The main scheduler runs on a virtual clock, so each animation stage is
 * reached by stepping it by exact amounts. init resets that clock, the temporary settings, the
 * recorded desktop requests and the window, so no case inherits another's state. Each data-driven
 * case pairs a _data slot that fills rows with a slot of the same name that fetches them.
 */
#include "training/SummaryViewController.h"

#include "TemporarySettings.h"
#include "controls/AccidentalLabel.h"
#include "controls/ColoredButton.h"
#include "controls/ColoredProgressView.h"
#include "controls/FittedLabel.h"
#include "controls/LumoConfettiView.h"
#include "controls/Star.h"
#include "platform/Scheduler.h"
#include "training/SummaryTableViewCell.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/LayoutConstraint.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/VisualEffectView.h"
#include "ui_kit/Window.h"

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// Fills only the fields the summary reads: a day number (nullopt for practice), the mode's raw
// value, the question results and the overall percentage. The default is one question, C, scored 1
// of 1, so the table always has a row.
GameResult makeResult(std::optional<qint64> day, float percentage, TrainingMode mode = TrainingMode::solvane,
    QList<QuestionResult> questions = { { QStringLiteral("C"), 1, 1 } })
{
    GameResult result;
    result._learningDayNumber = day;
    result._trainingMode = mode.rawValue();
    result._questionResults = std::move(questions);
    result.overallPercentage = percentage;
    return result;
}

// Whether the star's coloured overlay has been set to show (its spring may still be running).
bool filled(const Star* star) { return View::alpha(star->coloredStarImageView()) == 1.0; }

}

// Lets QTest data columns and QFETCH carry a TrainingMode and an optional day number.
Q_DECLARE_METATYPE(TrainingMode)
Q_DECLARE_METATYPE(std::optional<qint64>)

// The summary: its texts, stars, rows, blur and confetti, and where its button leads.
class SummaryViewControllerTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Kept so cleanupTestCase can put the caller's LC_ALL back after this process changed it.
        savedLocale_ = qgetenv("LC_ALL");
        // The translated praise and consolation lines, not the randomly chosen English ones; day
        // numbers in English words.
        qputenv("LC_ALL", "de_DE.UTF-8");
        // Qt's default locale is set apart from LC_ALL; the expected texts below are written for
        // this pairing.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Requests such as the review prompt are then only counted in DesktopServices::recorded(),
        // which doneWithoutThreeLevelsDismissesNothing reads.
        DesktopServices::setRecordingOnly(true);
    }

    void cleanupTestCase() { qputenv("LC_ALL", savedLocale_); }

    void init()
    {
        // With the virtual clock, delays and springs move only when a case calls advance, so the
        // star and blur timings below can be checked to the hundredth of a second.
        Scheduler::main().useVirtualClock();
        // Clears values set by earlier cases, such as the long name or the display mode.
        settings_.reset();
        // Zeroes the recorded requests so the review count starts from nothing in each case.
        DesktopServices::recorded() = {};
        window_ = std::make_unique<Window>();
        // Every case lays out at the same size, so constraint constants and frames compare against
        // fixed numbers.
        window_->resize(Window::defaultSize);
    }

    void cleanup() { window_.reset(); }

    void storyboardHasTheSegue()
    {
        // Never presented, so the unique_ptr owns it; qobject_cast gives null if the segue leads
        // to another class.
        std::unique_ptr<ViewController> screen(
            Storyboard::named("Main").instantiateSegueDestination(SummaryViewController::segueIdentifier));
        QVERIFY(qobject_cast<SummaryViewController*>(screen.get()));
    }

    // A practice result (no day) titles itself with the percentage cut down, not rounded: 0.876
    // shows 87%. A day passes only above 0.6: at exactly 0.6 it consoles, shows the encouragement
    // and raises the table's bottom constant from 20 to 96 to leave it room.
    void labelsByResult_data()
    {
        QTest::addColumn<std::optional<qint64>>("day");
        QTest::addColumn<float>("percentage");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("encouragementShown");
        QTest::addColumn<double>("tableBottom");
        const std::optional<qint64> practice;
        QTest::newRow("practice 30%") << practice << 0.3f << "30%"
                                      << "Overall Score"
                                      << "Done" << false << 20.0;
        QTest::newRow("practice 87.6% rounds down") << practice << 0.876f << "87%"
                                                    << "Overall Score"
                                                    << "Done" << false << 20.0;
        QTest::newRow("practice 95%") << practice << 0.95f << "95%"
                                      << "Overall Score"
                                      << "Done" << false << 20.0;
        QTest::newRow("day at exactly 60%") << std::optional<qint64>(3) << 0.6f << "Don't give up!"
                                            << "Earn at least 2 stars to move on."
                                            << "Try Again" << true << 96.0;
        QTest::newRow("day at 61%") << std::optional<qint64>(3) << 0.61f << "Great job!"
                                    << "You passed day three!"
                                    << "Next" << false << 20.0;
        QTest::newRow("day 12 passed") << std::optional<qint64>(12) << 0.95f << "Great job!"
                                       << "You passed day twelve!"
                                       << "Next" << false << 20.0;
    }

    void labelsByResult()
    {
        QFETCH(std::optional<qint64>, day);
        QFETCH(float, percentage);
        auto* summary = show(makeResult(day, percentage));
        QTEST(summary->titleLabel()->text(), "title");
        QTEST(summary->subtitleLabel()->text(), "subtitle");
        // title() returns an optional; value_or turns an unset title into an empty string, which
        // then fails the comparison instead of failing to unwrap.
        QTEST(summary->bottomButton()->title(ControlState::normal).value_or(QString()), "button");
        QTEST(!summary->encouragementLabel()->isHidden(), "encouragementShown");
        QTEST(summary->tableViewBottomConstraint()->constant(), "tableBottom");
        // Day titles are words at 32 px, practice titles a bare percentage at 60 px.
        QCOMPARE(summary->titleLabel()->font().pixelSize(), day ? 32 : 60);
    }

    // A long name in the consolation shrinks the type until the title fits its two lines.
    void longTitleFits()
    {
        // LC_ALL is "en" only while the screen is built; it is put back before any check, since a
        // failing QVERIFY returns at once and would otherwise leave it changed for the later
        // cases.
        qputenv("LC_ALL", "en");
        settings_.defaults().set("name", "Maximiliane Wilhelmina Alexandrina von Hohenzollern-Sigmaringen");
        auto* summary = show(makeResult(2, 0.3f));
        qputenv("LC_ALL", "de_DE.UTF-8");
        auto* title = qobject_cast<FittedLabel*>(summary->titleLabel());
        QVERIFY(title);
        QVERIFY(title->text().contains("Hohenzollern"));
        // font() still reports the designed 32 px, while fittedFont is the smaller one the label
        // uses. The wrapped text measured in that font within the label's own size must fit its
        // height.
        QCOMPARE(title->font().pixelSize(), 32);
        QVERIFY(title->fittedFont().pixelSize() < 32);
        const QRect needed
            = QFontMetrics(title->fittedFont())
                  .boundingRect(QRect(QPoint(), title->size()), Qt::AlignCenter | Qt::TextWordWrap, title->text());
        QVERIFY(needed.height() <= title->height());
    }

    void encouragementNamesTheMode_data()
    {
        QTest::addColumn<TrainingMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("solvane") << TrainingMode(TrainingMode::solvane) << "solvane";
        QTest::newRow("intervals") << TrainingMode(TrainingMode::intervals) << "interval recognition";
        QTest::newRow("chords") << TrainingMode(TrainingMode::chords) << "chord recognition";
    }

    void encouragementNamesTheMode()
    {
        QFETCH(TrainingMode, mode);
        QFETCH(QString, name);
        // At 0.4 on day 2 the result is below the pass line, so the encouragement shows; the mode
        // must also reach the first star and the button.
        auto* summary = show(makeResult(2, 0.4f, mode));
        QCOMPARE(summary->encouragementLabel()->text(),
            QStringLiteral("Practice your %1 a little more, then play this day again.").arg(name));
        QCOMPARE(summary->star1()->trainingMode(), mode);
        QCOMPARE(summary->bottomButton()->trainingMode(), mode);
    }

    // The summary's stars go strictly above 60 % and 90 %, unlike the day list's, which count
    // exactly 60 % and 90 % in.
    void starsOnTheirSchedule_data()
    {
        QTest::addColumn<std::optional<qint64>>("day");
        QTest::addColumn<float>("percentage");
        QTest::addColumn<int>("stars");
        QTest::newRow("day 60%") << std::optional<qint64>(1) << 0.6f << 1;
        QTest::newRow("day 61%") << std::optional<qint64>(1) << 0.61f << 2;
        QTest::newRow("day 90%") << std::optional<qint64>(1) << 0.9f << 2;
        QTest::newRow("day 91%") << std::optional<qint64>(1) << 0.91f << 3;
        // Going through averageScore checks the value the app itself computes for 3 of 5, not the
        // literal 0.6f; the row still expects a single star.
        QTest::newRow("day 3 of 5 right")
            << std::optional<qint64>(1) << GameResult::averageScore({ { "C", 3, 5 } }) << 1;
        // Practice also starts at one star, so every result here fills at least the first.
        QTest::newRow("practice 30%") << std::optional<qint64>() << 0.3f << 1;
        QTest::newRow("practice 95%") << std::optional<qint64>() << 0.95f << 3;
    }

    void starsOnTheirSchedule()
    {
        QFETCH(std::optional<qint64>, day);
        QFETCH(float, percentage);
        QFETCH(int, stars);
        auto* summary = show(makeResult(day, percentage));
        const auto filledStars = [summary] {
            return int(filled(summary->star1())) + int(filled(summary->star2())) + int(filled(summary->star3()));
        };
        // Stars fill at about 0.9, 1.2 and 1.5 s, 0.3 s apart, and none before 0.9 s.
        Scheduler::main().advance(0.89);
        QCOMPARE(filledStars(), 0);
        Scheduler::main().advance(0.02); // 0.91
        QCOMPARE(filledStars(), 1);
        QVERIFY(filled(summary->star1()));
        Scheduler::main().advance(0.3); // 1.21
        // A one-star result must stay at one here, hence the min: for 0.6 on day 1 it gives min(1,
        // 2) = 1.
        QCOMPARE(filledStars(), std::min(stars, 2));
        Scheduler::main().advance(0.3); // 1.51
        QCOMPARE(filledStars(), stars);
        // Five more seconds must fill no star beyond the result's count.
        Scheduler::main().advance(5);
        QCOMPARE(filledStars(), stars);
    }

    void confettiFallsAboveSixtyPercent_data()
    {
        QTest::addColumn<std::optional<qint64>>("day");
        QTest::addColumn<float>("percentage");
        QTest::addColumn<bool>("confetti");
        QTest::newRow("day 60%") << std::optional<qint64>(4) << 0.6f << false;
        QTest::newRow("day 61%") << std::optional<qint64>(4) << 0.61f << true;
        QTest::newRow("practice 30%") << std::optional<qint64>() << 0.3f << false;
        QTest::newRow("practice 95%") << std::optional<qint64>() << 0.95f << true;
    }

    void confettiFallsAboveSixtyPercent()
    {
        QFETCH(float, percentage);
        QFETCH(std::optional<qint64>, day);
        QFETCH(bool, confetti);
        auto* summary = show(makeResult(day, percentage));
        LumoConfettiView* view = summary->confettiView();
        // The confetti must be the view's last subview and take no input.
        QCOMPARE(View::subviews(summary->view()).last(), view);
        QVERIFY(!View::isUserInteractionEnabled(view));
        // The check of three colours and full intensity holds in every row, confetti or not.
        QCOMPARE(view->intensity(), 1.0f);
        QCOMPARE(view->colors().size(), std::size_t(3));
        // It starts when the blur has come in.
        Scheduler::main().advance(0.45);
        QVERIFY(!view->isActive());
        Scheduler::main().advance(2);
        // By 2.45 s it has started only for results above 0.6, days and practice alike.
        QCOMPARE(view->isActive(), confetti);
        QCOMPARE(view->particleCount() > 0, confetti);
    }

    void blurAndContentComeIn()
    {
        auto* summary = show(makeResult(1, 0.7f));
        // Both begin from nothing: no blur, an invisible title.
        QCOMPARE(summary->visualEffectView()->presentationIntensity(), 0.0);
        QCOMPARE(View::presentationAlpha(summary->titleLabel()), 0.0);
        Scheduler::main().advance(0.25);
        QVERIFY(summary->visualEffectView()->presentationIntensity() > 0.1);
        QVERIFY(summary->visualEffectView()->presentationIntensity() < 0.9);
        Scheduler::main().advance(0.35);
        // Full blur by 0.6 s, yet the content's spring is still running.
        QCOMPARE(summary->visualEffectView()->presentationIntensity(), 1.0);
        // The content starts three times lower and springs up after 0.4 s.
        QCOMPARE(View::presentationAlpha(summary->titleLabel()) < 1.0, true);
        Scheduler::main().advance(1.0);
        const QRectF laidOut = View::frame(summary->bottomButton());
        // Growing by one pixel and shrinking back runs the layout again; an unchanged button frame
        // shows the animation left no offset on it.
        summary->view()->resize(summary->view()->size() + QSize(0, 1));
        summary->view()->resize(summary->view()->size() - QSize(0, 1));
        QCOMPARE(View::frame(summary->bottomButton()), laidOut);
        // After 1.6 s every subview is fully shown, the confetti included.
        for (QWidget* subview : View::subviews(summary->view()))
            QCOMPARE(View::presentationAlpha(subview), 1.0);
    }

    // Three questions scored 1/2, 3/3 and 0/1 are listed 3/3, 1/2, 0/1.
    void rowsSortedByScore()
    {
        // Practice result; sorting is by share right, highest first, with one section per question
        // and one row in each, so E (3/3) leads, C♯ (1/2) follows and G (0/1) comes last.
        auto* summary = show(
            makeResult(std::nullopt, 0.5f, TrainingMode::solvane, { { "C♯", 1, 2 }, { "E", 3, 3 }, { "G", 0, 1 } }));
        TableView* table = summary->tableView();
        QCOMPARE(summary->numberOfSections(*table), 3);
        const QStringList notes { "E", "C♯", "G" };
        // Each percent and bar come from the share right: 1 of 2 gives 50% and 0.5.
        const QStringList percents { "100%", "50%", "0%" };
        const float progress[] = { 1.0f, 0.5f, 0.0f };
        for (int section = 0; section < 3; ++section) {
            QCOMPARE(summary->numberOfRowsInSection(*table, section), 1);
            auto* cell = qobject_cast<SummaryTableViewCell*>(table->cellForRowAt({ section, 0 }));
            QVERIFY(cell);
            QCOMPARE(cell->noteLabel()->text(), notes[section]);
            QCOMPARE(cell->percentLabel()->text(), percents[section]);
            QCOMPARE(cell->progressView()->progress(), progress[section]);
        }
    }

    void noteLabelWidth_data()
    {
        QTest::addColumn<TrainingMode>("mode");
        QTest::addColumn<int>("displayMode");
        QTest::addColumn<double>("width");
        // Sharps and flats give 40 for notes and intervals but 60 for chords; solfège (2 and 3)
        // gives 50 in any mode.
        QTest::newRow("notes, sharps") << TrainingMode(TrainingMode::solvane) << 0 << 40.0;
        QTest::newRow("intervals, flats") << TrainingMode(TrainingMode::intervals) << 1 << 40.0;
        QTest::newRow("chords, sharps") << TrainingMode(TrainingMode::chords) << 0 << 60.0;
        QTest::newRow("chords, flats") << TrainingMode(TrainingMode::chords) << 1 << 60.0;
        QTest::newRow("notes, solfège sharps") << TrainingMode(TrainingMode::solvane) << 2 << 50.0;
        QTest::newRow("chords, solfège flats") << TrainingMode(TrainingMode::chords) << 3 << 50.0;
    }

    void noteLabelWidth()
    {
        QFETCH(TrainingMode, mode);
        QFETCH(int, displayMode);
        settings_.defaults().set("displayMode", displayMode);
        auto* summary = show(makeResult(1, 0.5f, mode));
        auto* cell = qobject_cast<SummaryTableViewCell*>(summary->tableView()->cellForRowAt({ 0, 0 }));
        QVERIFY(cell);
        QTEST(cell->leftLabelWidthConstraint()->constant(), "width");
        // The constraint's constant must also be what the label's laid-out frame shows.
        QCOMPARE(double(View::frame(cell->noteLabel()).width()), cell->leftLabelWidthConstraint()->constant());
    }

    // With fewer than three screens under the summary, its "Done" leaves nothing, yet asks for a review.
    void doneWithoutThreeLevelsDismissesNothing()
    {
        // Here the game is the root, so only one screen lies under the summary.
        auto* game = new ViewController;
        window_->setRootViewController(game);
        window_->makeKeyAndVisible();
        auto* summary = qobject_cast<SummaryViewController*>(
            Storyboard::named("Main").instantiateSegueDestination(SummaryViewController::segueIdentifier));
        summary->setResult(makeResult(std::nullopt, 0.5f));
        summary->setModalPresentationStyle(ViewController::ModalPresentationStyle::overCurrentContext);
        game->present(summary, false);
        // Lets the presentation and the entry animations finish before the click.
        Scheduler::main().advance(2);
        QTest::mouseClick(summary->bottomButton(), Qt::LeftButton);
        // The summary must still be on the game a second later, with exactly one review request.
        Scheduler::main().advance(1);
        QCOMPARE(game->presentedViewController(), summary);
        QCOMPARE(DesktopServices::recorded().reviewRequests, 1);
    }

    // Leaving before the stars have come leaves nothing behind to fill them.
    void closedWithinTheStarDelays()
    {
        // A 0.95 result fills three stars, so two of them are still due at 1.0 s.
        QPointer<SummaryViewController> summary = show(makeResult(1, 0.95f));
        Scheduler::main().advance(1.0);
        // Dismissing from the list takes the opener, the game and the summary with it.
        list_->dismiss(false);
        // Runs the deferred deletions so the QPointer can show the summary is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!summary);
        // Runs past every star time; the case passes when no pending step reaches the deleted
        // screen.
        Scheduler::main().advance(3);
    }

private:
    // list -> opener -> game -> summary over the game, as after a learning day or practice.
    SummaryViewController* show(const GameResult& result)
    {
        // Each call makes a new root, so list_, opener_ and game_ always hold the latest stack.
        list_ = new ViewController;
        window_->setRootViewController(list_);
        window_->makeKeyAndVisible();
        opener_ = new ViewController;
        list_->present(opener_, false);
        game_ = new ViewController;
        opener_->present(game_, false);
        auto* summary = qobject_cast<SummaryViewController*>(
            Storyboard::named("Main").instantiateSegueDestination(SummaryViewController::segueIdentifier));
        summary->setResult(result);
        // Presented over the current context, as the game presents it after a day or practice.
        summary->setModalPresentationStyle(ViewController::ModalPresentationStyle::overCurrentContext);
        game_->present(summary, false);
        return summary;
    }

    // Gives each case its own settings; reset in init.
    TemporarySettings settings_;
    QByteArray savedLocale_;
    std::unique_ptr<Window> window_;
    // QPointer members become null once their screens are deleted, as closedWithinTheStarDelays
    // relies on.
    QPointer<ViewController> list_;
    QPointer<ViewController> opener_;
    QPointer<ViewController> game_;
};

QTEST_MAIN(SummaryViewControllerTest)
#include "SummaryViewControllerTest.moc"
