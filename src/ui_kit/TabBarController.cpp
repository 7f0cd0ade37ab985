/*
 * Implements the tab bar and its controller. The bar paints only its background; a child ItemLayer
 * on top draws icons, halos, titles and the focus ring. The bar's setters just store and repaint
 * that layer. The bar never changes its own selection: clicks and arrow keys emit itemTapped,
 * which the controller connects to setSelectedIndex. That runs the appearance calls and
 * showSelected, which pushes the index back into the bar and shows only the selected child's view
 * inside content_. The tab items are rebuilt from the controller's children() by applyTabs.
 */
#include "ui_kit/TabBarController.h"

#include "ui_kit/FocusRing.h"
#include "ui_kit/ImageHelpers.h"

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

class TabBar::ItemLayer final : public QWidget {
public:
    explicit ItemLayer(TabBar* bar)
        : QWidget(bar)
        , bar_(bar)
    {
        // Clicks pass through the layer to the bar beneath, which turns them into taps.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < bar_->count(); ++i) {
            const TabBarItem& item = *bar_->itemList_[std::size_t(i)];
            const QRect area = bar_->itemRect(i);
            const QColor colour = bar_->itemColor(i);
            // The icon sits in a 26-point square centred on the item, 7 points below its top,
            // shrunk by the item's image insets.
            const QRect iconArea = QRect(area.center().x() - 13, area.top() + 7, 26, 26) - item.imageInsets;
            const QImage& icon = iconNamed(item.imageName);
            if (!icon.isNull())
                painter.drawImage(iconArea, tinted(icon, colour));
            // The halo image has a haloReach margin on every side, so it is placed that far up and
            // to the left of the title line.
            painter.drawImage(bar_->titleRect(i).topLeft() - QPoint(haloReach, haloReach), haloFor(i));
            bar_->drawTitle(painter, i, bar_->titleColor(i));
        }
        // The ring marks the selected item, inset 4 by 2 points with a radius of 10.
        if (bar_->hasFocus() && !bar_->itemList_.empty())
            FocusRing::paint(painter, QRectF(bar_->itemRect(bar_->selected_)).adjusted(4, 2, -4, -2), 10);
    }

private:
    // How far the light halo beneath a title reaches beyond its letters.
    static constexpr int haloReach = 2;

    // A soft light halo under the small dark titles: the light blur beneath them lets a dark or
    // saturated picture show through, and the halo keeps a little light right around the letters.
    // Made once per title and scale, as the icons are read once.
    const QImage& haloFor(int index)
    {
        const double scale = devicePixelRatioF();
        const QRect line = bar_->titleRect(index);
        // The key holds the title, the scale and the line width. The text is centred in the line
        // and rendered at the device pixel ratio, so a change in either makes a new image. Earlier
        // entries stay in the hash.
        const QString key = bar_->itemTitle(index) + QLatin1Char('@') + QString::number(scale) + QLatin1Char('/')
            + QString::number(line.width());
        auto found = halos_.find(key);
        if (found != halos_.end())
            return *found;
        const QSize size = line.size() + QSize(2 * haloReach, 2 * haloReach);
        // The image is sized in device pixels: a 100×16 line at scale 2 gives (104×20)×2 = 208×40
        // pixels.
        QImage letters(size * scale, QImage::Format_ARGB32_Premultiplied);
        letters.setDevicePixelRatio(scale);
        letters.fill(Qt::transparent);
        {
            QPainter painter(&letters);
            // This maps the title line's top-left onto (haloReach, haloReach) inside the image.
            painter.translate(haloReach - line.left(), haloReach - line.top());
            bar_->drawTitle(painter, index, Qt::white);
        }
        QImage halo(letters.size(), QImage::Format_ARGB32_Premultiplied);
        halo.setDevicePixelRatio(scale);
        halo.fill(Qt::transparent);
        {
            QPainter painter(&halo);
            // Each copy lightens a little; where many overlap, right at the letters, it is lightest.
            paintLetterCopies(
                painter, letters, Qt::white, haloReach, [](int distance) { return distance <= 1 ? 0.3 : 0.18; });
        }
        return *halos_.insert(key, halo);
    }

    // The bar repaints with whatever moves beneath it, so each icon is read from the bundle only once.
    const QImage& iconNamed(const QString& name)
    {
        auto found = icons_.find(name);
        if (found == icons_.end())
            found = icons_.insert(name, imageNamed(name));
        return *found;
    }

    TabBar* bar_;
    QHash<QString, QImage> icons_;
    QHash<QString, QImage> halos_;
};

