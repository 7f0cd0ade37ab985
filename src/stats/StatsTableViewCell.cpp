/*
 * Draws one statistics row: a card titled with the training mode, a strip choosing overall mastery
 * or one answer label, and a bar graph with one bar per day from the first recorded day to today.
 * When nothing is recorded, an empty-state picture and text show instead. reloadGraph() reads
 * masteries or progress records, through the cache when one is set, and keeps the dated ones in
 * date order. computeDayValues() turns those into dayValues_, which the cell, as the graph's data
 * source, hands out with the day labels. Update notifications for the shown data reread it.
 */
#include "stats/StatsTableViewCell.h"

#include "controls/Accidentals.h"
#include "controls/BundleFonts.h"
#include "controls/ColoredButton.h"
#include "model/VelkUserDefaults.h"
#include "persistence/DataManager.h"
#include "platform/Console.h"
#include "platform/Localization.h"
#include "stats/QuestionProgressCache.h"
#include "stats/QuestionTypeCollectionView.h"
#include "stats/StatsCollectionViewCell.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/ImageView.h"
#include "ui_kit/StretchableImage.h"

#include <QLabel>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The row's card: its picture keeps its rounded corners at whatever size the row has. It is
// stretched once per size into a picture of a whole-number scale, where the edges of its nine
// pieces fall between pixels, and that picture is drawn: at a fractional scale factor the pieces
// drawn one by one would leave faint seams between them.
class CardImageView final : public ImageView {
public:
    using ImageView::ImageView;

protected:
    // Example: at a scale factor of 1.25 the card is stretched into a picture at scale 2 and then
    // drawn smoothly down into the widget. That picture is rebuilt only when the widget's size,
    // that scale or the source image changes.
    void paintEvent(QPaintEvent*) override
    {
        if (image().isNull())
            return;
        const double scale = std::ceil(devicePixelRatioF());
        if (card_.size() != size() * scale || card_.devicePixelRatio() != scale || cardSource_ != image().cacheKey()) {
            card_ = QImage(size() * scale, QImage::Format_ARGB32_Premultiplied);
            card_.setDevicePixelRatio(scale);
            card_.fill(Qt::transparent);
            QPainter stretcher(&card_);
            stretcher.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            drawStretchableImage(stretcher, rect(), image());
            cardSource_ = image().cacheKey();
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), card_);
    }

private:
    QImage card_;
    // The cacheKey() of the image the card was made from; 0 before the first one.
    qint64 cardSource_ = 0;
};

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
}

QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The start of every day from `first` up to and including `last`.
QList<QDateTime> dayList(QDate first, QDate last)
{
    QList<QDateTime> days;
    // An invalid start, or one after the end, gives no days. Otherwise both ends are included, so
    // three consecutive days give three entries.
    if (!first.isValid() || first > last)
        return days;
    days.reserve(first.daysTo(last) + 1);
    for (QDate day = first; day <= last; day = day.addDays(1))
        days.append(day.startOfDay());
    return days;
}

// The mean of the day percentages, added up in their order in single precision; 0 for none.
float mean(const OverallMastery& mastery)
{
    if (mastery._dayPercentages.isEmpty())
        return 0.0f;
    float sum = 0.0f;
    for (float percentage : mastery._dayPercentages)
        sum += percentage;
    // Example: percentages 0.5 and 1.0 give 0.75.
    return sum / float(mastery._dayPercentages.size());
}

template <typename Record> void sortByDate(QList<Record>& records)
{
    // Stable, so records of the same moment keep their store order. Every date is dereferenced, so
    // records without one must be removed first, as dated() does.
    std::stable_sort(
        records.begin(), records.end(), [](const Record& a, const Record& b) { return *a.date < *b.date; });
}

// Records without a date belong to no day; they are left out.
template <typename Record> QList<Record> dated(QList<Record> records)
{
    records.removeIf([](const Record& record) { return !record.date || !record.date->isValid(); });
    return records;
}

}

StatsTableViewCell::StatsTableViewCell(QWidget* parent)
    : TableViewCell(parent)
    , backgroundImageView_(new CardImageView)
    , titleLabel_(new QLabel)
    , collectionView_(new QuestionTypeCollectionView)
    , emptyStateImageView_(new ImageView)
    , emptyStateLabel_(new QLabel)
    , graph_(new BarGraphView)
{
    // setupGraph() sets the graph's shape and subscribes to updates; configure() later colors
    // everything for the row's mode.
    buildLayout();
    setupGraph();
}

