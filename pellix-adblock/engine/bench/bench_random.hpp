// Seeded randomness and string helpers for the benchmark's generated inputs,
// so that every run sees the same lists and the same requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace pellix::adblock::bench {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    bool chance(double p) { return static_cast<double>(next() % 1000000) < p * 1000000.0; }
    template <class C>
    const auto& pick(const C& c) {
        return c[below(std::size(c))];
    }

private:
    std::uint64_t s_;
};

// Concatenation without operator+ chains (which trip a false -Wrestrict in GCC 12).
inline std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) out.append(p);
    return out;
}

// A pronounceable made-up word of `min` to `max` syllables.
inline std::string word(Rng& rng, std::size_t min, std::size_t max) {
    static constexpr std::string_view kSyllables[] = {"ka", "lo", "mi", "ne", "ro",  "ta",  "vi",  "zu", "pe", "sa",
                                                      "do", "ri", "fa", "gu", "bel", "mar", "ton", "ix", "en", "or"};
    std::string w;
    std::size_t n = min + rng.below(max - min + 1);
    for (std::size_t i = 0; i < n; ++i) w += rng.pick(kSyllables);
    return w;
}

inline std::string hex(Rng& rng, std::size_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += kHex[rng.below(16)];
    return s;
}

}  // namespace pellix::adblock::bench
