#pragma once

#include <QColor>

#include <optional>

// The colour with `by` percent added to each of red, green and blue: capped at 1, never floored, so
// a negative amount can leave a component below 0 (an extended-range colour). Alpha stays. Nothing
// for a colour that has no red, green and blue form.
[[nodiscard]] std::optional<QColor> lighter(const QColor& color, double by);
