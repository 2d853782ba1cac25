#pragma once
// The random index used for question order, subsets, list shuffling and variant drawing.

#include <cstdint>
#include <random>

namespace kv::core {

class Random {
public:
    Random();                            // seeded from the system's entropy source
    explicit Random(std::uint64_t seed); // repeatable, for tests
    void seed(std::uint64_t seed);

    // A real number drawn uniformly from [1, m) and rounded half up: 1..m, the ends half as often.
    // 1 when m <= 1.
    int index(int m);

private:
    std::mt19937_64 engine_;
};

// The index drawn from the process's generator (GlobalState::rng).
int randomIndex(int m);

} // namespace kv::core
