// The engine's byte format: a header (signature, version, payload size and
// checksum) and then every array of the layout in a fixed order, each as its
// element size, its count and its elements, padded to 8 bytes.
//
// Loading checks the header and the checksum, copies the payload once into
// an 8-byte aligned buffer, reads the arrays in place and validates every
// reference in them (see layout.hpp); anything amiss is a load failure.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "layout.hpp"

namespace pellix::adblock::detail {

inline constexpr std::uint32_t kFormatVersion = 4;

std::vector<std::uint8_t> write_engine(BuiltArrays& arrays);

struct LoadedEngine {
    std::unique_ptr<std::byte[]> buffer;
    std::size_t size = 0;  // of the payload in `buffer`
    std::uint64_t checksum = 0;
    std::uint32_t array_count = 0;
    ArrayViews views;
};

std::optional<LoadedEngine> load_engine(std::span<const std::uint8_t> bytes);

// The bytes `load_engine` read `loaded` from.
std::vector<std::uint8_t> serialize_loaded(const LoadedEngine& loaded);

// Rewrites the header of `bytes` (signature, version, sizes, checksum) for
// the payload behind it, so that only the payload's structure decides
// whether it loads; for fuzzing the structural checks.
void reseal(std::vector<std::uint8_t>& bytes);

// Whether every reference in the arrays stays inside its target.
bool validate(const ArrayViews& views);

}  // namespace pellix::adblock::detail
