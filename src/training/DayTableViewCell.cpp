/*
 * Builds one row of the day list and keeps it in step with the day it shows. configure paints the
 * row at once, with stars from the stored best score and an arrow or a lock, while refreshStars
 * and animateStars later pop in the stars the row still lacks. Each configure raises a generation
 * count, and every delayed step carries the count it began under, so a reused row ignores steps
 * meant for its former day.
 */
#include "training/DayTableViewCell.h"

#include "controls/ColoredButton.h"
#include "controls/Star.h"
#include "controls/TinyStar.h"
#include "persistence/DataManager.h"
#include "persistence/LearningDayLock.h"
#include "platform/Localization.h"
#include "platform/NumberSpellOut.h"
#include "platform/Scheduler.h"
#include "ui_kit/ImageHelpers.h"

#include <QLabel>

namespace {

// Opacity of a locked row; setHighlighted uses the same value for a pressed row.
constexpr double lockedAlpha = 0.5;
constexpr int starSize = 18;
constexpr int starSpacing = 5;
constexpr int trailingMargin = 20;
constexpr int leadingMargin = 30;

}

DayTableViewCell::DayTableViewCell(QWidget* parent)
    : TableViewCell(parent)
{
    // The background is added first, so the label, accessory and stars added after it paint over
    // it.
    QWidget* content = contentView();
    backgroundImageView_ = new ImageView;
    backgroundImageView_->setObjectName(QStringLiteral("backgroundImageView"));
    View::addSubview(content, backgroundImageView_);

    label_ = new QLabel;
    label_->setObjectName(QStringLiteral("label"));
    QFont font(QStringLiteral("SFCompactText-Semibold"));
    font.setPixelSize(21);
    label_->setFont(font);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    View::addSubview(content, label_);

    accessoryImageView_ = new ImageView;
    accessoryImageView_->setObjectName(QStringLiteral("accessoryImageView"));
    accessoryImageView_->setContentMode(ImageView::ContentMode::center);
    View::addSubview(content, accessoryImageView_);

    auto makeStar = [content](const char* name) {
        auto* star = new TinyStar;
        star->setObjectName(QString::fromLatin1(name));
        star->setContentMode(ImageView::ContentMode::scaleAspectFit);
        View::addSubview(content, star);
        star->awakeFromNib();
        return star;
    };
    star1_ = makeStar("star1");
    star2_ = makeStar("star2");
    star3_ = makeStar("star3");
    // Starts the row with no day; this also raises the generation and installs the transparent
    // selection background.
    configure(std::nullopt);
}

std::optional<float> DayTableViewCell::bestScore(const LearningDay& day)
{
    // Asks the stored results on every call; nullopt means the day has no result in its own mode.
    return DataManager::shared().bestScore(day.number, day.trainingMode());
}

void DayTableViewCell::configure(const std::optional<LearningDay>& day)
{
    // Raising the count first makes every delayed step captured before this call fail
    // showsContent.
    ++generation_;
    // Whatever still moves on the row belongs to what it showed before.
    for (QWidget* view : { static_cast<QWidget*>(contentView()), static_cast<QWidget*>(accessoryImageView_.data()),
             static_cast<QWidget*>(star1_.data()), static_cast<QWidget*>(star2_.data()),
             static_cast<QWidget*>(star3_.data()) })
        View::removeAllAnimations(view);

    // With no day, only day_ and the animations are cleared; the label, images and stars keep
    // whatever they last showed.
    day_ = day;
    if (day_) {
        const TrainingMode mode = day_->trainingMode();
        const QColor colour = qColor(mode.color());
        label_->setText(localized("Day %@").replace(QStringLiteral("%@"), spellOutCapitalized(day_->number)));
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, colour);
        label_->setPalette(palette);
        backgroundImageView_->setImage(sharedImageNamed(mode.imageName(QStringLiteral("learn_"))));

        // A locked day shows the lock instead of the arrow and dims the whole row.
        const bool locked = isLocked(*day_);
        // An arrow caught shrinking on the row's previous day comes back whole.
        View::setAlpha(accessoryImageView_, 1);
        View::setTransform(accessoryImageView_, QTransform());
        setAccessoryImage(locked ? lockImageName : forwardArrowImageName);
        View::setAlpha(contentView(), locked ? lockedAlpha : 1.0);

        // All three stars are emptied first, so a reused row drops any stars left from its
        // previous day.
        for (TinyStar* star : { star1_.data(), star2_.data(), star3_.data() }) {
            star->setTintColor(colour);
            StarLook::setEmpty(star);
        }
        const std::optional<float> best = bestScore(*day_);
        // A locked day shows no stars even with a score. Example: best 0.75 fills star1 and star2,
        // 0.95 fills all three, and 0.5 fills only star1.
        if (best && !locked) {
            accessoryImageView_->setHidden(true);
            StarLook::setFilled(star1_);
            if (*best >= 0.6f)
                StarLook::setFilled(star2_);
            if (*best >= 0.9f)
                StarLook::setFilled(star3_);
        } else {
            accessoryImageView_->setHidden(false);
        }
        accessoryImageView_->setTintColor(colour);
        setAccessoryImage(accessoryImageName_);
    }
    auto* selectedBackground = new View;
    View::setBackgroundColor(selectedBackground, QColor(Qt::transparent));
    setSelectedBackgroundView(selectedBackground);
}

