// velk_screens_gallery <output folder> <theme index> <empty|full> [<width>x<height>]
// Walks the real screens as a user does, by clicks, and saves a picture of each: the onboarding
// (empty history only), the mode screen, each mode's day list, day preview, practice options, game
// (with the keyboard and with the answer buttons, with the time bar part-way, after a resize, after a
// wrong and a right answer, paused) and summary, the tone generator, the statistics, and the
// settings with their sub-screens.
// Settings and data live where VELK_CONFIG_DIR and VELK_DATA_DIR point: scripts/screenshots gives
// it fresh folders. Time runs on the virtual clock and sound goes to a sampler that plays nothing.
// With "full", weeks of finished games are stored first.

#include "app/MainStoryboard.h"
#include "controls/AccidentalButton.h"
#include "controls/AccidentalLabel.h"
#include "controls/BundleFonts.h"
#include "controls/Keyboard.h"
#include "controls/TextShadow.h"
#include "model/LearningDataProvider.h"
#include "onboarding_settings/OnboardingContainerViewController.h"
#include "onboarding_settings/OnboardingNameViewController.h"
#include "onboarding_settings/OnboardingTableViewController.h"
#include "onboarding_settings/SettingsTableViewController.h"
#include "onboarding_settings/SettingsViewController.h"
#include "persistence/DataManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Localization.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "sound/Sampler.h"
#include "sound/SoundGenerator.h"
#include "stats/StatsViewController.h"
#include "training/DayPreviewViewController.h"
#include "training/DayTableViewCell.h"
#include "training/GameViewController.h"
#include "training/ModeViewController.h"
#include "training/PauseViewController.h"
#include "training/PracticeOptionsViewController.h"
#include "training/SelectDayViewController.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/TabBarController.h"
#include "ui_kit/TableView.h"
#include "ui_kit/View.h"
#include "ui_kit/Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

class SilentSampler final : public Sampler {
public:
    std::optional<QString> loadSoundBankInstrument(const QString&, int, const Bundle&) override { return {}; }
    void startNote(std::uint8_t, std::uint8_t, std::uint8_t) override { }
    void stopNote(std::uint8_t, std::uint8_t) override { }
    void render(float* left, float* right, int frames) override
    {
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
    }
};

const char* const modeNames[] = { "note", "interval", "chord" };