TabBar::TabBar(QWidget* parent)
    : View(parent)
    , items_(new ItemLayer(this))
{
    // The layer is a child of the bar, so once shown it appears whenever the bar does.
    items_->show();
    setFocusPolicy(Qt::TabFocus);
}

void TabBar::setItems(const std::vector<TabBarItem*>& items)
{
    // Only pointers are kept, so the items must outlive their use here; the controller passes its
    // children's own tabBarItem objects.
    itemList_ = items;
    items_->update();
}

void TabBar::setSelectedIndex(int index)
{
    selected_ = index;
    items_->update();
}

void TabBar::setTintColor(const std::optional<QColor>& color)
{
    tint_ = color;
    items_->update();
}

void TabBar::setUnselectedItemTintColor(const std::optional<QColor>& color)
{
    unselectedTint_ = color;
    items_->update();
}

void TabBar::setBackgroundImage(const QImage& image)
{
    backgroundImage_ = image;
    update();
}

QColor TabBar::itemColor(int index) const
{
    // An index outside the items matches no item, and then every item takes the unselected colour.
    if (index == selected_)
        return tint_.value_or(defaultTintColor());
    return unselectedTint_.value_or(QColor(153, 153, 153));
}

QColor TabBar::titleColor(int index) const
{
    QColor colour = itemColor(index);
    // Only the alpha is forced to full; the hue of the tint stays.
    colour.setAlpha(255);
    return colour;
}

QRect TabBar::titleRect(int index) const
{
    const QRect area = itemRect(index);
    // The title line starts 35 points below the item's top, under the icon that ends at 33.
    return QRect(area.left(), area.top() + 35, area.width(), 16);
}

void TabBar::drawTitle(QPainter& painter, int index, const QColor& colour) const
{
    QFont font = this->font();
    font.setPixelSize(TabBar::titlePixelSize);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(titleRect(index), Qt::AlignHCenter | Qt::AlignTop, itemList_[std::size_t(index)]->title);
}

QString TabBar::itemTitle(int index) const
{
    // Out-of-range indexes give an empty title here. drawTitle indexes the list directly, so its
    // callers must pass a valid index.
    return index >= 0 && index < count() ? itemList_[std::size_t(index)]->title : QString();
}

QRect TabBar::itemRect(int index) const
{
    // Width is shared by integer division: 375 points with 4 items gives 93 each and leaves 3
    // points unused at the right. max(1, …) avoids dividing by zero when there are no items.
    const int w = width() / std::max(1, count());
    return QRect(index * w, 0, w, height);
}

void TabBar::paintEvent(QPaintEvent*)
{
    // Keep the items above every subview, also ones inserted after them.
    items_->setGeometry(rect());
    // The layer is raised at every paint, so subviews added later cannot end up above the items.
    items_->raise();
    QPainter painter(this);
    if (!backgroundImage_.isNull())
        painter.drawImage(rect(), backgroundImage_);
    else
        painter.fillRect(rect(), QColor(247, 247, 247));
}

void TabBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the release is tested, so a press that started elsewhere and ends on an item still taps
    // it.
    for (int i = 0; i < int(itemList_.size()); ++i) {
        if (itemRect(i).contains(event->position().toPoint())) {
            emit itemTapped(i);
            return;
        }
    }
}

void TabBar::keyPressEvent(QKeyEvent* event)
{
    const int count = int(itemList_.size());
    switch (event->key()) {
    case Qt::Key_Left:
        // Arrows only emit; the index changes when the controller calls setSelectedIndex back, so
        // nothing happens if the signal is not connected.
        if (selected_ > 0)
            emit itemTapped(selected_ - 1);
        return;
    case Qt::Key_Right:
        if (selected_ + 1 < count)
            emit itemTapped(selected_ + 1);
        return;
    default:
        View::keyPressEvent(event);
    }
}

