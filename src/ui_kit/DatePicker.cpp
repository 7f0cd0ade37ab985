/*
 * The three wheels share one Wheels object as data source and delegate, which tells them apart by
 * address. It gives each wheel its row count and labels, and turns the selected rows back into a
 * QTime when the user turns a wheel. time_ is the one stored value: setTime() writes it and moves
 * the wheels to it, while didSelectRow() rebuilds it from the wheels and emits only when it
 * differs. Mode, text colour and locale changes all go through rebuild(), which reloads the
 * wheels, shows or hides the period wheel and puts time_ back on them.
 */
#include "ui_kit/DatePicker.h"

#include "platform/Localization.h"

#include <QEvent>
#include <QLabel>
#include <QRegularExpression>

// The rows of the three wheels, and what the user's choice on one of them makes of the time.
class DatePicker::Wheels final : public PickerViewDataSource, public PickerViewDelegate {
public:
    explicit Wheels(DatePicker* picker)
        : picker_(picker)
    {
    }

    int numberOfRows(PickerView& wheel) override
    {
        // Sixty rows in both modes, one per minute.
        if (&wheel == picker_->minutes_)
            return 60;
        // Outside time mode twelveHours() is false, so a countdown timer also gets an empty period
        // wheel, which rebuild() hides.
        if (&wheel == picker_->period_)
            return twelveHours() ? 2 : 0;
        // A countdown timer always gets 24 rows, durations of 0 to 23 hours.
        return twelveHours() ? 12 : 24;
    }

    QWidget* viewForRow(PickerView& wheel, int row, QWidget* reusing) override
    {
        // A reused label keeps the look of its last row, so font, colour and text are set on both
        // paths; after setTextColor() the new colour reaches every row.
        auto* label = qobject_cast<QLabel*>(reusing);
        if (!label)
            label = new QLabel;
        QFont font = label->font();
        font.setPixelSize(21);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, picker_->textColor_);
        label->setPalette(palette);
        label->setText(text(wheel, row));
        // Hours lean towards the minutes, minutes towards the hours, as a written time reads.
        label->setAlignment(Qt::AlignVCenter | (&wheel == picker_->hours_ ? Qt::AlignRight : Qt::AlignLeft));
        label->setContentsMargins(12, 0, 12, 0);
        return label;
    }

    void didSelectRow(PickerView&, int) override
    {
        // All wheels are read, not just the one turned, so any wheel's change gives the whole
        // time; an unchanged time sends nothing.
        const QTime picked = fromWheels();
        if (picked == picker_->time_)
            return;
        picker_->time_ = picked;
        emit picker_->valueChanged(picked);
    }

    [[nodiscard]] bool twelveHours() const { return picker_->mode_ == Mode::time && !picker_->uses24HourClock(); }

    void show(const QTime& time, bool animated)
    {
        const int hour = time.hour();
        // For 15:40 on a 12-hour clock: hour row 3, minute row 40, period row 1 (PM). For 0:05:
        // hour row 0, labelled 12, and period row 0.
        picker_->hours_->selectRow(twelveHours() ? hour % 12 : hour, animated);
        picker_->minutes_->selectRow(time.minute(), animated);
        if (twelveHours())
            picker_->period_->selectRow(hour >= 12 ? 1 : 0, animated);
    }

private:
    QString text(PickerView& wheel, int row) const
    {
        const QLocale locale = picker_->locale();
        if (&wheel == picker_->period_)
            return row == 0 ? locale.amText() : locale.pmText();
        if (picker_->mode_ == Mode::countDownTimer) {
            // Only row 1 takes the singular; row 0 reads "0 hours".
            if (&wheel == picker_->hours_)
                return (row == 1 ? localized("%1 hour") : localized("%1 hours")).arg(row);
            return localized("%1 min").arg(row);
        }
        if (&wheel == picker_->minutes_)
            return QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
        // On a 12-hour clock row 0 reads "12" and the others their plain number; a 24-hour clock
        // pads hours as minutes are padded.
        if (twelveHours())
            return QString::number(row == 0 ? 12 : row);
        return QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
    }

    QTime fromWheels() const
    {
        // A negative selected row counts as row 0.
        const int hourRow = std::max(0, picker_->hours_->selectedRow());
        const int minute = std::max(0, picker_->minutes_->selectedRow());
        int hour = hourRow;
        if (twelveHours())
            hour = hourRow % 12 + (picker_->period_->selectedRow() == 1 ? 12 : 0);
        return QTime(hour, minute);
    }

    DatePicker* picker_;
};

