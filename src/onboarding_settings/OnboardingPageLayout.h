#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// What the onboarding pages share of their look: a column of content in the middle of the page,
// the room kept free at the bottom for the onboarding's buttons, and the label styles.
namespace OnboardingPageLayout {

// The bottom of every page where the next and no-thanks buttons lie.
inline constexpr int buttonRoom = 120;
inline constexpr int maximumContentWidth = 440;

// The column of a page of that size: centred, with side margins, above the buttons.
[[nodiscard]] QRect contentColumn(const QSize& page);

[[nodiscard]] QFont font(bool bold, int pixels);
// A white label with the English text that the onboarding localizes when it lays out its pages.
[[nodiscard]] QLabel* makeLabel(const char* english, bool bold, int pixels, const QString& objectName);
// Gives a label of any kind the pages' look: white, centred, wrapped, plain text.
void style(QLabel* label, bool bold, int pixels);
// The label's height at that width (its wrapped text).
[[nodiscard]] int heightFor(QLabel* label, int width);

}
