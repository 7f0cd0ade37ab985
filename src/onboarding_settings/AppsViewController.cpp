/*
 * Shows a screen that lists three other apps as cards, each with an icon, a name, a line of detail
 * and a store button. The constructor reads the three store links once from the standard settings.
 * viewDidLoad builds the header and the cards from a small table, and viewDidLayoutSubviews
 * measures the wrapped text and places everything. A tap on an icon or store button runs that
 * app's handler, which hands the link and its setting key to LinkOpener. Because the links are
 * read at construction, a changed setting shows only in a later instance of the screen.
 */
#include "onboarding_settings/AppsViewController.h"

#include "controls/BundleFonts.h"
#include "controls/IconButton.h"
#include "controls/TextShadow.h"
#include "onboarding_settings/ExternalLinks.h"
#include "onboarding_settings/LinkOpener.h"
#include "onboarding_settings/SettingsHeaderBar.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "ui_kit/ButtonBackground.h"
#include "ui_kit/Storyboard.h"

#include <QLabel>

namespace {

// Runs during static initialisation and registers a factory under storyboardIdentifier, so the
// main storyboard can create this screen by name.
const StoryboardRegistration registration([](Storyboard& main) {
    main.registerViewController(AppsViewController::storyboardIdentifier, [] { return new AppsViewController; });
});

// The content column is at most this wide and otherwise leaves 16 pixels on each side.
constexpr int maximumContentWidth = 560;
constexpr int iconSize = 60;
constexpr int cardPadding = 16;
constexpr int buttonHeight = 36;

}

AppsViewController::AppsViewController(QObject* parent)
    : ColoredViewController(parent)
{
    // An unset or unusable link is stored as an empty QUrl; LinkOpener turns that into a "Not Set
    // Up" alert when it is tapped.
    const ExternalLinks links(UserDefaults::standard());
    tressaUrl_ = links.tressaStorePage();
    quintelURL_ = links.quintelStorePage();
    kestrelUrl_ = links.kestrelStorePage();
}

void AppsViewController::viewDidLoad()
{
    ColoredViewController::viewDidLoad();
    setupLayout();
}

void AppsViewController::setupLayout()
{
    QWidget* root = view();
    header_ = new SettingsHeaderBar(localized("More Apps"));
    auto* back = IconButton::back(QStringLiteral("backButton"), nullptr);
    header_->setLeftButton(back);
    // The back button dismisses the screen through backPressed, the same path backAction() takes.
    connect(back, &QAbstractButton::clicked, this, &AppsViewController::backPressed);
    View::addSubview(root, header_);

    introLabel_ = new QLabel(localized("More apps for musicians from the makers of Velk."));
    introLabel_->setObjectName(QStringLiteral("introLabel"));
    introLabel_->setWordWrap(true);
    introLabel_->setAlignment(Qt::AlignCenter);
    introLabel_->setFont(pixelFont(QStringLiteral("SFCompactText-Medium"), 16));
    introLabel_->setStyleSheet(QStringLiteral("color: white;"));
    // The themed picture behind may be light: a rim keeps light letters readable on it.
    addTextShadow(introLabel_);
    View::addSubview(root, introLabel_);

    // key builds the object names and the icon's image name, name is shown as it stands, and
    // detail is only marked for translation here and translated by localized() when the card is
    // built.
    struct App {
        const char* key;
        const char* name;
        const char* detail;
        void (AppsViewController::*action)();
    };
    // This order sets the order of cards_ and of storeButtons_, which the header documents as
    // Tressa, Quintel, Kestrel.
    const App apps[] = {
        { "tressa", "Tressa", QT_TRANSLATE_NOOP("velk", "Rhythm training: clap, tap and read rhythms in time."),
            &AppsViewController::tressaTapped },
        { "quintel", "Quintel", QT_TRANSLATE_NOOP("velk", "Keys and chords around the circle of fifths."),
            &AppsViewController::morrowTapped },
        { "kestrel", "Kestrel", QT_TRANSLATE_NOOP("velk", "A clear, quick tuner for every instrument."),
            &AppsViewController::kestrelTapped },
    };
    // All widgets of a card are direct children of the root view, not of the card background. The
    // background is added first so that it lies under the others, and the layout pass keeps them
    // over it.
    for (const App& app : apps) {
        const QString key = QString::fromLatin1(app.key);
        auto* background = new View;
        background->setObjectName(QStringLiteral("card_") + key);
        background->setBackgroundColor(QColor(0, 0, 0, 56));
        background->layer().setCornerRadius(16);
        View::addSubview(root, background);

        // The name passed here selects the icon picture ("app_" plus the key), while the object
        // name set next is for finding the widget.
        auto* icon = new IconButton(QStringLiteral("app_") + key);
        icon->setObjectName(QStringLiteral("icon_") + key);
        icon->setImageSize(QSizeF(iconSize, iconSize));
        icon->setImageCornerRadius(14);
        icon->setAccessibleName(QString::fromLatin1(app.name));
        View::addSubview(root, icon);

        auto* name = new QLabel(QString::fromLatin1(app.name));
        name->setObjectName(QStringLiteral("name_") + key);
        name->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 20));
        name->setStyleSheet(QStringLiteral("color: white;"));
        addTextShadow(name);
        View::addSubview(root, name);

        auto* detail = new QLabel(localized(app.detail));
        detail->setObjectName(QStringLiteral("detail_") + key);
        detail->setWordWrap(true);
        detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        detail->setFont(pixelFont(QStringLiteral("SFCompactText-Medium"), 15));
        detail->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 215);"));
        addTextShadow(detail);
        View::addSubview(root, detail);

        auto* button = new Button;
        button->setObjectName(QStringLiteral("storeButton_") + key);
        button->setFont(pixelFont(QStringLiteral("SFCompactText-Semibold"), 15));
        button->setTitle(localized("View in Store"));
        button->setTitleColor(QColor(30, 30, 30));
        button->setCursor(Qt::PointingHandCursor);
        View::addSubview(root, button);

        // The member-function pointer is copied into both lambdas, so the icon and the store
        // button run the same handler.
        const auto action = app.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] { (this->*action)(); });
        connect(icon, &QAbstractButton::clicked, this, [this, action] { (this->*action)(); });
        // cards_ stays parallel to the apps table; the layout pass walks it in this order.
        cards_.append({ background, icon, name, detail, button });
        storeButtons_.append(button);
    }
}

