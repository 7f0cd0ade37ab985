#pragma once

class QWheelEvent;

// How far one notch of the wheel scrolls the kit's views, in points.
inline constexpr double wheelNotch = 60;

// How far a turn of the wheel moves the content of a view that scrolls only sideways, in points
// (positive towards the content's end): a turn that runs mostly sideways (a tilted wheel, a
// touchpad's swipe) and a vertical one made with Shift held. A plain vertical turn moves it not at
// all: it belongs to the vertically scrolling view around it, so the page goes on scrolling wherever
// the pointer crosses a strip.
[[nodiscard]] double sidewaysWheelScroll(const QWheelEvent& event);
