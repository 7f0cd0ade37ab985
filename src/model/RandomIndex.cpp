#include "model/RandomIndex.h"

#include <QRandomGenerator>

std::uint64_t randomIndex(std::uint64_t below)
{
    Q_ASSERT(below >= 1);
    auto* generator = QRandomGenerator::system();
    // The high word of a 64 x 64 bit product is uniform once the low words that would favour
    // some results (fewer than `below` of them, at the bottom) are rejected.
    unsigned __int128 product = static_cast<unsigned __int128>(generator->generate64()) * below;
    auto low = static_cast<std::uint64_t>(product);
    if (low < below) {
        const std::uint64_t threshold = (0 - below) % below;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(generator->generate64()) * below;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}
