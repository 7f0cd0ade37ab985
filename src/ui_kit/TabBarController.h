#pragma once

#include "ui_kit/View.h"
#include "ui_kit/ViewController.h"

#include <QColor>
#include <QImage>

#include <optional>
#include <vector>

class QPainter;

// The bar of tab items at the bottom of a tab bar controller. It draws its background image (if
// any) and, on top of its subviews, the items: icon and title in the tint colour for the selected
// item and the unselected tint for the others. It takes focus with Tab; the arrow keys then choose
// the tab to its left or right.
class TabBar final : public View {
    Q_OBJECT

public:
    static constexpr int height = 56;

    explicit TabBar(QWidget* parent = nullptr);

    void setItems(const std::vector<TabBarItem*>& items);
    [[nodiscard]] int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);

    [[nodiscard]] std::optional<QColor> tintColor() const { return tint_; }
    void setTintColor(const std::optional<QColor>& color);
    [[nodiscard]] std::optional<QColor> unselectedItemTintColor() const { return unselectedTint_; }
    void setUnselectedItemTintColor(const std::optional<QColor>& color);
    // The tint the bar falls back to when none is set.
    [[nodiscard]] static QColor defaultTintColor() { return QColor(0, 122, 255); }

    [[nodiscard]] const QImage& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const QImage& image);

    // Where item `index` is drawn, and in which colour its icon is.
    [[nodiscard]] QRect itemRect(int index) const;
    [[nodiscard]] QColor itemColor(int index) const;
    // The title is small text: it is drawn in the item's colour at full strength, so that it stays
    // readable on the bar's blur also where the unselected tint is faint. The icons keep the faint
    // tint, which tells the selected item apart.
    [[nodiscard]] QColor titleColor(int index) const;
    // The line of the item's title, under its icon.
    [[nodiscard]] QRect titleRect(int index) const;
    // Draws the item's title in `colour` where the bar shows it, into a painter on the bar's area.
    void drawTitle(QPainter& painter, int index, const QColor& colour) const;
    [[nodiscard]] int count() const { return int(itemList_.size()); }
    [[nodiscard]] QString itemTitle(int index) const;
    static constexpr int titlePixelSize = 11;

signals:
    void itemTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Items are drawn above the subviews (the blur lies among them).
    class ItemLayer;
    ItemLayer* items_;
    std::vector<TabBarItem*> itemList_;
    int selected_ = 0;
    std::optional<QColor> tint_;
    std::optional<QColor> unselectedTint_;
    QImage backgroundImage_;
    friend class ItemLayer;
};

// A screen that shows one of several child screens at a time, chosen with a tab bar at the bottom
// that lies over the content.
class TabBarController : public ViewController {
    Q_OBJECT

public:
    explicit TabBarController(QObject* parent = nullptr);

    void setViewControllers(const std::vector<ViewController*>& screens);
    [[nodiscard]] const std::vector<ViewController*>& viewControllers() const { return children(); }
    [[nodiscard]] int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    [[nodiscard]] ViewController* selectedViewController() const;

    [[nodiscard]] TabBar* tabBar();

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    [[nodiscard]] std::vector<ViewController*> childrenForAppearance() const override;

private:
    void applyTabs();
    void showSelected();

    TabBar* tabBar_ = nullptr;
    QWidget* content_ = nullptr;
    int selected_ = 0;
};
