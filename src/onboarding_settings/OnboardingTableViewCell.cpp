#include "onboarding_settings/OnboardingTableViewCell.h"

#include "controls/AccidentalLabel.h"
#include "controls/TextShadow.h"
#include "onboarding_settings/OnboardingPageLayout.h"
#include "ui_kit/ImageHelpers.h"
#include "ui_kit/ImageView.h"
#include "ui_kit/StretchableImage.h"

#include <QPainter>

namespace {

// The card pictures are sliced: their rounded corners keep their shape at any row width.
class CardImageView final : public ImageView {
public:
    using ImageView::ImageView;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        drawStretchableImage(painter, rect(), image());
    }
};

}

OnboardingTableViewCell::OnboardingTableViewCell(QWidget* parent)
    : TableViewCell(parent)
    , backgroundImageView_(new CardImageView(contentView()))
    , label_(new AccidentalLabel(contentView()))
{
    backgroundImageView_->setObjectName(QStringLiteral("backgroundImageView"));
    label_->setObjectName(QStringLiteral("label"));
    label_->setFont(OnboardingPageLayout::font(true, 18));
    label_->setAlignment(Qt::AlignCenter);
    // The white text of a row not chosen lies on a see-through card over the themed picture.
    addTextShadow(label_);
    backgroundImageView_->show();
    label_->show();
    awakeFromNib();
}

void OnboardingTableViewCell::awakeFromNib()
{
    // No highlight of the table's own: the card shows the choice.
    setSelectedBackgroundView(new View);
    showSelection(isSelected());
}

void OnboardingTableViewCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    View::transition(contentView(), animated ? transitionDuration : 0, AnimationOption::transitionCrossDissolve,
        [this, selected] { showSelection(selected); });
}

void OnboardingTableViewCell::showSelection(bool selected)
{
    backgroundImageView_->setImage(sharedImageNamed(
        selected ? QStringLiteral("onboarding_cell_selected") : QStringLiteral("onboarding_cell_unselected")));
    label_->setTextColor(selected ? selectedTextColor : QColor(Qt::white));
}

void OnboardingTableViewCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    backgroundImageView_->setGeometry(contentView()->rect());
    label_->setGeometry(contentView()->rect().adjusted(16, 0, -16, 0));
}