void StatsTableViewCell::buildLayout()
{
    backgroundImageView_->setObjectName(QStringLiteral("backgroundImageView"));
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    collectionView_->setObjectName(QStringLiteral("collectionView"));
    emptyStateImageView_->setObjectName(QStringLiteral("emptyStateImageView"));
    emptyStateLabel_->setObjectName(QStringLiteral("emptyStateLabel"));
    graph_->setObjectName(QStringLiteral("graph"));

    titleLabel_->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 22));
    emptyStateLabel_->setFont(pixelFont(Accidentals::textFontFamily, 17));
    emptyStateLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    emptyStateLabel_->setWordWrap(true);
    emptyStateLabel_->setText(localized("No results yet"));
    emptyStateImageView_->setImage(sharedImageNamed(QStringLiteral("stats_empty")));
    emptyStateImageView_->setContentMode(ImageView::ContentMode::scaleAspectFit);
    // The empty state starts hidden; updateEmptyState() shows it once a reload finds no data.
    View::setAlpha(emptyStateLabel_, 0);
    View::setAlpha(emptyStateImageView_, 0);

    collectionView_->setSpacing(6, 0);
    // The chips are 32 high, the same as the strip that layoutSubviews() gives the collection
    // view.
    collectionView_->setItemSize(QSizeF(100, 32));
    collectionView_->registerCell(QStringLiteral("statsCollectionCell"), [] { return new StatsCollectionViewCell; });

    for (QWidget* view : { static_cast<QWidget*>(backgroundImageView_), static_cast<QWidget*>(titleLabel_),
             static_cast<QWidget*>(emptyStateImageView_), static_cast<QWidget*>(emptyStateLabel_),
             static_cast<QWidget*>(graph_), static_cast<QWidget*>(collectionView_) })
        View::addSubview(contentView(), view);
    View::setLayoutFunction(contentView(), [this] { layoutSubviews(); });
}

void StatsTableViewCell::layoutSubviews()
{
    // Example: a 400 × 300 content view gives a card at (16, 6), 368 wide and 288 high. The title
    // sits at (34, 18), the strip runs from y 54 to 86, and the graph sits at (22, 96), 350 wide
    // and 190 high, ending 8 above the card's bottom.
    const QRectF card = QRectF(contentView()->rect()).adjusted(16, 6, -16, -6);
    backgroundImageView_->setGeometry(card.toRect());
    titleLabel_->setGeometry(QRectF(card.left() + 18, card.top() + 12, card.width() - 36, 30).toRect());
    const QRectF strip(card.left() + 12, card.top() + 48, card.width() - 24, 32);
    collectionView_->setGeometry(strip.toRect());
    const QRectF graph(card.left() + 6, strip.bottom() + 10, card.width() - 18, card.bottom() - strip.bottom() - 18);
    graph_->setGeometry(graph.toRect());
    const double imageSide = 56;
    // The 56-pixel picture starts 48 above the graph's centre, and the text 12 below the picture.
    // With the graph of the example above, they start at y 143 and 211.
    const double emptyTop = graph.center().y() - 48;
    emptyStateImageView_->setGeometry(
        QRectF(graph.center().x() - imageSide / 2, emptyTop, imageSide, imageSide).toRect());
    emptyStateLabel_->setGeometry(QRectF(card.left() + 24, emptyTop + imageSide + 12, card.width() - 48, 48).toRect());
}

void StatsTableViewCell::setupGraph()
{
    // The graph's font is part of the installation: without it the program stops here.
    registerBundleFonts();

    // Rounded, borderless bars that ease in over 0.4 s; their colors come later from configure().
    BarPlot plot;
    plot.identifier = QStringLiteral("bar");
    plot.barWidth = 20;
    plot.barLineWidth = 0;
    plot.roundsBarCorners = true;
    plot.animationCurve = TimingCurve::easeOut();
    plot.animationDuration = 0.4;
    graph_->setBarPlot(plot);

    ReferenceLines lines;
    lines.labelFont = pixelFont(Accidentals::textFontFamily, 15);
    lines.pointLabelFont = lines.labelFont;
    lines.numberStyle = ReferenceLines::NumberStyle::percent;
    graph_->setReferenceLines(lines);

    graph_->setDataSource(this);
    View::setBackgroundColor(graph_, QColor(Qt::transparent));
    graph_->setAnimatesOnStartup(true);
    graph_->setAnimatesOnReload(true);
    graph_->setDataPointSpacing(60);
    graph_->setLeftmostPointPadding(70);
    graph_->setRightmostPointPadding(20);
    graph_->setRangeMax(1.0);

    // Bound to the cell: they go with it.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addMainQueueObserver(
        NotificationName::overallMasteryUpdated, this, [this](const Notification&) { overallMasteryUpdated(); });
    center.addMainQueueObserver(NotificationName::questionProgressUpdated, this,
        [this](const Notification& notification) { questionProgressUpdated(notification); });
}

