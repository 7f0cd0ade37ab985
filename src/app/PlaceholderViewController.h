#pragma once

#include "controls/ColoredViewController.h"

// The themed, empty content of a tab whose screen is not part of the program yet; it shows only the
// tab's title.
class PlaceholderViewController final : public ColoredViewController {
    Q_OBJECT

public:
    PlaceholderViewController(const QString& title, const QString& imageName);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    class QLabel* titleLabel_ = nullptr;
};
