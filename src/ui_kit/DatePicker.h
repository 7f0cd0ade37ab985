#pragma once

#include "ui_kit/PickerView.h"

#include <QColor>
#include <QDateTime>
#include <QTime>

// A time-of-day picker: wheels for the hour and the minute, and for the half of the day where the
// widget's locale writes times with AM and PM. Each wheel takes focus on its own (Tab moves from one
// to the next); see PickerView for the mouse and keys. Only the user's changes send valueChanged.
class DatePicker : public View {
    Q_OBJECT

public:
    // What the wheels pick: a time of day, or a duration of hours and minutes.
    enum class Mode { time, countDownTimer };

    explicit DatePicker(QWidget* parent = nullptr);
    ~DatePicker() override;

    [[nodiscard]] Mode mode() const { return mode_; }
    void setMode(Mode mode);

    // The picked time, to the minute.
    [[nodiscard]] QTime time() const;
    void setTime(const QTime& time, bool animated = false);
    // The picked time on today's date (the date a time picker carries).
    [[nodiscard]] QDateTime date() const;
    void setDate(const QDateTime& date, bool animated = false);

    [[nodiscard]] QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);

    // Whether the hour runs from 0 to 23 (otherwise 1 to 12 with a wheel for AM and PM); from the
    // widget's locale.
    [[nodiscard]] bool uses24HourClock() const;

    // The wheels from left to right: hour, minute and, on a 12-hour clock, AM and PM.
    [[nodiscard]] PickerView* hourWheel() const { return hours_; }
    [[nodiscard]] PickerView* minuteWheel() const { return minutes_; }
    [[nodiscard]] PickerView* periodWheel() const { return period_; }

    [[nodiscard]] QSize sizeHint() const override { return QSize(280, 216); }

signals:
    void valueChanged(const QTime& time);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Wheels;
    void rebuild();
    void layoutWheels();

    Mode mode_ = Mode::time;
    QColor textColor_ = Qt::black;
    QTime time_ { 0, 0 };
    std::unique_ptr<Wheels> wheels_;
    PickerView* hours_;
    PickerView* minutes_;
    PickerView* period_;
};
