// Keys of the reactive runtime: a node (signal, trigger or effect) and an
// owner (a reactive scope). Both are tagged {version, index} keys over a
// versioned slot arena; a version is odd while its slot holds the entry the
// key was made for, so a key kept past its entry's removal never names a later
// entry.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "vuro/base/slot_map.hpp"
#include "vuro/base/tagged_key.hpp"

namespace vuro {

struct ReactiveKeyTag;
struct OwnerKeyTag;

// A default-made owner key is the null key: no owner, the parent of the root
// owner and of detached owners. A default-made node key is version 0.
template <>
inline constexpr bool kTaggedKeyDefaultsToNull<OwnerKeyTag> = true;

using ReactiveKey = TaggedKey<ReactiveKeyTag>;
using OwnerKey = TaggedKey<OwnerKeyTag>;

// The observer-stack entry that switches dependency recording off: version 0,
// which no live node has, so only its version word is meaningful. A function
// rather than a constant, so that storing it is an immediate zero and not a
// load.
constexpr ReactiveKey untracked_observer() { return {0, 0}; }

// The runtime's inline paths bit-cast a node key to and from one word, version
// in the low half and index in the high half.
static_assert(sizeof(ReactiveKey) == 8 && std::is_trivially_copyable_v<ReactiveKey>);
static_assert(std::bit_cast<std::uint64_t>(ReactiveKey{3, 7}) == ((std::uint64_t{7} << 32) | 3));

}  // namespace vuro
