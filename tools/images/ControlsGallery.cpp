// velk_controls_gallery <output folder> [theme index]
// Draws the styled controls in every training mode, one picture per naming style, over a theme
// background, so that their look can be checked by eye: gallery_<style>.png.

#include "controls/AccidentalButton.h"
#include "controls/AccidentalLabel.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredButton.h"
#include "controls/ColoredProgressView.h"
#include "ui_kit/ImageHelpers.h"
#include "model/Note.h"
#include "controls/RoundShadowButton.h"
#include "platform/Scheduler.h"
#include "controls/SelectableColoredButton.h"
#include "platform/UserDefaults.h"
#include "ui_kit/View.h"
#include "controls/Waveform.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// A widget that only paints its image, stretched over its whole area, so the controls placed on it
// are seen over a theme picture.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(QImage image)
        : image_(std::move(image))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(rect(), image_);
    }

private:
    QImage image_;
};

}

int main(int argc, char** argv)
{
    // Uses Qt's offscreen platform when the environment chooses none, so the tool runs without a
    // display; a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: velk_controls_gallery <output folder> [theme index]\n");
        return 2;
    }
    const QDir out(args[1]);
    const int theme = args.size() > 2 ? args[2].toInt() : 0;
    registerBundleFonts();
    // The settings file lives in a fresh temporary folder. That folder is removed when
    // settingsFolder is destroyed at the end of main, and the displayMode values written below go
    // into it.
    QTemporaryDir settingsFolder;
    UserDefaults::standard().open(settingsFolder.filePath(QStringLiteral("settings.json")));
    // Set before any control exists. The advance call made for each column below moves this clock.
    Scheduler::main().useVirtualClock();

    // Indexed by the same number as the displayMode value written in the loop, and used only for
    // file names: style 2 gives gallery_solfege_sharps.png.
    const QStringList styles { QStringLiteral("sharps"), QStringLiteral("flats"), QStringLiteral("solfege_sharps"),
        QStringLiteral("solfege_flats") };
    for (int style = 0; style < 4; ++style) {
        UserDefaults::standard().set(QStringLiteral("displayMode"), style);
        // A fresh page for each style. Every control below has the page as its parent, so the
        // controls are deleted with it at the end of the iteration.
        Backdrop page(imageNamed(QStringLiteral("theme%1").arg(theme)));
        page.resize(1140, 700);

        for (int column = 0; column < 3; ++column) {
            // Columns show the first three entries of TrainingMode::all(). x is 20, 395 and 770,
            // each column 335 wide on the 1140-wide page.
            const TrainingMode mode = TrainingMode::all()[column];
            const int x = 20 + column * 375;

            auto* start = new ColoredButton(&page);
            start->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 20));
            start->setGeometry(x, 20, 335, 56);
            start->setTitle(QStringLiteral("Start"));
            start->awakeFromNib();
            start->setTrainingMode(mode);
            start->applyTrainingModeStyle();

            auto* note = new ColoredButton(&page);
            note->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 20));
            note->setGeometry(x, 90, 160, 56);
            note->setTitle(QStringLiteral("G♭"));
            note->awakeFromNib();
            note->setTrainingMode(mode);
            note->applyTrainingModeStyle();

            auto* progress = new ColoredProgressView(&page);
            progress->setGeometry(x + 175, 112, 160, 8);
            progress->setTrainingMode(mode);
            progress->updateProgressImage();
            progress->setProgress(0.6f);

            // Toggles: off, on, on but not selectable.
            for (int i = 0; i < 3; ++i) {
                auto* toggle = new SelectableColoredButton(&page);
                toggle->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 17));
                toggle->setGeometry(x + i * 115, 165, 105, 40);
                // Outside solvane mode the titles are answer names 2 to 4, so the mode needs at
                // least five answer names.
                toggle->setTitle(mode == TrainingMode::solvane ? QStringLiteral("D♯") : mode.answerNames().at(i + 2));
                toggle->awakeFromNib();
                toggle->setTrainingMode(mode);
                toggle->setOn(i > 0);
                toggle->setSelectable(i < 2);
            }

            // The answer grid of the game screen.
            const QStringList answers = mode.answerNames();
            // Four buttons per row, 84 apart across and 52 down from y 225. For example, i = 5
            // lands in column 1, row 1, at (x + 84, 277).
            for (int i = 0; i < answers.size(); ++i) {
                auto* answer = new AccidentalButton(&page);
                answer->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 22));
                answer->setTitleColor(QColor(Qt::white));
                answer->setGeometry(x + (i % 4) * 84, 225 + (i / 4) * 52, 80, 48);
                View::layer(answer).setBorderWidth(1);
                View::layer(answer).setBorderColor(QColor(255, 255, 255, 90));
                View::layer(answer).setCornerRadius(10);
                answer->setTitle(answers.at(i));
                answer->awakeFromNib();
            }

            auto* label = new AccidentalLabel(&page);
            label->setFont(pixelFont(QStringLiteral("SFCompactText-Medium"), 26));
            label->setTextColor(Qt::white);
            label->setGeometry(x, 395, 160, 40);
            // Names two notes in the current style with superscript accidentals, next to the label
            // below that has superscript turned off.
            label->setText(Note(Note::csharp).name(DisplayMode::fromRawValue(style).value()) + QStringLiteral(" / ")
                + Note(Note::asharp).name(DisplayMode::fromRawValue(style).value()));

            auto* flat = new AccidentalLabel(&page);
            flat->setFont(pixelFont(QStringLiteral("SFCompactText-Medium"), 26));
            flat->setTextColor(Qt::white);
            flat->setMakesAccidentalsSuperscript(false);
            flat->setGeometry(x + 175, 395, 160, 40);
            flat->setText(Note(Note::dsharp).name(DisplayMode::fromRawValue(style).value()));

            auto* waveform = new Waveform(&page);
            waveform->setGeometry(x, 445, 335, 110);
            waveform->awakeFromNib();
            waveform->pulse(3.0);
            // One clock is shared by all columns and moves on by 0.15, 0.65 and 1.15 after columns
            // 0, 1 and 2. By the end of the loop the three waveforms are 1.95, 1.80 and 1.15 past
            // their pulse.
            Scheduler::main().advance(0.15 + column * 0.5);

            for (int i = 0; i < 3; ++i) {
                auto* round = new RoundShadowButton(&page);
                round->setGeometry(x + 20 + i * 100, 580, 70, 70);
                // Theme images 0 to 8, a different one for each of the nine round buttons; only
                // the first button of each column gets a check mark.
                round->setBackgroundImage(imageNamed(QStringLiteral("theme%1").arg(column * 3 + i)));
                View::layer(round).setCornerRadius(35);
                View::layer(round).setMasksToBounds(true);
                round->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 28));
                round->setTitleColor(QColor(Qt::white));
                round->setTitle(i == 0 ? QStringLiteral("✓") : QString());
            }
        }
        // The first grab's image is discarded. The saved image is grabbed after pending events are
        // processed, and a failed save ends the run with 1, leaving later styles unwritten.
        page.show();
        (void)page.grab();
        QCoreApplication::processEvents();
        const QString file = out.filePath(QStringLiteral("gallery_%1.png").arg(styles[style]));
        if (!page.grab().save(file))
            return 1;
    }
    return 0;
}
