#pragma once

#include "ui_kit/ViewController.h"

#include <functional>
#include <vector>

class QLabel;

// A message with a title and buttons, shown over the current screen on a dimmed backdrop. A tap on
// a button closes the alert and then runs that button's handler. From the keyboard: the buttons take
// focus with Tab and fire with Space or Return; Return elsewhere answers the preferred action, Esc
// the cancel action (or the only one). The message can be selected with the mouse and copied with
// Ctrl+C (all of it when nothing is selected).
class AlertController final : public ViewController, public ViewControllerTransitioningDelegate {
    Q_OBJECT

public:
    enum class Style { alert };
    struct Action {
        enum class Style { defaultStyle, cancel, destructive };
        QString title;
        Style style = Style::defaultStyle;
        std::function<void()> handler;
    };

    AlertController(QString title, QString message, Style style = Style::alert);

    void addAction(Action action);
    [[nodiscard]] const std::vector<Action>& actions() const { return actions_; }
    // The action that Return answers: the one set, else the only action; -1 for none.
    [[nodiscard]] int preferredAction() const;
    void setPreferredAction(int index) { preferred_ = index; }
    [[nodiscard]] const QString& message() const { return message_; }
    [[nodiscard]] Style preferredStyle() const { return style_; }

    // What a tap on the button of action `index` does.
    void tapAction(int index);

    // Esc: the cancel action, else the only action.
    bool backAction() override;

    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresented(
        ViewController* presented, ViewController* presenting, ViewController* source) override;
    std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissed(
        ViewController* dismissed) override;

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool emphasised(int index) const;

    QString message_;
    Style style_;
    std::vector<Action> actions_;
    int preferred_ = -1;
    bool answered_ = false;
    QWidget* card_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    std::vector<QWidget*> buttons_;
};