void AppsViewController::viewDidLayoutSubviews()
{
    // The layout pass can run before viewDidLoad has built the widgets; without this guard it
    // would use null pointers.
    if (!header_)
        return;
    const int w = view()->width();
    const int h = view()->height();
    header_->setGeometry(0, 8, w, SettingsHeaderBar::barHeight);
    // Example: a 400-pixel-wide view gives a 368 column at left 16; a 1000-pixel view gives 560 at
    // left 220.
    const int contentWidth = std::min(w - 32, maximumContentWidth);
    const int left = (w - contentWidth) / 2;
    int y = 8 + SettingsHeaderBar::barHeight + 4;
    const int introHeight = introLabel_->heightForWidth(contentWidth);
    introLabel_->setGeometry(left, y, contentWidth, introHeight);
    y += introHeight + 20;

    // The text column starts after the padding, the 60-pixel icon and a 14-pixel gutter, i.e. 90
    // pixels into the card.
    const int textLeft = cardPadding + iconSize + 14;
    const int textWidth = contentWidth - textLeft - cardPadding;
    int cardsHeight = 0;
    QList<int> heights;
    for (const Card& card : cards_) {
        const int detailHeight = card.detail->heightForWidth(textWidth);
        // Name row 26, gap 4, detail, gap 12, button 36: with a 40-pixel detail that is 118, and
        // the card is 16 * 2 + max(60, 118) = 150 high.
        const int textHeight = 26 + 4 + detailHeight + 12 + buttonHeight;
        const int height = cardPadding * 2 + std::max(iconSize, textHeight);
        heights.append(height);
        cardsHeight += height;
    }
    const int gap = 16;
    // Gaps lie only between cards, so three cards get two gaps, 32 pixels in all.
    cardsHeight += gap * int(cards_.size() - 1);
    // The cards sit a little above the middle of the room below the introduction.
    y += std::max(0, (h - y - cardsHeight) / 3);
    for (int i = 0; i < cards_.size(); ++i) {
        const Card& card = cards_.at(i);
        const int height = heights.at(i);
        card.background->setGeometry(left, y, contentWidth, height);
        card.icon->setGeometry(left + cardPadding, y + cardPadding, iconSize, iconSize);
        int textY = y + cardPadding;
        card.name->setGeometry(left + textLeft, textY, textWidth, 26);
        textY += 26 + 4;
        // Measured again with the same width as in the first pass, so it equals the height counted
        // into this card.
        const int detailHeight = card.detail->heightForWidth(textWidth);
        card.detail->setGeometry(left + textLeft, textY, textWidth, detailHeight);
        textY += detailHeight + 12;
        // The button fits its title plus 16 pixels but never runs past the text column.
        const int buttonWidth = std::min(textWidth, card.button->sizeHint().width() + 16);
        card.button->setGeometry(left + textLeft, textY, buttonWidth, buttonHeight);
        ::setBackgroundColor(card.button, QColor(Qt::white));
        y += height + gap;
    }
}

// Each handler passes its setting key along, so a "Not Set Up" alert can name the setting to fill
// in.
void AppsViewController::tressaTapped() { LinkOpener::open(*this, tressaUrl_, ExternalLinks::tressaStorePageKey); }

void AppsViewController::morrowTapped() { LinkOpener::open(*this, quintelURL_, ExternalLinks::quintelStorePageKey); }

void AppsViewController::kestrelTapped() { LinkOpener::open(*this, kestrelUrl_, ExternalLinks::kestrelStorePageKey); }

void AppsViewController::backPressed() { dismiss(true); }

// Runs the same dismissal as the back button and returns true.
bool AppsViewController::backAction()
{
    backPressed();
    return true;
}