// wheels_ is declared before the wheel pointers, so it exists before they are built and handed to
// them; rebuild() then fills their rows and shows 0:00.
DatePicker::DatePicker(QWidget* parent)
    : View(parent)
    , wheels_(std::make_unique<Wheels>(this))
    , hours_(new PickerView(this))
    , minutes_(new PickerView(this))
    , period_(new PickerView(this))
{
    for (PickerView* wheel : { hours_, minutes_, period_ }) {
        wheel->setDataSource(wheels_.get());
        wheel->setDelegate(wheels_.get());
        wheel->show();
    }
    // Tab runs hour, minute, then period.
    setTabOrder(hours_, minutes_);
    setTabOrder(minutes_, period_);
    rebuild();
}

DatePicker::~DatePicker()
{
    // The wheels ask their data source while they go; let them go first.
    for (PickerView* wheel : { hours_, minutes_, period_ }) {
        wheel->setDataSource(nullptr);
        wheel->setDelegate(nullptr);
    }
}

void DatePicker::setMode(Mode mode)
{
    // Setting the same mode reloads nothing.
    if (mode == mode_)
        return;
    mode_ = mode;
    rebuild();
}

QTime DatePicker::time() const { return time_; }

void DatePicker::setTime(const QTime& time, bool animated)
{
    if (!time.isValid())
        return;
    // Seconds and milliseconds are dropped; an invalid time leaves the old one. This path never
    // emits valueChanged.
    time_ = QTime(time.hour(), time.minute());
    wheels_->show(time_, animated);
}

// The date is today's on every call; setDate() keeps no date part.
QDateTime DatePicker::date() const { return QDateTime(QDate::currentDate(), time_); }

void DatePicker::setDate(const QDateTime& date, bool animated) { setTime(date.time(), animated); }

void DatePicker::setTextColor(const QColor& color)
{
    textColor_ = color;
    rebuild();
}

bool DatePicker::uses24HourClock() const
{
    // Quoted text of the format is literal; an 'a' or 'A' outside it stands for AM and PM.
    QString format = locale().timeFormat(QLocale::ShortFormat);
    // "h:mm a" keeps its 'a' and gives a 12-hour clock; "HH:mm" gives 24 hours; an 'a' inside
    // quotes such as "'at'" is removed and never counts.
    format.remove(QRegularExpression(QStringLiteral("'[^']*'")));
    return !format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

void DatePicker::rebuild()
{
    for (PickerView* wheel : { hours_, minutes_, period_ })
        wheel->reloadAllComponents();
    // Hidden on a 24-hour clock and in countdown mode.
    period_->setVisible(wheels_->twelveHours());
    // Row counts may have changed, so time_ is shown again: hour 15 becomes row 3 after a switch
    // to a 12-hour clock.
    wheels_->show(time_, false);
    layoutWheels();
}

void DatePicker::layoutWheels()
{
    const bool twelve = wheels_->twelveHours();
    // The wheels stand together in the middle, so that the selection band runs across them.
    const double unit = std::min(width() / (twelve ? 3.0 : 2.0), mode_ == Mode::countDownTimer ? 140.0 : 90.0);
    const double total = unit * (twelve ? 3 : 2);
    double x = (width() - total) / 2;
    hours_->setGeometry(QRectF(x, 0, unit, height()).toRect());
    x += unit;
    minutes_->setGeometry(QRectF(x, 0, unit, height()).toRect());
    x += unit;
    // The period wheel is placed even when it is hidden, ready for a switch to 12 hours.
    period_->setGeometry(QRectF(x, 0, unit, height()).toRect());
}

void DatePicker::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    layoutWheels();
}

void DatePicker::changeEvent(QEvent* event)
{
    // A new locale can switch between 12 and 24 hours and change the AM and PM texts.
    if (event->type() == QEvent::LocaleChange)
        rebuild();
    View::changeEvent(event);
}
