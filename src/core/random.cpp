/*
 * Random wraps a 64-bit Mersenne Twister. randomIndex draws from the one generator in the global
 * state, so every caller shares one sequence.
 */
#include "core/random.h"

#include "core/state.h"

#include <cmath>

namespace kv::core {

Random::Random() : engine_(std::random_device{}()) {}

Random::Random(std::uint64_t seed) : engine_(seed) {}

void Random::seed(std::uint64_t seed) {
    engine_.seed(seed);
}

int Random::index(int m) {
    if (m <= 1) {
        return 1;
    }
    std::uniform_real_distribution<double> dist(1.0, static_cast<double>(m));
    // For m = 3, draws in [1, 1.5) give 1, in [1.5, 2.5) give 2, and in [2.5, 3) give 3.
    const int k = static_cast<int>(std::floor(dist(engine_) + 0.5));
    return k < 1 ? 1 : (k > m ? m : k);
}

int randomIndex(int m) {
    return state().rng.index(m);
}

} // namespace kv::core
