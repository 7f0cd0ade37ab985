/*
 * Shows the learning days of one training mode as a table with one section per day, each holding a
 * single row under a transparent gap header. Tapping an open day hands the day to a preview
 * through a segue and makes this controller the preview's transitioning delegate, so the preview
 * slides in and slides out again, following the edge swipe when one drives it; tapping a locked
 * day shows an alert instead. Cloud notifications and viewDidAppear both lead to
 * refreshVisibleCells, which animates the rows on screen. The days must be set before the view
 * loads, because the title is taken from the first day.
 */
#include "training/SelectDayViewController.h"

#include "controls/IconButton.h"
#include "persistence/DataManager.h"
#include "persistence/LearningDayLock.h"
#include "platform/Bundle.h"
#include "platform/DispatchQueue.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberSpellOut.h"
#include "training/DayPreviewViewController.h"
#include "training/DayTableViewCell.h"
#include "ui_kit/AlertController.h"
#include "ui_kit/SlideDismissAnimationController.h"
#include "ui_kit/SlidePresentAnimationController.h"
#include "ui_kit/Storyboard.h"

#include <QLabel>

namespace {

// The same height goes to setRowHeight and to heightForRowAt; rowGap is the height of each section
// header, which spaces the one-row sections 4 apart.
constexpr double rowHeight = 64;
constexpr double rowGap = 4;
constexpr int barTop = 16;
constexpr int barHeight = 44;
// The table starts below the button bar: 16 + 44 + 12 = 72.
constexpr int tableTop = barTop + barHeight + 12;
constexpr int maximumTableWidth = 600;

// Makes the main storyboard build this controller whenever the segue with this identifier runs.
const StoryboardRegistration registration([](Storyboard& main) {
    main.registerSegue(SelectDayViewController::segueIdentifier, [] { return new SelectDayViewController; });
});

}

SelectDayViewController::SelectDayViewController(QObject* parent)
    : ColoredViewController(parent)
{
}

void SelectDayViewController::viewDidLoad()
{
    ColoredViewController::viewDidLoad();
    setupLayout();
    // With no days the title stays blank; otherwise it comes from the first day's mode, so every
    // day is expected to share that mode.
    if (days_.isEmpty())
        titleLabel_->clear();
    else
        titleLabel_->setText(days_.first().trainingMode().title());
    tableView_->setSectionHeaderTopPadding(0);
    tableView_->reloadData();
    // Posted from the cloud's worker thread; the list hops to the main queue, and the hop does
    // nothing once the list is gone.
    NotificationCenter::defaultCenter().addMainQueueObserver(
        NotificationName::newCloudKitRecordFound, this, [this](const Notification&) { reloadData(); });
}

void SelectDayViewController::setupLayout()
{
    QWidget* root = view();
    backButton_ = IconButton::back(QStringLiteral("backButton"), root);
    connect(backButton_, &QAbstractButton::clicked, this, [this] { backTapped(); });

    titleLabel_ = new QLabel;
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    QFont font(QStringLiteral("SFCompactText-Semibold"));
    font.setPixelSize(24);
    titleLabel_->setFont(font);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setStyleSheet(QStringLiteral("color: white;"));
    View::addSubview(root, titleLabel_);

    tableView_ = new TableView;
    tableView_->setObjectName(QStringLiteral("tableView"));
    tableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableView_->setRowHeight(rowHeight);
    tableView_->registerCell(DayTableViewCell::reuseIdentifier, [] { return new DayTableViewCell; });
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    View::addSubview(root, tableView_);
}

void SelectDayViewController::viewDidLayoutSubviews()
{
    // Layout can run before setupLayout has built the widgets, so nothing is placed until the
    // table exists.
    if (!tableView_)
        return;
    const int w = view()->width();
    const int h = view()->height();
    backButton_->setGeometry(8, barTop, 44, barHeight);
    titleLabel_->setGeometry(60, barTop, std::max(0, w - 120), barHeight);
    // The table is centred and capped in width: at w = 800 it is 600 wide at x = 100; at w = 300
    // it is 268 wide at x = 16.
    const int tableWidth = std::min(w - 32, maximumTableWidth);
    tableView_->setGeometry((w - tableWidth) / 2, tableTop, tableWidth, std::max(0, h - tableTop));
}

void SelectDayViewController::viewDidAppear(bool animated)
{
    ColoredViewController::viewDidAppear(animated);
    refreshVisibleCells();
}

void SelectDayViewController::refreshVisibleCells()
{
    if (!tableView_)
        return;
    for (TableViewCell* visible : tableView_->visibleCells()) {
        auto* cell = qobject_cast<DayTableViewCell*>(visible);
        if (!cell || !cell->day())
            continue;
        QWidget* content = cell->contentView();
        // A content alpha of 0.5 marks a row that was drawn locked. Once its day is open, the row
        // fades to full opacity over 1 s after a 1.9 s delay and then flips its accessory to the
        // arrow.
        if (!isLocked(*cell->day()) && View::alpha(content) == 0.5) {
            const std::uint64_t generation = cell->contentGeneration();
            QPointer<DayTableViewCell> row(cell);
            View::animate(
                1.0, 1.9, {}, [content] { View::setAlpha(content, 1.0); },
                [row, generation](bool finished) {
                    // The cell may be deleted or reused for another day while the fade runs; the
                    // QPointer and the content generation taken before the fade stop the flip from
                    // landing on the wrong row.
                    if (!finished || !row || !row->showsContent(generation))
                        return;
                    View::transition(row->accessoryImageView(), 0.5, AnimationOption::transitionFlipFromLeft,
                        [row] { row->setAccessoryImage(DayTableViewCell::forwardArrowImageName); });
                });
        }
        // Every visible row with a day refreshes its stars, whether or not its lock changed.
        cell->refreshStars();
    }
}