void settle()
{
    DispatchQueue::waitForGlobalTasks();
    for (int hop = 0; hop < 4; ++hop)
        QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void advance(double seconds)
{
    Scheduler::main().advance(seconds);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A click as the user makes it, at that point of the window.
void tap(QWidget* widget, QPoint at = {})
{
    if (!widget) {
        std::fprintf(stderr, "velk_screens_gallery: nothing to tap\n");
        return;
    }
    const QPoint point = widget->mapTo(widget->window(), at.isNull() ? widget->rect().center() : at);
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, {}, point);
}

void tapRow(TableView* table, int row, int section = 0)
{
    const QRectF rect = table->rectForRowAt({ section, row });
    if (rect.top() < table->contentOffset() || rect.bottom() > table->contentOffset() + table->viewport()->height())
        table->setContentOffset(rect.top());
    if (TableViewCell* cell = table->cellForRowAt({ section, row }))
        tap(table->viewport(), cell->geometry().center());
}

// Weeks of play: every mode's first days learnt over the last eight weeks, most with three stars,
// and practice games between them, each game dated the day it was played.
void storeFullHistory()
{
    QRandomGenerator random(16);
    for (const TrainingMode mode : TrainingMode::all()) {
        const QList<LearningDay> days = LearningDataProvider::days(mode);
        const int learnt = std::min<int>(int(days.size()) - 2, 12 + 4 * mode.rawValue());
        for (int daysAgo = 56, index = 0; daysAgo >= 0; daysAgo -= 1 + int(random.bounded(3))) {
            const LearningDay& day = days.at(std::min(index, learnt));
            const bool practice = random.bounded(4) == 0;
            CorrectFractions fractions;
            for (const QuestionPtr& question : day.possibleQuestions) {
                const int asked = 2 + int(random.bounded(4));
                fractions[question->answerName()] = { asked - int(random.bounded(asked > 3 ? 2 : 1)), asked };
            }
            GameResult result(fractions, mode, practice ? std::nullopt : std::optional<qint64>(day.number));
            result.localCreationDate = QDateTime::currentDateTime().addDays(-daysAgo).addSecs(-3600);
            DataManager::shared().save(result);
            index += practice ? 0 : 1;
        }
    }
    settle();
}

class Gallery {
public:
    Gallery(QDir folder, QString prefix, QSize size)
        : folder_(std::move(folder))
        , prefix_(std::move(prefix))
        , size_(size)
    {
    }

    // Opens a fresh window at the root screen of that identifier.
    void open(const QString& identifier)
    {
        window_ = std::make_unique<Window>();
        window_->resize(size_);
        window_->setRootViewController(Storyboard::named(QStringLiteral("Main")).instantiateViewController(identifier));
        window_->makeKeyAndVisible();
        advance(1);
    }

    void shoot(const QString& name)
    {
        advance(0.05);
        const QString file = folder_.filePath(prefix_ + name + QStringLiteral(".png"));
        if (!window_->grab().save(file))
            std::fprintf(stderr, "velk_screens_gallery: could not save %s\n", qPrintable(file));
        writeTexts(folder_.filePath(prefix_ + name + QStringLiteral(".texts")));
        ++saved_;
    }

    // Beside each picture, every text it shows for velk_contrast_report: where it is, the colour it
    // is drawn in and its size, one per line: x y width height #rrggbb pixels name. A text whose
    // pixels need not come near one colour (styled in several fonts or colours, or drawn partly
    // transparent) says "letters" for its colour: its letters, drawn as it draws them, are in the
    // picture's letters mask (`<name>.letters.png`, transparent elsewhere).
    void writeTexts(const QString& path) const
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "velk_screens_gallery: could not save %s\n", qPrintable(path));
            return;
        }
        QTextStream stream(&out);
        const auto write = [&](const QRect& rect, const QString& colour, int pixels, const QString& name) {
            if (!rect.isEmpty())
                stream << rect.x() << ' ' << rect.y() << ' ' << rect.width() << ' ' << rect.height() << ' ' << colour
                       << ' ' << pixels << ' ' << QString(name).replace(QLatin1Char('\n'), u' ') << '\n';
        };
        const auto shown = [&](QWidget* widget) {
            if (!widget->isVisibleTo(window_.get()))
                return QRect();
            // A screen presented over another covers it: the texts beneath are not what a user reads.
            if (QWidget* cover = window_->topViewController()->viewIfLoaded();
                cover && cover->parentWidget() == window_.get() && !cover->isAncestorOf(widget) && cover != widget)
                return QRect();
            // Texts on their way in or out, or faded on purpose, are not what a user reads.
            for (QWidget* w = widget; w && w != window_.get(); w = w->parentWidget()) {
                if (View::presentationAlpha(w) < 0.95)
                    return QRect();
            }
            const QRect visible = widget->visibleRegion().boundingRect();
            return QRect(widget->mapTo(window_.get(), visible.topLeft()), visible.size()) & window_->rect();
        };
        const auto pixelsOf = [](const QFont& font) {
            return font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * 96 / 72);
        };
        QImage letters;
        // Draws into the letters mask, clipped to `area`, in the coordinates of `widget`.
        const auto drawLetters = [&](QWidget* widget, const QRect& area, const auto& draw) {
            if (letters.isNull()) {
                const double scale = window_->devicePixelRatioF();
                letters = QImage(window_->size() * scale, QImage::Format_ARGB32_Premultiplied);
                letters.setDevicePixelRatio(scale);
                letters.fill(Qt::transparent);
            }
            QPainter painter(&letters);
            painter.setClipRect(area);
            painter.translate(widget->mapTo(window_.get(), QPoint(0, 0)));
            draw(painter);
        };
        for (QLabel* label : window_->findChildren<QLabel*>()) {
            const QRect area = shown(label);
            // A label cut to a sliver by the edge of a scrolling strip (the chip beyond the last
            // whole one) says "more this way", not a text to read.
            if (label->text().trimmed().isEmpty()
                || (!area.isEmpty() && area.width() * area.height() * 2 < label->width() * label->height()))
                continue;
            const QString name = label->objectName() + QLatin1Char(':') + label->text().left(24);
            const QColor colour = label->palette().color(label->foregroundRole());
            const auto* styled = qobject_cast<AccidentalLabel*>(label);
            if (area.isEmpty() || !((styled && styled->attributedText()) || colour.alpha() < 255)) {
                write(area, colour.name(), pixelsOf(label->font()), name);
                continue;
            }
            drawLetters(label, area, [&](QPainter& painter) { drawLabelLetters(painter, *label, true); });
            write(area, QStringLiteral("letters"), pixelsOf(label->font()), name);
        }
        for (Button* button : window_->findChildren<Button*>()) {
            // The keys' names are part of the key pictures: their buttons draw no title.
            if (QWidget* keys = button->parentWidget(); keys && qobject_cast<Keyboard*>(keys->parentWidget()))
                continue;
            if (const std::optional<QString> title = button->currentTitle(); title && !title->trimmed().isEmpty())
                write(shown(button), button->currentTitleColor().name(), pixelsOf(button->font()),
                    button->objectName() + QLatin1Char(':') + title->left(24));
        }
        for (TabBar* bar : window_->findChildren<TabBar*>()) {
            const QRect barArea = shown(bar);
            for (int index = 0; !barArea.isEmpty() && index < bar->count(); ++index) {
                const QRect line = bar->titleRect(index);
                const QRect title = QRect(bar->mapTo(window_.get(), line.topLeft()), line.size()) & barArea;
                const QString name = QStringLiteral("tab:") + bar->itemTitle(index);
                const QColor colour = bar->titleColor(index);
                if (colour.alpha() == 255) {
                    write(title, colour.name(), TabBar::titlePixelSize, name);
                    continue;
                }
                drawLetters(bar, title, [&](QPainter& painter) {
                    bar->drawTitle(painter, index, QColor(colour.red(), colour.green(), colour.blue()));
                });
                write(title, QStringLiteral("letters"), TabBar::titlePixelSize, name);
            }
        }
        if (!letters.isNull()) {
            const QString maskPath = path.chopped(6) + QStringLiteral(".letters.png");
            if (!letters.save(maskPath))
                std::fprintf(stderr, "velk_screens_gallery: could not save %s\n", qPrintable(maskPath));
        }
    }

    [[nodiscard]] int saved() const { return saved_; }
    [[nodiscard]] ViewController* top() const { return window_->topViewController(); }
    [[nodiscard]] TabBarController* tabs() const
    {
        return qobject_cast<TabBarController*>(window_->rootViewController());
    }
    [[nodiscard]] ModeViewController* modeScreen() const
    {
        return qobject_cast<ModeViewController*>(tabs()->viewControllers().at(0));
    }

    void onboarding()
    {
        open(OnboardingContainerViewController::storyboardIdentifier);
        auto* container = qobject_cast<OnboardingContainerViewController*>(window_->rootViewController());
        const auto next = [&] {
            tap(container->nextButton());
            advance(1.5);
        };
        shoot(QStringLiteral("onboarding_1_start"));
        next();
        shoot(QStringLiteral("onboarding_2_name_empty"));
        QTest::keyClicks(qobject_cast<OnboardingNameViewController*>(container->viewControllers().at(1))->nameField(),
            QStringLiteral("Ada"));
        advance(1);
        shoot(QStringLiteral("onboarding_2_name"));
        for (int page = 2; page <= 3; ++page) {
            next();
            // The second choice: each choice is a section of its own.
            tapRow(
                qobject_cast<OnboardingTableViewController*>(container->viewControllers().at(page))->tableView(), 0, 1);
            advance(1);
            shoot(QStringLiteral("onboarding_%1_choices").arg(page + 1));
        }
        next();
        shoot(QStringLiteral("onboarding_5_greeting"));
        next();
        shoot(QStringLiteral("onboarding_6_reminder"));
        tap(container->noThanksButton());
        advance(1.5);
        shoot(QStringLiteral("onboarding_7_last"));
    }

    void mainScreens()
    {
        open(QStringLiteral("main"));
        shoot(QStringLiteral("training"));
        tabs()->setSelectedIndex(1);
        advance(1);
        shoot(QStringLiteral("statistics"));
        if (auto* stats = qobject_cast<StatsViewController*>(tabs()->viewControllers().at(1))) {
            stats->tableView()->setContentOffset(stats->tableView()->contentHeight());
            shoot(QStringLiteral("statistics_scrolled"));
        }
        tabs()->setSelectedIndex(0);
        advance(1);
        tap(modeScreen()->toneGeneratorButton());
        advance(1);
        shoot(QStringLiteral("tone_generator"));

        open(QStringLiteral("main"));
        tap(modeScreen()->settingsButton());
        advance(1);
        auto* settings = qobject_cast<SettingsViewController*>(top());
        shoot(QStringLiteral("settings"));
        TableView* table = settings->settingsTableViewController()->tableView();
        table->setContentOffset(table->contentHeight());
        shoot(QStringLiteral("settings_scrolled"));
        tapRow(table, SettingsTableViewController::themesRow);
        advance(1);
        shoot(QStringLiteral("settings_themes"));
        top()->backAction();
        advance(1);
        tapRow(table, SettingsTableViewController::appsRow);
        advance(1);
        shoot(QStringLiteral("settings_apps"));
    }

    void mode(TrainingMode mode)
    {
        const QString name = QString::fromLatin1(modeNames[mode.rawValue()]);
        open(QStringLiteral("main"));
        tap(modeScreen()->learnButtons().at(mode.rawValue()));
        advance(1);
        auto* days = qobject_cast<SelectDayViewController*>(top());
        shoot(name + QStringLiteral("_days"));
        tapRow(days->tableView(), 0);
        advance(1);
        shoot(name + QStringLiteral("_day_preview"));
        // The first game since the start asks for the sound to be on.
        if (mode == TrainingMode::solvane)
            UserDefaults::standard().set(QStringLiteral("hasPlayedGameSinceLaunch"), false);
        tap(qobject_cast<DayPreviewViewController*>(top())->startButton());
        advance(1.5);
        auto* game = qobject_cast<GameViewController*>(top());
        if (mode == TrainingMode::solvane) {
            shoot(name + QStringLiteral("_game_sound_check"));
            tap(game->ui().continueButton);
            advance(1.5);
        }
        shoot(name + QStringLiteral("_game_listening"));
        waitForAnswers(game);
        shoot(name + QStringLiteral("_game"));
        // The time bar part-way up: two fifths of the answer time gone.
        if (const double limit = game->gameConfig()->timeToAnswer; limit > 0) {
            advance(limit * 0.4);
            shoot(name + QStringLiteral("_game_time_running"));
        }
        // The window made wider and shorter in the middle of the question, then as it was.
        window_->resize(size_.width() + 360, std::max(Window::minimumSize.height(), size_.height() - 180));
        advance(0.5);
        shoot(name + QStringLiteral("_game_resized"));
        window_->resize(size_);
        advance(0.5);
        answer(game, false);
        advance(0.15);
        shoot(name + QStringLiteral("_game_wrong"));
        advance(0.85);
        shoot(name + QStringLiteral("_game_wrong_answer_shown"));
        waitForAnswers(game);
        answer(game, true);
        advance(0.15);
        shoot(name + QStringLiteral("_game_right"));
        advance(0.5);
        tap(game->ui().pauseButton);
        advance(1);
        shoot(name + QStringLiteral("_pause"));
        tap(qobject_cast<PauseViewController*>(top())->resumeButton());
        advance(1);
        for (int guard = 0; guard < 100 && game->gameManager()->currentQuestion; ++guard) {
            waitForAnswers(game);
            answer(game, true);
        }
        advance(1.2);
        shoot(name + QStringLiteral("_summary"));
        advance(3);
        shoot(name + QStringLiteral("_summary_later"));

        open(QStringLiteral("main"));
        tap(modeScreen()->practiceButtons().at(mode.rawValue()));
        advance(1);
        auto* options = qobject_cast<PracticeOptionsViewController*>(top());
        // The note game asks after a reference note, as the user sets it on the wheel.
        if (mode == TrainingMode::solvane)
            turnPicker(options, Note(Note::c).semitonesAboveC());
        shoot(name + QStringLiteral("_practice_options"));
        tap(options->startButton());
        advance(1.5);
        game = qobject_cast<GameViewController*>(top());
        shoot(name + QStringLiteral("_practice_listening"));
        waitForAnswers(game);
        shoot(name + QStringLiteral("_practice"));
        for (const bool right : { true, false, true, true }) {
            answer(game, right);
            advance(right ? 0.2 : 1.7);
            waitForAnswers(game);
        }
        shoot(name + QStringLiteral("_practice_answered"));
        tap(game->ui().finishPracticeButton);
        advance(2);
        shoot(name + QStringLiteral("_practice_summary"));
    }

    // A note game answered on the keyboard.
    void keyboardGame()
    {
        UserDefaults::standard().set(QStringLiteral("keyboardOn"), true);
        open(QStringLiteral("main"));
        tap(modeScreen()->practiceButtons().at(TrainingMode(TrainingMode::solvane).rawValue()));
        advance(1);
        auto* options = qobject_cast<PracticeOptionsViewController*>(top());
        turnPicker(options, Note(Note::none).semitonesAboveC());
        tap(options->startButton());
        advance(1.5);
        auto* game = qobject_cast<GameViewController*>(top());
        waitForAnswers(game);
        shoot(QStringLiteral("note_game_keyboard"));
        UserDefaults::standard().set(QStringLiteral("keyboardOn"), false);
    }

