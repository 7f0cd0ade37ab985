#pragma once

#include "controls/TinyStar.h"
#include "model/LearningDay.h"
#include "ui_kit/ImageView.h"
#include "ui_kit/TableView.h"
#include <QLabel>

#include <QPointer>

#include <cstdint>
#include <optional>

// One row of the learning-day list: the day's number in words, its best result as up to three
// small stars, and an arrow for an open day or a lock (and a dimmed row) for a locked one. Nothing
// is remembered here beyond what the row shows; every look asks the stored results afresh.
class DayTableViewCell : public TableViewCell {
    Q_OBJECT

public:
    static inline const QString reuseIdentifier = QStringLiteral("dayCell");
    static inline const QString forwardArrowImageName = QStringLiteral("forward_arrow");
    static inline const QString lockImageName = QStringLiteral("lock");

    explicit DayTableViewCell(QWidget* parent = nullptr);

    [[nodiscard]] const std::optional<LearningDay>& day() const { return day_; }
    [[nodiscard]] QLabel* label() const { return label_; }
    [[nodiscard]] ImageView* accessoryImageView() const { return accessoryImageView_; }
    [[nodiscard]] TinyStar* star1() const { return star1_; }
    [[nodiscard]] TinyStar* star2() const { return star2_; }
    [[nodiscard]] TinyStar* star3() const { return star3_; }
    [[nodiscard]] ImageView* backgroundImageView() const { return backgroundImageView_; }

    // Pops in the stars of a best score that the row does not show yet, hiding the arrow first.
    virtual void refreshStars();
    // Fills each star the best score earns and the row does not show yet: the first after `delay`
    // seconds, the second 0.4 s and the third 0.8 s later.
    virtual void animateStars(double delay);
    // Shows the day, without animation; a step still pending for the row's previous content is
    // called off.
    virtual void configure(const std::optional<LearningDay>& day);

    void setHighlighted(bool highlighted, bool animated) override;

    // Shows the image of that name in the accessory, drawn as a template in the row's colour.
    void setAccessoryImage(const QString& name);

    // Whether a step scheduled for the row's content of `generation` may still draw on it.
    [[nodiscard]] bool showsContent(std::uint64_t generation) const { return generation == generation_; }
    [[nodiscard]] std::uint64_t contentGeneration() const { return generation_; }

    // The best score of the day in its own mode, over all dates.
    [[nodiscard]] static std::optional<float> bestScore(const LearningDay& day);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();

    std::optional<LearningDay> day_;
    QPointer<QLabel> label_;
    QPointer<ImageView> accessoryImageView_;
    QPointer<TinyStar> star1_;
    QPointer<TinyStar> star2_;
    QPointer<TinyStar> star3_;
    QPointer<ImageView> backgroundImageView_;
    QString accessoryImageName_;
    // Changes at every configuration, so that a delayed step meant for an earlier day does nothing.
    std::uint64_t generation_ = 0;
};