QString StatsTableViewCell::graphDataType(TrainingMode mode, int item)
{
    const QStringList names = mode.answerNames();
    // Item 0, and anything past the answer names, means overall mastery; item 2 shows the mode's
    // second answer name.
    if (item < 1 || item > names.size())
        return overallMastery;
    return names[item - 1];
}

void StatsTableViewCell::configure()
{
    const QColor color = qColor(trainingMode_.color());
    titleLabel_->setText(trainingMode_.title());
    setTextColor(titleLabel_, color);
    setTextColor(emptyStateLabel_, color);
    backgroundImageView_->setImage(sharedImageNamed(trainingMode_.imageName(QStringLiteral("stats_"))));
    emptyStateImageView_->setRenderingMode(ImageView::RenderingMode::alwaysTemplate);
    emptyStateImageView_->setTintColor(color);

    // The plot and the lines are copied, recolored and set back, so the shapes chosen in
    // setupGraph() stay.
    BarPlot plot = graph_->barPlot();
    plot.barColor = withAlpha(color, 0.8f);
    graph_->setBarPlot(plot);
    ReferenceLines lines = graph_->referenceLines();
    lines.lineColor = withAlpha(color, 0.15f);
    lines.lineThickness = 2;
    lines.labelColor = color;
    lines.pointLabelColor = color;
    graph_->setReferenceLines(lines);

    // Redraws from the day values already computed, without animation; configure() reads nothing
    // from the store.
    reloadGraphView(false);
    // A reused cell must not keep the place the previous row's graph was scrolled to.
    graph_->scrollToLastPoint();
}

// Only records the choice; nothing is reread or redrawn here.
void StatsTableViewCell::takeGraphDataType(int item) { graphDataType_ = graphDataType(trainingMode_, item); }

void StatsTableViewCell::selectGraphDataType(int item)
{
    takeGraphDataType(item);
    reloadGraph();
    // The empty state fades over 0.3 s while the graph reloads with its animation.
    View::animate(0.3, [this] { updateEmptyState(); });
    reloadGraphView(true);
}

void StatsTableViewCell::reloadGraph()
{
    const auto loadMasteries = [this] {
        masteries_ = dated(DataManager::shared().overallMasteries(trainingMode_));
        sortByDate(masteries_);
        // Remembered, so that a progress label needs the masteries reread only when the row's mode
        // has changed.
        masteriesMode_ = trainingMode_;
    };
    if (graphDataType_ != overallMastery) {
        QList<QuestionProgress> kept;
        // Without a cache, every stored record is read and only this label's are kept, in store
        // order.
        if (progressCache_) {
            kept = progressCache_->records(graphDataType_);
        } else {
            for (QuestionProgress& progress : DataManager::shared().questionProgresses()) {
                if (progress.question == graphDataType_)
                    kept.append(std::move(progress));
            }
        }
        questionProgress_ = dated(std::move(kept));
        sortByDate(questionProgress_);
        noData_ = questionProgress_.isEmpty();
        // The first day comes from the mastery of this row's mode, also in a cell that showed
        // another mode's mastery before it was reused.
        if (masteriesMode_ != trainingMode_)
            loadMasteries();
    } else {
        loadMasteries();
        noData_ = masteries_.isEmpty();
    }

    // The graph starts at the install date, or at the first mastery if that is earlier.
    QDateTime start = VelkUserDefaults().installDate();
    if (!masteries_.isEmpty() && *masteries_.first().date < start)
        start = *masteries_.first().date;
    // Every day is a time-zone lookup: the list is made again only when its ends move.
    const std::pair days(startOfDay(start).date(), QDate::currentDate());
    // Example: a reload on the same day with the same first record keeps dates_ as is; a reload
    // after midnight moves the end and rebuilds the list.
    if (days != dayListEnds_) {
        dates_ = dayList(days.first, days.second);
        dayListEnds_ = days;
    }
    computeDayValues();
}

