#pragma once

#include <cstdint>

// A uniformly distributed integer in 0 ..< n from the system's random number generator.
// Unbiased (multiply and reject), never a modulo. n must be at least 1.
[[nodiscard]] std::uint64_t randomIndex(std::uint64_t below);
