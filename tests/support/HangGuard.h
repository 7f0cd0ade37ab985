#pragma once

// How long a test lets a child process, another thread or the X server take before it calls them
// hung. It only tells a hang from slowness: a machine with every core busy, under the sanitizers,
// stays far inside it, and it ends well inside CTest's limit for a whole test, so that a hang is
// still named by the test rather than cut off by the runner.
inline constexpr int hangGuardMilliseconds = 120'000;
