/*
 * Drives both onboarding list pages from one class, told apart by the identifier it was created
 * with: the instrument list allows one choice, and any other identifier gives the multi-choice
 * goals list. The controller is both data source and delegate of its table. Each text is the
 * single row of its own section, so the empty 8-pixel headers space the cards apart. rows() is
 * rebuilt on every call, and the goal texts depend on the stored instrument. Each selection is
 * written to the user defaults at once and asks the delegate to show the next button.
 */
#include "onboarding_settings/OnboardingTableViewController.h"

#include "controls/AccidentalLabel.h"
#include "model/VelkUserDefaults.h"
#include "onboarding_settings/OnboardingDataEntryDelegate.h"
#include "onboarding_settings/OnboardingPageLayout.h"
#include "onboarding_settings/OnboardingTableViewCell.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "ui_kit/Storyboard.h"

#include <QLabel>

namespace {

const StoryboardRegistration registration([](Storyboard& main) {
    // Registers one factory per identifier; each passes its own identifier on, and that identifier
    // later decides which kind of list the page is.
    for (const QString& identifier :
        { OnboardingTableViewController::instrumentsIdentifier, OnboardingTableViewController::goalsIdentifier })
        main.registerViewController(identifier, [identifier] { return new OnboardingTableViewController(identifier); });
});

constexpr int maximumTableWidth = 400;

}

OnboardingTableViewController::OnboardingTableViewController(QString restorationIdentifier, QObject* parent)
    : ViewController(parent)
    , restorationIdentifier_(std::move(restorationIdentifier))
    , instruments_(Instrument::selectable())
{
}

void OnboardingTableViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget* root = view();
    titleLabel_
        = OnboardingPageLayout::makeLabel(isInstrumentList() ? QT_TRANSLATE_NOOP("velk", "What do you play?")
                                                             : QT_TRANSLATE_NOOP("velk", "What are your goals?"),
            true, 30, QStringLiteral("titleLabel"));
    View::addSubview(root, titleLabel_);

    tableView_ = new TableView;
    tableView_->setObjectName(QStringLiteral("tableView"));
    tableView_->setStyleSheet(QStringLiteral("background: transparent;"));
    tableView_->registerCell(OnboardingTableViewCell::reuseIdentifier, [] { return new OnboardingTableViewCell; });
    // Only the instrument page is single-choice; any other identifier allows many rows.
    tableView_->setAllowsMultipleSelection(!isInstrumentList());
    tableView_->setSectionHeaderTopPadding(0);
    tableView_->setRowHeight(rowHeight);
    tableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list ends above the onboarding's buttons rather than running under them, so no row is
    // ever half hidden behind a button; a little room below the last row is enough.
    QMarginsF inset = tableView_->contentInset();
    inset.setBottom(16);
    tableView_->setContentInset(inset);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    View::addSubview(root, tableView_);
    tableView_->reloadData();
}

void OnboardingTableViewController::viewDidLayoutSubviews()
{
    if (!tableView_)
        return;
    const QSize size = view()->size();
    const QRect column = OnboardingPageLayout::contentColumn(size);
    const int titleHeight = OnboardingPageLayout::heightFor(titleLabel_, column.width());
    // The title sits a fixed 36 pixels down, and the table starts 16 below it.
    titleLabel_->setGeometry(column.left(), 36, column.width(), titleHeight);
    const int top = 36 + titleHeight + 16;
    // The table is at most 400 wide and is centred on the whole view, not the column: in a
    // 1000-wide view with a 600-wide column it is 400 wide at x 300.
    const int width = std::min(maximumTableWidth, column.width());
    // QRect::bottom is one less than top plus height, hence the +1; a title tall enough to pass
    // the column bottom gives a height of 0 rather than a negative one.
    tableView_->setGeometry((size.width() - width) / 2, top, width, std::max(0, column.bottom() + 1 - top));
}

QStringList OnboardingTableViewController::rows() const
{
    QStringList texts;
    if (isInstrumentList()) {
        for (const Instrument instrument : instruments_)
            texts << instrument.displayName();
        return texts;
    }
    // Read on each call rather than at construction, so the goals follow the instrument picked on
    // the earlier page.
    const std::optional<Instrument> instrument = VelkUserDefaults().instrument();
    // The third goal says "Sing" only when the stored instrument is voice; no stored instrument,
    // or any other, gives "Play".
    texts << localized("Learn solvane") << localized("Improve my aural skills")
          << (instrument == Instrument(Instrument::voice) ? localized("Sing more in-tune")
                                                          : localized("Play more in-tune"))
          << localized("Log practice sessions") << localized("Be a better musician");
    return texts;
}

// Each text is a section with a single row, so headers of sectionHeaderHeight separate the cards.
int OnboardingTableViewController::numberOfSections(TableView&) { return int(rows().size()); }

int OnboardingTableViewController::numberOfRowsInSection(TableView&, int) { return 1; }

TableViewCell* OnboardingTableViewController::cellForRowAt(TableView& tableView, IndexPath indexPath)
{
    auto* cell = static_cast<OnboardingTableViewCell*>(
        tableView.dequeueReusableCell(OnboardingTableViewCell::reuseIdentifier, indexPath));
    // QStringList::value returns an empty string for a section past the end.
    cell->label()->setText(rows().value(indexPath.section));
    return cell;
}

double OnboardingTableViewController::heightForRowAt(TableView&, IndexPath) { return rowHeight; }

double OnboardingTableViewController::heightForHeaderInSection(TableView&, int) { return sectionHeaderHeight; }

QWidget* OnboardingTableViewController::viewForHeaderInSection(TableView&, int) { return new View; }

void OnboardingTableViewController::didSelectRowAt(TableView& tableView, IndexPath indexPath)
{
    // The next button appears as soon as any row is selected, on either list.
    const auto& selected = tableView.indexPathsForSelectedRows();
    if (!selected.empty() && delegate)
        delegate->showNextButton();
    UserDefaults& defaults = UserDefaults::standard();
    if (isInstrumentList()) {
        // The section is the index into instruments_, in the same order that rows() lists their
        // names.
        if (indexPath.section >= 0 && indexPath.section < int(instruments_.size()))
            defaults.set(QStringLiteral("instrument"), instruments_.at(indexPath.section).rawValue());
    } else if (restorationIdentifier_ == goalsIdentifier) {
        // Stores the texts of every selected row in the table's order, replacing the previous list
        // as a whole.
        const QStringList texts = rows();
        QStringList goals;
        for (const IndexPath& path : selected)
            goals << texts.value(path.section);
        defaults.set(QStringLiteral("goals"), goals);
    }
}

void OnboardingTableViewController::didDeselectRowAt(TableView& tableView, IndexPath)
{
    // Nothing happens while another row stays selected; only the last deselection matters.
    if (!tableView.indexPathsForSelectedRows().empty())
        return;
    // The stored goals keep the last choice made; only the next button goes.
    if (restorationIdentifier_ == goalsIdentifier && delegate)
        delegate->hideNextButton();
}
