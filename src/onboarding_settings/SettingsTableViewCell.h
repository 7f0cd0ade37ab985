#pragma once

#include "ui_kit/TableView.h"

class QHBoxLayout;
class QLabel;

// A row of the settings table: its title at the left, under it an optional line of detail, and at
// the right the row's value or control. A pressed row darkens slightly.
class SettingsTableViewCell : public TableViewCell {
    Q_OBJECT

public:
    explicit SettingsTableViewCell(const QString& title, QWidget* parent = nullptr);

    [[nodiscard]] QLabel* titleLabel() const { return titleLabel_; }
    [[nodiscard]] QLabel* detailLabel() const { return detailLabel_; }
    void setDetail(const QString& detail);
    // Places the widget at the right end of the row, after those added before it.
    void addAccessory(QWidget* widget);
    // The arrow of a row that leads to another screen.
    void addDisclosureIndicator();

    // What the layout does when it creates the cell.
    void awakeFromNib();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* titleLabel_;
    QLabel* detailLabel_;
    QHBoxLayout* accessories_;
};
