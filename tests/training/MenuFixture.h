#pragma once

#include "../persistence/TemporaryDataDirectory.h"
#include "HangGuard.h"
#include "RecordingSampler.h"
#include "TemporarySettings.h"
#include "app/MainStoryboard.h"
#include "controls/BundleFonts.h"
#include "model/LearningDataProvider.h"
#include "persistence/DataManager.h"
#include "platform/Scheduler.h"
#include "sound/SoundGenerator.h"
#include "training/DayPreviewViewController.h"
#include "training/DayTableViewCell.h"
#include "training/GameViewController.h"
#include "training/ModeViewController.h"
#include "training/PauseViewController.h"
#include "training/PracticeOptionsViewController.h"
#include "training/SelectDayViewController.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/Window.h"

#include <QTest>

#include <memory>

// The real menus in a window on the virtual clock, with settings and stored results of their own:
// the main screen with the mode screen as its first tab, from which a test opens the menus by
// tapping their buttons.
class MenuFixture {
public:
    MenuFixture()
    {
        registerBundleFonts();
        registerShellScreens(Storyboard::named(QStringLiteral("Main")));
        Scheduler::main().useVirtualClock();
        window = std::make_unique<Window>();
        window->setRootViewController(Storyboard::named(QStringLiteral("Main")).instantiateViewController("main"));
        window->makeKeyAndVisible();
    }

    ~MenuFixture()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (sampler_)
            SoundGenerator::setSamplerFactoryForTesting({});
    }

    // Lets every sound go to a sampler that writes down what it is told, for as long as the fixture
    // lives.
    std::shared_ptr<RecordingSampler> recordSound()
    {
        sampler_ = std::make_shared<RecordingSampler>();
        SoundGenerator::setSamplerFactoryForTesting([sampler = sampler_](Sound) { return sampler; });
        return sampler_;
    }

    [[nodiscard]] TabBarController* tabs() const
    {
        return qobject_cast<TabBarController*>(window->rootViewController());
    }
    [[nodiscard]] ModeViewController* modeScreen() const
    {
        return qobject_cast<ModeViewController*>(tabs()->viewControllers().at(0));
    }
    [[nodiscard]] ViewController* top() const { return window->topViewController(); }

    // Stores a finished game of the day with `correct` answers right out of `asked`.
    static void storeResult(TrainingMode mode, qint64 day, int correct, int asked = 10)
    {
        GameResult result(CorrectFractions { { QStringLiteral("q"), { correct, asked } } }, mode, day);
        DataManager::shared().save(result);
        TemporaryDataDirectory::settle();
    }

    static void advance(double seconds) { Scheduler::main().advance(seconds); }

    // Runs what was handed to the main queue, and what that hands on in turn.
    static void drainMainQueue()
    {
        for (int hop = 0; hop < 4; ++hop)
            QCoreApplication::sendPostedEvents();
    }

    static void tap(QWidget* widget, QPoint at = {})
    {
        QVERIFY(widget);
        QVERIFY(widget->isVisible());
        const QPoint point = at.isNull() ? widget->rect().center() : at;
        QTest::mousePress(widget, Qt::LeftButton, {}, point);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
    }

    // Taps the mode's learn button and lets the vertical slide finish.
    SelectDayViewController* openDays(TrainingMode mode)
    {
        tap(modeScreen()->learnButtons().at(mode.rawValue()));
        advance(1);
        return qobject_cast<SelectDayViewController*>(top());
    }

    PracticeOptionsViewController* openPractice(TrainingMode mode)
    {
        tap(modeScreen()->practiceButtons().at(mode.rawValue()));
        advance(1);
        return qobject_cast<PracticeOptionsViewController*>(top());
    }

    // The visible row of the day (1-based), after scrolling it into sight.
    static DayTableViewCell* row(SelectDayViewController* list, int dayNumber)
    {
        TableView* table = list->tableView();
        const QRectF rect = table->rectForRowAt({ dayNumber - 1, 0 });
        if (rect.top() < table->contentOffset() || rect.bottom() > table->contentOffset() + table->viewport()->height())
            table->setContentOffset(rect.top() - 4);
        return qobject_cast<DayTableViewCell*>(table->cellForRowAt({ dayNumber - 1, 0 }));
    }

    // Taps the row of the day (1-based) and lets what it opens slide in.
    static void tapRow(SelectDayViewController* list, int dayNumber)
    {
        DayTableViewCell* cell = row(list, dayNumber);
        QVERIFY(cell);
        tap(list->tableView()->viewport(), cell->geometry().center());
        advance(1);
    }

    // From the day list: the day's preview, its Start button, and on past the sound check of the
    // first game since launch. The game once it asks its first question, if it opened.
    GameViewController* startGame(SelectDayViewController* list, int dayNumber)
    {
        tapRow(list, dayNumber);
        auto* preview = qobject_cast<DayPreviewViewController*>(top());
        if (!preview)
            return nullptr;
        tap(preview->startButton());
        advance(1.5);
        auto* game = qobject_cast<GameViewController*>(top());
        if (game && View::alpha(game->ui().continueButton) > 0)
            tap(game->ui().continueButton);
        advance(2);
        return game;
    }

    // Leaves the game through its pause screen's Main Menu and lets the screens below settle.
    void leaveThroughMainMenu(GameViewController* game)
    {
        tap(game->ui().pauseButton);
        advance(1);
        auto* pause = qobject_cast<PauseViewController*>(top());
        QVERIFY(pause);
        tap(pause->mainMenuButton());
        advance(3);
    }

    // Resizes the window as a window manager does while the user drags its edge: in steps, each one
    // laid out and painted.
    void resizeInSteps(QSize size)
    {
        const QSize from = window->size();
        for (int step = 1; step <= 8; ++step) {
            window->resize(from + (size - from) * step / 8);
            advance(0.02);
            drainMainQueue();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE_WITH_TIMEOUT(window->size(), size, hangGuardMilliseconds);
        advance(0.5);
    }

    TemporarySettings settings;
    TemporaryDataDirectory data;
    std::unique_ptr<Window> window;

private:
    std::shared_ptr<RecordingSampler> sampler_;
};