// Both lists are in date order, so one walk along the days finds each day's record.
void StatsTableViewCell::computeDayValues()
{
    // Every day starts at 0, which is what a day without a matching record shows.
    dayValues_.assign(std::size_t(dates_.size()), 0.0);
    qsizetype next = 0;
    if (graphDataType_ != overallMastery) {
        // A day shows the first record of that exact day; other days show nothing.
        for (qsizetype i = 0; i < dates_.size(); ++i) {
            // A record counts only when its date equals the day's start exactly; a record stamped
            // later in a day is stepped over at the next day.
            while (next < questionProgress_.size() && *questionProgress_[next].date < dates_[i])
                ++next;
            if (next < questionProgress_.size() && *questionProgress_[next].date == dates_[i])
                dayValues_[std::size_t(i)] = questionProgress_[next].score();
        }
        return;
    }
    // A day without its own mastery shows the latest one before it.
    std::optional<qsizetype> latestBefore;
    for (qsizetype i = 0; i < dates_.size(); ++i) {
        // Example: masteries at the starts of day 1 (mean 0.5) and day 3 (mean 0.8) give days 1 to
        // 4 the values 0.5, 0.5, 0.8, 0.8. Days before the first mastery stay 0.
        while (next < masteries_.size() && *masteries_[next].date < dates_[i])
            latestBefore = next++;
        if (next < masteries_.size() && *masteries_[next].date == dates_[i])
            dayValues_[std::size_t(i)] = mean(masteries_[next]);
        else if (latestBefore)
            dayValues_[std::size_t(i)] = mean(masteries_[*latestBefore]);
    }
}

void StatsTableViewCell::updateEmptyState()
{
    // With no data the graph is hidden entirely; the empty state then shows at 0.6 rather than
    // fully.
    View::setAlpha(graph_, noData_ ? 0.0 : 1.0);
    View::setAlpha(emptyStateLabel_, noData_ ? 0.6 : 0.0);
    View::setAlpha(emptyStateImageView_, noData_ ? 0.6 : 0.0);
}

void StatsTableViewCell::updateEmptyStateAtOnce()
{
    // Running fades are dropped first, so that none of them ends later on the old alphas.
    for (QWidget* view : { static_cast<QWidget*>(graph_), static_cast<QWidget*>(emptyStateLabel_),
             static_cast<QWidget*>(emptyStateImageView_) })
        View::removeAllAnimations(view);
    View::performWithoutAnimation([this] { updateEmptyState(); });
}

void StatsTableViewCell::reloadGraphView(bool animated)
{
    // Animation is switched only for this reload, then set back on, as setupGraph() left it.
    graph_->setAnimatesOnReload(animated);
    graph_->reload();
    graph_->setAnimatesOnReload(true);
}

void StatsTableViewCell::reloadAfterUpdate()
{
    // Like selectGraphDataType(), except that the bars do not animate.
    reloadGraph();
    View::animate(0.3, [this] { updateEmptyState(); });
    reloadGraphView(false);
}

void StatsTableViewCell::overallMasteryUpdated()
{
    // Mastery updates matter only while the graph shows overall mastery; a label's graph keeps the
    // masteries it read for its first day.
    if (graphDataType_ != overallMastery)
        return;
    Console::print(QStringLiteral("reloading overall mastery"));
    reloadAfterUpdate();
}

void StatsTableViewCell::questionProgressUpdated(const Notification& notification)
{
    // Reports whose object is not a label string, or that name another label, are ignored.
    if (notification.object.metaType().id() != QMetaType::QString)
        return;
    const QString label = notification.object.toString();
    if (label != graphDataType_)
        return;
    Console::print(QStringLiteral("reloading progress for question: ") + label);
    // Whichever hears the news first, the cache must not hand out the old records.
    if (progressCache_)
        progressCache_->invalidate(label);
    reloadAfterUpdate();
}

int StatsTableViewCell::numberOfPoints(BarGraphView&) { return int(dates_.size()); }

double StatsTableViewCell::value(BarGraphView&, const QString&, int point)
{
    // Out-of-range points read as 0.
    return point >= 0 && point < int(dayValues_.size()) ? dayValues_[std::size_t(point)] : 0.0;
}

QString StatsTableViewCell::label(BarGraphView&, int point)
{
    // An out-of-range point is labeled with today; labels are the locale's short month name and
    // day.
    const QDate day = point >= 0 && point < dates_.size() ? dates_[point].date() : QDate::currentDate();
    return QLocale().toString(day, QStringLiteral("MMM d"));
}
