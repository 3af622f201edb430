// fuzz_random.h - the session fuzzer's random numbers: one seed gives the
// same sessions on every machine and every build (no library distribution,
// whose results differ between standard libraries).
#ifndef TESTS_FUZZ_FUZZ_RANDOM_H
#define TESTS_FUZZ_FUZZ_RANDOM_H

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace fuzz {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t Next()
    {
        // splitmix64: every seed, 0 included, gives a full-period sequence.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Word() { return static_cast<uint32_t>(Next() >> 32); }
    // 0 .. count-1 (count > 0).
    uint32_t Below(uint32_t count) { return static_cast<uint32_t>((Next() >> 32) % count); }
    int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<uint32_t>(high - low + 1))); }
    bool Percent(int percent) { return static_cast<int>(Below(100)) < percent; }

    template <class T>
    T Pick(std::initializer_list<T> choices)
    {
        return choices.begin()[Below(choices.size())];
    }
    template <class T>
    const T &Pick(const std::vector<T> &choices)
    {
        return choices[Below(choices.size())];
    }
    // One of the edge values most of the time, otherwise any 32-bit value.
    uint32_t EdgeOrAny(std::initializer_list<uint32_t> edges) { return Percent(80) ? Pick(edges) : Word(); }

private:
    uint64_t state_;
};

}  // namespace fuzz

#endif  // TESTS_FUZZ_FUZZ_RANDOM_H