void TabBar::focusInEvent(QFocusEvent* event)
{
    View::focusInEvent(event);
    // The layer draws the focus ring, so it repaints when focus comes or goes.
    items_->update();
}

void TabBar::focusOutEvent(QFocusEvent* event)
{
    View::focusOutEvent(event);
    items_->update();
}

TabBarController::TabBarController(QObject* parent)
    : ViewController(parent)
{
}

void TabBarController::loadView()
{
    auto* root = new View;
    content_ = new View(root);
    tabBar_ = new TabBar(root);
    View::addSubview(root, content_);
    // The bar is added after the content, so it lies above it at the bottom.
    View::addSubview(root, tabBar_);
    connect(tabBar_, &TabBar::itemTapped, this, &TabBarController::setSelectedIndex);
    setView(root);
    // applyTabs needs tabBar_, so it runs after the bar is made.
    applyTabs();
}

void TabBarController::applyTabs()
{
    std::vector<TabBarItem*> items;
    for (ViewController* screen : children())
        items.push_back(&screen->tabBarItem());
    tabBar_->setItems(items);
    showSelected();
}

TabBar* TabBarController::tabBar()
{
    // Asking for the view first runs loadView if it has not run yet, so the bar returned exists.
    view();
    return tabBar_;
}

void TabBarController::viewDidLayoutSubviews()
{
    QWidget* root = view();
    // Content fills the whole root, so the screens run under the bar, which lies over them.
    content_->setGeometry(root->rect());
    tabBar_->setGeometry(0, root->height() - TabBar::height, root->width(), TabBar::height);
    for (ViewController* screen : children()) {
        if (auto* v = screen->viewIfLoaded())
            v->setGeometry(content_->rect());
    }
}

void TabBarController::setViewControllers(const std::vector<ViewController*>& screens)
{
    // The loop walks a copy, because removeFromParent changes children(). Old views are hidden at
    // once and the screens are deleted later.
    for (ViewController* old : std::vector<ViewController*>(children())) {
        old->removeFromParent();
        if (auto* v = old->viewIfLoaded())
            v->hide();
        old->deleteLater();
    }
    for (ViewController* screen : screens)
        addChild(screen);
    // The selection goes back to the first screen without any appearance calls.
    selected_ = 0;
    if (isViewLoaded())
        applyTabs();
}

ViewController* TabBarController::selectedViewController() const
{
    const auto& list = children();
    return selected_ >= 0 && selected_ < int(list.size()) ? list[std::size_t(selected_)] : nullptr;
}

void TabBarController::setSelectedIndex(int index)
{
    // The current index and out-of-range indexes are ignored.
    if (index == selected_ || index < 0 || index >= int(children().size()))
        return;
    ViewController* old = selectedViewController();
    // Visibility is read before the index changes, so the calls go to the right pair of screens.
    const bool visible = isVisible();
    selected_ = index;
    ViewController* now = selectedViewController();
    // Before the view is loaded only the index is stored; loadView's applyTabs shows it later.
    if (!isViewLoaded())
        return;
    if (visible) {
        // Both begins come before the views swap and both ends after it, so each screen sees a
        // whole transition.
        old->beginAppearanceTransition(false, false);
        now->beginAppearanceTransition(true, false);
    }
    showSelected();
    if (visible) {
        old->endAppearanceTransition();
        now->endAppearanceTransition();
    }
}

void TabBarController::showSelected()
{
    tabBar_->setSelectedIndex(selected_);
    for (int i = 0; i < int(children().size()); ++i) {
        ViewController* screen = children()[std::size_t(i)];
        if (i != selected_) {
            if (auto* v = screen->viewIfLoaded())
                v->hide();
            continue;
        }
        QWidget* v = screen->view();
        // The selected view is loaded if needed and moved into content. The other views are only
        // hidden, not removed.
        View::addSubview(content_, v);
        v->setGeometry(content_->rect());
        v->show();
    }
}

std::vector<ViewController*> TabBarController::childrenForAppearance() const
{
    // Appearance calls reach only the shown child, or none when the index matches no child.
    if (auto* selected = selectedViewController())
        return { selected };
    return {};
}
