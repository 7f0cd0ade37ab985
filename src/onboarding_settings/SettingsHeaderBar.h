#pragma once

#include "ui_kit/View.h"

#include <QPointer>

class QAbstractButton;
class QLabel;

// The top bar of the settings screens: a title in the middle and a button at either side.
class SettingsHeaderBar final : public View {
    Q_OBJECT

public:
    static constexpr int barHeight = 64;

    explicit SettingsHeaderBar(const QString& title, QWidget* parent = nullptr);

    [[nodiscard]] QLabel* titleLabel() const { return titleLabel_; }
    // The bar takes the buttons over.
    void setLeftButton(QAbstractButton* button);
    void setRightButton(QAbstractButton* button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSubviews();

    QLabel* titleLabel_;
    QPointer<QAbstractButton> left_;
    QPointer<QAbstractButton> right_;
};
