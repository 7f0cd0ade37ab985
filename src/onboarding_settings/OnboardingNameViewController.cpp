/*
 * Builds the name page, registered as "onboarding2": a title, a name field, a note on the e-mail
 * address and an e-mail field, stacked in the upper part of the content column. Every edit goes
 * straight to the name delegate, and whether the name field is empty decides the next button
 * through the data-entry delegate. Return moves or drops the keyboard, and an event filter on the
 * page's root view turns presses there into viewTapped.
 */
#include "onboarding_settings/OnboardingNameViewController.h"

#include "onboarding_settings/OnboardingDataEntryDelegate.h"
#include "onboarding_settings/OnboardingNameDelegate.h"
#include "onboarding_settings/OnboardingPageLayout.h"
#include "platform/Localization.h"
#include "ui_kit/Storyboard.h"
#include "ui_kit/View.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

const StoryboardRegistration registration([](Storyboard& main) {
    main.registerViewController(QStringLiteral("onboarding2"), [] { return new OnboardingNameViewController; });
});

constexpr int fieldHeight = 50;

// Both fields share this look: centred text in a rounded, half see-through white box that
// brightens while it has focus.
QLineEdit* makeField(const QString& placeholder, const QString& objectName)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setFont(OnboardingPageLayout::font(false, 20));
    field->setAlignment(Qt::AlignCenter);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { color: white; background: rgba(255, 255, 255, 36); border: 1.5px solid rgba(255, 255, 255, "
        "130); border-radius: 12px; padding: 0 12px; selection-background-color: rgba(255, 255, 255, 90); }"
        "QLineEdit:focus { border-color: white; background: rgba(255, 255, 255, 56); }"));
    // The placeholder takes its colour from the palette rather than the style sheet: a dimmer
    // white than typed text.
    QPalette colors = field->palette();
    colors.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 150));
    field->setPalette(colors);
    return field;
}

}

OnboardingNameViewController::OnboardingNameViewController(QObject* parent)
    : ViewController(parent)
{
}

void OnboardingNameViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget* root = view();
    titleLabel_ = OnboardingPageLayout::makeLabel(
        QT_TRANSLATE_NOOP("velk", "What should we call you?"), true, 30, QStringLiteral("titleLabel"));
    View::addSubview(root, titleLabel_);
    nameField_ = makeField(localized("Your name"), QStringLiteral("nameField"));
    nameField_->setMaxLength(maximumNameLength);
    View::addSubview(root, nameField_);
    emailLabel_ = OnboardingPageLayout::makeLabel(
        QT_TRANSLATE_NOOP("velk", "Your e-mail address, if you like. We only use it to answer you."), false, 17,
        QStringLiteral("emailLabel"));
    View::addSubview(root, emailLabel_);
    emailField_ = makeField(localized("E-mail address"), QStringLiteral("emailField"));
    emailField_->setMaxLength(254);
    // On touch keyboards these hints ask for an e-mail layout with no automatic capital letter.
    emailField_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    View::addSubview(root, emailField_);
    QWidget::setTabOrder(nameField_, emailField_);

    connect(nameField_, &QLineEdit::textEdited, this, &OnboardingNameViewController::nameFieldEdited);
    connect(emailField_, &QLineEdit::textEdited, this, &OnboardingNameViewController::emailFieldEdited);
    connect(nameField_, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(nameField_); });
    connect(emailField_, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(emailField_); });
    // Presses that reach the root view arrive in eventFilter; presses that a field takes for
    // itself do not.
    root->installEventFilter(this);
}

void OnboardingNameViewController::viewDidLayoutSubviews()
{
    if (!titleLabel_)
        return;
    const QRect column = OnboardingPageLayout::contentColumn(view()->size());
    const int titleHeight = OnboardingPageLayout::heightFor(titleLabel_, column.width());
    const int emailLabelHeight = OnboardingPageLayout::heightFor(emailLabel_, column.width());
    // The stack is the title, a gap of 24, the name field of 50, 36, the note, 12 and the e-mail
    // field of 50. A title 80 high and a note 50 high make 302, which in a column 780 high starts
    // at (780 - 302) / 3 = 159, never above 24.
    const int total = titleHeight + 24 + fieldHeight + 36 + emailLabelHeight + 12 + fieldHeight;
    // In the upper part of the page, where the fields stay clear of the buttons.
    int y = column.top() + std::max(24, (column.height() - total) / 3);
    titleLabel_->setGeometry(column.left(), y, column.width(), titleHeight);
    y += titleHeight + 24;
    nameField_->setGeometry(column.left(), y, column.width(), fieldHeight);
    y += fieldHeight + 36;
    emailLabel_->setGeometry(column.left(), y, column.width(), emailLabelHeight);
    y += emailLabelHeight + 12;
    emailField_->setGeometry(column.left(), y, column.width(), fieldHeight);
}

void OnboardingNameViewController::nameFieldEdited()
{
    // textEdited fires only for the user's own edits, so the delegate hears each keystroke,
    // including the one that empties the field; a name of spaces counts as given.
    if (nameDelegate)
        nameDelegate->nameEntered(nameField_->text());
    if (!delegate)
        return;
    if (nameField_->text().isEmpty())
        delegate->hideNextButton();
    else
        delegate->showNextButton();
}

void OnboardingNameViewController::emailFieldEdited()
{
    // The address is passed on as typed, empty or not, with no check of its form.
    if (nameDelegate)
        nameDelegate->emailEntered(emailField_->text());
}

void OnboardingNameViewController::viewTapped()
{
    nameField_->clearFocus();
    emailField_->clearFocus();
}

bool OnboardingNameViewController::textFieldShouldReturn(QLineEdit* textField)
{
    // Return reaches a field only while it has the keyboard.
    if (!nameField_->text().isEmpty() && textField == nameField_) {
        emailField_->setFocus(Qt::OtherFocusReason);
    } else if (!emailField_->text().isEmpty() && textField == emailField_) {
        emailField_->clearFocus();
        if (delegate)
            delegate->goToNextPage();
    }
    return true;
}

bool OnboardingNameViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The event goes on to the base class either way, so the press is not swallowed here.
    if (watched == viewIfLoaded() && event->type() == QEvent::MouseButtonPress)
        viewTapped();
    return ViewController::eventFilter(watched, event);
}
