/*
 * Holds a layout number parented to its view and hands every change to the shared Animator as a
 * binding. The binding's present callback stores the shown value and lays the view out again.
 */
#include "ui_kit/LayoutConstraint.h"

#include "ui_kit/Animator.h"
#include "ui_kit/View.h"

LayoutConstraint::LayoutConstraint(QWidget* view, double constant)
    : QObject(view)
    , view_(view)
    , constant_(constant)
    , shown_(constant)
{
}

// The animator drops any binding of this constraint before the constraint is destroyed.
LayoutConstraint::~LayoutConstraint() { Animator::shared().forget(this); }

void LayoutConstraint::setConstant(double constant)
{
    const Animator::Values before { constant_ };
    constant_ = constant;
    Animator::Binding binding;
    binding.owner = this;
    binding.property = 1;
    binding.view = view_;
    binding.model = [this] { return Animator::Values { constant_ }; };
    binding.setModel = [this](const Animator::Values& v) { constant_ = v[0]; };
    binding.present = [this](const Animator::Values& v) {
        shown_ = v[0];
        if (view_)
            View::layoutIfNeeded(view_);
    };
    Animator::shared().propertyChanged(binding, before);
}
