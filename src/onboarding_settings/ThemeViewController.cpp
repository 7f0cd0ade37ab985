/*
 * Shows one round swatch button per theme in a centred grid under a header with a back button, and
 * marks the current theme with a check-mark title. Each button's tag holds its theme index. A tap
 * stores that index as themeIndex and cross-fades the screen to the new background. Each button
 * sits inside a holder view that is larger by shadowRoom on every side, so its shadow is not
 * clipped, and layout moves only the holders.
 */
#include "onboarding_settings/ThemeViewController.h"

#include "controls/IconButton.h"
#include "controls/RoundShadowButton.h"
#include "controls/ThemeBackground.h"
#include "model/VelkUserDefaults.h"
#include "onboarding_settings/SettingsHeaderBar.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "ui_kit/DesktopServices.h"
#include "ui_kit/Storyboard.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

const StoryboardRegistration registration([](Storyboard& main) {
    main.registerViewController(ThemeViewController::storyboardIdentifier, [] { return new ThemeViewController; });
});

constexpr int buttonSize = 76;
// Room around a button for its soft shadow (the shadow's blur reaches twice its radius).
constexpr int shadowRoom = int(RoundShadowView::shadowRadius * 2);
constexpr int spacing = 20;

// The middle square of the theme's picture in a circle, drawn sharp for the screen's scale.
QImage roundSwatch(int themeIndex)
{
    // The swatch is rendered at buttonSize times the scale: at scale 2 it is 152 by 152 pixels,
    // and the device pixel ratio below makes it draw at 76 logical units.
    const double scale = screenScale();
    const QImage picture = themeImage(Bundle::main(), themeIndex, scale);
    QImage swatch(QSize(buttonSize, buttonSize) * scale, QImage::Format_ARGB32_Premultiplied);
    swatch.fill(Qt::transparent);
    // A theme without a picture gets a fully transparent swatch.
    if (picture.isNull())
        return swatch;
    const int side = std::min(picture.width(), picture.height());
    // Takes the centred square: a 300 by 200 picture gives side 200 at (50, 0).
    const QRect square((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    QPainter painter(&swatch);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(swatch.rect()));
    painter.setClipPath(circle);
    // Shrunk by averaging first: the painter's own filter, many times smaller at once, leaves the
    // background's thin wave lines as broken dots.
    painter.drawImage(
        QPointF(0, 0), picture.copy(square).scaled(swatch.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.end();
    swatch.setDevicePixelRatio(scale);
    return swatch;
}

}

ThemeViewController::ThemeViewController(QObject* parent)
    : ColoredViewController(parent)
{
}

void ThemeViewController::viewDidLoad()
{
    ColoredViewController::viewDidLoad();
    setupLayout();
}

void ThemeViewController::setupLayout()
{
    QWidget* root = view();
    header_ = new SettingsHeaderBar(localized("Themes"));
    auto* back = IconButton::back(QStringLiteral("backButton"), nullptr);
    header_->setLeftButton(back);
    connect(back, &QAbstractButton::clicked, this, &ThemeViewController::backPressed);
    View::addSubview(root, header_);

    QFont checkFont(QStringLiteral("SFCompactText-Semibold"));
    checkFont.setPixelSize(34);
    for (int index = 0; index < themeCount; ++index) {
        auto* holder = new View;
        holder->setObjectName(QStringLiteral("themeHolder%1").arg(index));
        View::addSubview(root, holder);
        auto* button = new RoundShadowButton(holder);
        button->setObjectName(QStringLiteral("themeButton%1").arg(index));
        button->setAccessibleName(localized("Theme %1").arg(index + 1));
        button->setCursor(Qt::PointingHandCursor);
        // Offset by shadowRoom inside its holder, which leaves the shadow room on every side.
        button->setGeometry(shadowRoom, shadowRoom, buttonSize, buttonSize);
        button->setFont(checkFont);
        button->setTitle(QString());
        // The tag is the theme index, which viewWillAppear and themeButtonTapped read back.
        View::setTag(button, index);
        // A radius of half the size makes the layer a circle.
        View::layer(button).setCornerRadius(buttonSize / 2.0);
        button->setBackgroundImage(roundSwatch(index));
        button->show();
        connect(button, &QAbstractButton::clicked, this, [this, button] { themeButtonTapped(button); });
        holders_.append(holder);
        themeButtons_.append(button);
    }
}

void ThemeViewController::viewDidLayoutSubviews()
{
    // Layout can come before setupLayout, and then there are no views to place yet.
    if (!header_)
        return;
    const int w = view()->width();
    const int h = view()->height();
    header_->setGeometry(0, 8, w, SettingsHeaderBar::barHeight);

    // Three, four or six to a row, whichever the width allows, so that the rows come out whole.
    int columns = 3;
    // Each wider choice needs its grid plus a 48 margin: at w = 400, 4 columns need 412, so the
    // grid stays at 3; at w = 600 it takes 4, since 6 needs 604; at w = 700 it takes 6.
    for (int wider : { 4, 6 }) {
        if (wider * buttonSize + (wider - 1) * spacing + 48 <= w)
            columns = wider;
    }
    // Ceiling division, so a partly filled last row still counts as a row.
    const int rows = (themeCount + columns - 1) / columns;
    const int gridWidth = columns * buttonSize + (columns - 1) * spacing;
    const int rowSpacing = spacing + 8;
    const int gridHeight = rows * buttonSize + (rows - 1) * rowSpacing;
    const int top = 8 + SettingsHeaderBar::barHeight;
    const int left = (w - gridWidth) / 2;
    // Centres the grid in the space below the header, lifts it 24, and keeps it at least 16 below
    // the header.
    const int y0 = top + std::max(16, (h - top - gridHeight) / 2 - 24);
    for (int index = 0; index < themeCount; ++index) {
        const int x = left + (index % columns) * (buttonSize + spacing);
        const int y = y0 + (index / columns) * (buttonSize + rowSpacing);
        // Each holder starts shadowRoom up and left of its button's spot and is larger by 2 ×
        // shadowRoom each way.
        holders_.at(index)->setGeometry(
            x - shadowRoom, y - shadowRoom, buttonSize + 2 * shadowRoom, buttonSize + 2 * shadowRoom);
    }
}

void ThemeViewController::viewWillAppear(bool animated)
{
    ColoredViewController::viewWillAppear(animated);
    clearCheckMarks();
    const int current = VelkUserDefaults().themeIndex();
    for (RoundShadowButton* button : themeButtons_) {
        // Only the first button whose tag matches the stored theme gets the check mark.
        if (View::tag(button) == current) {
            showCheckMark(button);
            break;
        }
    }
}

void ThemeViewController::clearCheckMarks()
{
    for (RoundShadowButton* button : themeButtons_) {
        // Only a title that equals checkMark is cleared, so titles that are already empty stay as
        // they are.
        if (button->currentTitle() == checkMark)
            button->setTitle(QString());
    }
}

void ThemeViewController::themeButtonTapped(RoundShadowButton* button)
{
    DesktopServices::haptic(Haptic::lightImpact);
    clearCheckMarks();
    // The check mark moves at once, without animation; the cross-fade below changes only the
    // background.
    View::performWithoutAnimation([&] { showCheckMark(button); });
    // Through the store's setter, which tells the observers of the key (the tab bar) at once.
    UserDefaults::standard().set(QStringLiteral("themeIndex"), View::tag(button));
    // Cross-dissolves the view over 0.2 seconds while taps stay allowed; refreshBackground takes
    // the background image of the theme just stored.
    View::transition(view(), 0.2, AnimationOption::transitionCrossDissolve | AnimationOption::allowUserInteraction,
        [this] { refreshBackground(); });
}

void ThemeViewController::showCheckMark(RoundShadowButton* button)
{
    button->setTitle(checkMark);
    button->setTitleColor(QColor(Qt::white));
}

void ThemeViewController::refreshBackground()
{
    // Nothing is drawn when the view has no colour image view.
    if (colorImageView())
        colorImageView()->setImage(themeBackgroundImage());
}

void ThemeViewController::backPressed() { dismiss(true); }

bool ThemeViewController::backAction()
{
    // The back action dismisses just like the header's back button, and returning true reports it
    // as handled.
    backPressed();
    return true;
}
