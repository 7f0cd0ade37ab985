#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// A number that a screen's layout function reads (a distance, a height), owned by the view whose
// layout it feeds. Setting its constant inside an animation block animates it: the layout runs again
// at every frame with the value of the moment, as a constraint constant does.
class LayoutConstraint final : public QObject {
    Q_OBJECT

public:
    // `view` is the view laid out with the constant; it is laid out again after every change.
    explicit LayoutConstraint(QWidget* view, double constant = 0);
    ~LayoutConstraint() override;

    // The stored value.
    [[nodiscard]] double constant() const { return constant_; }
    void setConstant(double constant);
    // The value to lay out with now (the animated value while an animation runs).
    [[nodiscard]] double presentationConstant() const { return shown_; }

    [[nodiscard]] QWidget* view() const { return view_; }

private:
    QPointer<QWidget> view_;
    double constant_;
    double shown_;
};
