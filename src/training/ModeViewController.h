#pragma once

#include "controls/ColoredButton.h"
#include "controls/ColoredViewController.h"
#include "controls/IconButton.h"
#include "model/TrainingMode.h"
#include <QLabel>

#include <QList>
#include <QPointer>

// The home of training: for each training mode a learn button, which opens the mode's learning
// days, and a practice button, which opens its free-practice options; beside them the way to the
// tone generator and the settings. Every screen it presents slides in from above and leaves
// upwards again.
class ModeViewController : public ColoredViewController, public ViewControllerTransitioningDelegate {
    Q_OBJECT

public:
    static inline const QString learnSegueIdentifier = QStringLiteral("modeToDay");
    static inline const QString practiceSegueIdentifier = QStringLiteral("modeToPracticeOptions");
    static inline const QString toneGeneratorIdentifier = QStringLiteral("toneGenerator");
    static inline const QString settingsIdentifier = QStringLiteral("settings");

    explicit ModeViewController(QObject* parent = nullptr);

    // By tag: the raw value of the button's mode.
    [[nodiscard]] const QList<ColoredButton*>& learnButtons() const { return learnButtons_; }
    [[nodiscard]] const QList<ColoredButton*>& practiceButtons() const { return practiceButtons_; }
    [[nodiscard]] IconButton* toneGeneratorButton() const { return toneGeneratorButton_; }
    [[nodiscard]] IconButton* settingsButton() const { return settingsButton_; }

    virtual void practiceTapped(QObject* sender);
    virtual void learnTapped(QObject* sender);
    // Performs the segue with the mode of the sending button (its tag) as the segue's sender.
    void performModeSegue(const QString& identifier, QObject* sender);
    // Presents the screen of that storyboard identifier with the vertical slide; nothing when the
    // storyboard has no such screen.
    void presentScreen(const QString& identifier);

    void prepare(StoryboardSegue& segue, const std::any& sender) override;
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresented(
        ViewController* presented, ViewController* presenting, ViewController* source) override;
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissed(
        ViewController* dismissed) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void setupLayout();

    QPointer<QLabel> headingLabel_;
    QList<QLabel*> modeTitleLabels_;
    QList<ColoredButton*> learnButtons_;
    QList<ColoredButton*> practiceButtons_;
    QPointer<IconButton> toneGeneratorButton_;
    QPointer<IconButton> settingsButton_;
};