void SelectDayViewController::reloadData()
{
    QPointer<SelectDayViewController> self(this);
    // The notification may arrive while the controller is being torn down, so the queued block
    // checks a guarded pointer before it touches the table.
    DispatchQueue::main([self] {
        if (!self || !self->tableView_)
            return;
        // An on-screen list animates the change in place; a hidden one reloads, so its rows are
        // configured with the new state before it is seen again.
        if (self->isViewLoaded() && self->view()->isVisible())
            self->refreshVisibleCells();
        else
            self->tableView_->reloadData();
    });
}

void SelectDayViewController::backTapped() { dismiss(true); }

bool SelectDayViewController::backAction()
{
    backTapped();
    return true;
}

int SelectDayViewController::numberOfSections(TableView&) { return int(days_.size()); }

int SelectDayViewController::numberOfRowsInSection(TableView&, int) { return 1; }

TableViewCell* SelectDayViewController::cellForRowAt(TableView& tableView, IndexPath indexPath)
{
    auto* cell
        = qobject_cast<DayTableViewCell*>(tableView.dequeueReusableCell(DayTableViewCell::reuseIdentifier, indexPath));
    // Reports a setup error when the registered reuse identifier does not produce a day row.
    if (!cell)
        installationError(QStringLiteral("the table cell \"dayCell\" is not a day row"));
    cell->configure(days_.at(indexPath.section));
    return cell;
}

double SelectDayViewController::heightForRowAt(TableView&, IndexPath) { return rowHeight; }

double SelectDayViewController::heightForHeaderInSection(TableView&, int) { return rowGap; }

QWidget* SelectDayViewController::viewForHeaderInSection(TableView&, int)
{
    auto* gap = new View;
    View::setBackgroundColor(gap, QColor(Qt::transparent));
    return gap;
}

void SelectDayViewController::didSelectRowAt(TableView&, IndexPath indexPath)
{
    // Guards against an index outside days_, for example after the list changed between the tap
    // and this call.
    if (indexPath.section < 0 || indexPath.section >= days_.size())
        return;
    const LearningDay& day = days_.at(indexPath.section);
    if (isLocked(day))
        showLockAlert(day);
    else
        performSegue(previewSegueIdentifier, day);
}

// The day before dayNumber is the last one that needs stars, so for day 3 the text runs from day
// one to two.
QString SelectDayViewController::lockMessage(int dayNumber)
{
    // A fixed text, not looked up among the translations.
    return QStringLiteral("Earn at least 2 stars on days one to %1 to unlock day %2.")
        .arg(spellOut(dayNumber - 1), spellOut(dayNumber));
}

void SelectDayViewController::showLockAlert(const LearningDay& day)
{
    auto* alert = new AlertController(localized("Not so fast!"), lockMessage(day.number));
    alert->addAction({ QStringLiteral("Ok"), AlertController::Action::Style::defaultStyle, {} });
    present(alert, true);
}

void SelectDayViewController::prepare(StoryboardSegue& segue, const std::any& sender)
{
    if (segue.identifier() != previewSegueIdentifier)
        return;
    // The sender is the LearningDay passed by value from didSelectRowAt; any_cast on a pointer
    // yields null for any other type, and the segue is then left as it is.
    const auto* day = std::any_cast<LearningDay>(&sender);
    auto* preview = qobject_cast<DayPreviewViewController*>(segue.destination());
    if (!day || !preview)
        return;
    preview->setDay(*day);
    preview->setTransitioningDelegate(this);
}

std::shared_ptr<ViewControllerAnimatedTransitioning> SelectDayViewController::animationControllerForPresented(
    ViewController*, ViewController*, ViewController*)
{
    return std::make_shared<SlidePresentAnimationController>();
}

std::shared_ptr<ViewControllerAnimatedTransitioning> SelectDayViewController::animationControllerForDismissed(
    ViewController* dismissed)
{
    // Only a preview gets the slide out; any other dismissed controller returns null here.
    auto* preview = qobject_cast<DayPreviewViewController*>(dismissed);
    if (!preview)
        return nullptr;
    auto animator = std::make_shared<SlideDismissAnimationController>();
    // The preview's swipe controller travels with the animator, so that
    // interactionControllerForDismissal can find it.
    animator->interactionController = preview->swipeInteractionController();
    return animator;
}

ViewControllerInteractiveTransitioning* SelectDayViewController::interactionControllerForDismissal(
    ViewControllerAnimatedTransitioning* animator)
{
    auto* slide = dynamic_cast<SlideDismissAnimationController*>(animator);
    // The swipe drives the dismissal only while a swipe is in progress; otherwise, as when back is
    // tapped, null lets the slide run on its own.
    if (slide && slide->interactionController && slide->interactionController->interactionInProgress())
        return slide->interactionController.get();
    return nullptr;
}