private:
    static void turnPicker(PracticeOptionsViewController* options, int row)
    {
        options->pitchPicker()->selectRow(row, false);
        options->didSelectRow(*options->pitchPicker(), row);
    }

    static void waitForAnswers(GameViewController* game)
    {
        for (int wait = 0; wait < 400 && !View::isUserInteractionEnabled(game->answerInputView()); ++wait) {
            // After a reference note the game waits for Continue.
            if (View::alpha(game->ui().continueButton) == 1.0 && game->playingReferencePitch())
                tap(game->ui().continueButton);
            advance(0.05);
        }
    }

    static void answer(GameViewController* game, bool right)
    {
        if (!game->gameManager()->currentQuestion)
            return;
        const QString rightAnswer = game->gameManager()->currentQuestion->answerName();
        for (AccidentalButton* button : game->ui().noteButtonCollection) {
            if (button->isVisible() && View::isUserInteractionEnabled(button)
                && (button->title(ControlState::normal) == rightAnswer) == right) {
                tap(button);
                return;
            }
        }
    }

    QDir folder_;
    QString prefix_;
    QSize size_;
    std::unique_ptr<Window> window_;
    int saved_ = 0;
};

}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QSize size = arguments.size() > 4
        ? QSize(arguments[4].section(QLatin1Char('x'), 0, 0).toInt(), arguments[4].section(QLatin1Char('x'), 1).toInt())
        : Window::defaultSize;
    if (arguments.size() < 4 || size.isEmpty() || qEnvironmentVariableIsEmpty("VELK_DATA_DIR")
        || qEnvironmentVariableIsEmpty("VELK_CONFIG_DIR")) {
        std::fprintf(stderr,
            "usage: VELK_CONFIG_DIR=<folder> VELK_DATA_DIR=<folder> velk_screens_gallery <output folder> <theme> "
            "<empty|full> [<width>x<height>]\n");
        return 2;
    }
    const bool full = arguments[3] == QLatin1String("full");
    const QString theme = arguments[2];
    QDir().mkpath(arguments[1]);

    installTranslations();
    registerBundleFonts();
    registerShellScreens(Storyboard::named(QStringLiteral("Main")));
    Scheduler::main().useVirtualClock();
    DesktopServices::setRecordingOnly(true);
    SoundGenerator::setSamplerFactoryForTesting([](Sound) { return std::make_shared<SilentSampler>(); });
    UserDefaults::standard().set(QStringLiteral("themeIndex"), theme.toInt());
    UserDefaults::standard().set(QStringLiteral("hasPlayedGameSinceLaunch"), true);

    const QString sizeTag = size == Window::defaultSize ? QString() : arguments[4] + QLatin1Char('_');
    Gallery gallery(QDir(arguments[1]), QStringLiteral("theme%1_%2_%3").arg(theme, arguments[3], sizeTag), size);
    if (full)
        storeFullHistory();
    else
        gallery.onboarding();
    UserDefaults::standard().set(QStringLiteral("hasSeenTutorial"), true);
    gallery.mainScreens();
    for (const TrainingMode mode : TrainingMode::all())
        gallery.mode(mode);
    gallery.keyboardGame();
    settle();
    std::printf("%d pictures of theme %s, %s history\n", gallery.saved(), qPrintable(theme), qPrintable(arguments[3]));
    return 0;
}