void DayTableViewCell::setAccessoryImage(const QString& name)
{
    // Drawing the image as a template lets the tint colour set in configure colour it.
    accessoryImageName_ = name;
    accessoryImageView_->setImage(sharedImageNamed(name));
    accessoryImageView_->setRenderingMode(ImageView::RenderingMode::alwaysTemplate);
}

void DayTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    TableViewCell::setHighlighted(highlighted, animated);
    // A row with no day counts as unlocked, so it is dimmed only while highlighted.
    const bool locked = day_ && isLocked(*day_);
    View::setAlpha(contentView(), locked || highlighted ? lockedAlpha : 1.0);
}

void DayTableViewCell::refreshStars()
{
    // An empty, locked or never-played day has no stars to pop in.
    if (!day_ || isLocked(*day_) || !bestScore(*day_))
        return;
    double baseDelay = 0;
    if (!accessoryImageView_->isHidden()) {
        const std::uint64_t generation = generation_;
        // The row may be destroyed before the animation ends; the weak pointer lets the completion
        // notice.
        QPointer<DayTableViewCell> self(this);
        QWidget* accessory = accessoryImageView_;
        View::animate(
            0.2, 0.6, AnimationOption::beginFromCurrentState,
            [accessory] {
                View::setAlpha(accessory, 0);
                View::setTransform(accessory, QTransform::fromScale(0.2, 0.2));
            },
            [self, generation](bool) {
                // If the row is gone or shows another day, the completion does nothing; configure
                // has already reset the arrow for the new content.
                if (!self || !self->showsContent(generation))
                    return;
                // Hidden first, then brought back to full size and opacity, so whatever later
                // unhides it finds it whole.
                self->accessoryImageView_->setHidden(true);
                View::setAlpha(self->accessoryImageView_, 1);
                View::setTransform(self->accessoryImageView_, QTransform());
            });
        // The stars wait 0.9 s, so they appear after the arrow has shrunk away.
        baseDelay = 0.9;
    }
    animateStars(baseDelay);
}

void DayTableViewCell::animateStars(double seconds)
{
    if (!day_)
        return;
    const std::optional<float> best = bestScore(*day_);
    if (!best)
        return;
    const std::uint64_t generation = generation_;
    auto fillLater = [this, generation](TinyStar* star, double after) {
        // A star already at full opacity counts as shown and is not filled again.
        if (View::alpha(star) == 1.0)
            return;
        QPointer<TinyStar> target(star);
        delay(after, this, [this, target, generation] {
            // The row may show another day by now.
            if (target && showsContent(generation))
                target->fill();
        });
    };
    // With seconds 0.9, the stars fill at 0.9 s, 1.3 s and 1.7 s; thresholds match configure.
    fillLater(star1_, seconds);
    if (*best >= 0.6f)
        fillLater(star2_, seconds + 0.4);
    if (*best >= 0.9f)
        fillLater(star3_, seconds + 0.8);
}

void DayTableViewCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    layoutContent();
}

void DayTableViewCell::layoutContent()
{
    const int w = width();
    const int h = height();
    backgroundImageView_->setGeometry(0, 0, w, h);
    // 3 × 18 + 2 × 5 = 64 pixels for the stars. In a 375-pixel row they start at 291, and the
    // label gets 291 − 30 − 8 = 253 pixels.
    const int starsWidth = 3 * starSize + 2 * starSpacing;
    const int starsLeft = w - trailingMargin - starsWidth;
    label_->setGeometry(leadingMargin, 0, std::max(0, starsLeft - leadingMargin - 8), h);
    int x = starsLeft;
    for (TinyStar* star : { star1_.data(), star2_.data(), star3_.data() }) {
        star->setGeometry(x, (h - starSize) / 2, starSize, starSize);
        x += starSize + starSpacing;
    }
    const int accessorySize = 24;
    // The accessory sits at 335 to 359 in a 375-pixel row, over the stars' area; configure hides
    // it whenever stars are shown.
    accessoryImageView_->setGeometry(
        w - trailingMargin - accessorySize + 4, (h - accessorySize) / 2, accessorySize, accessorySize);
}
