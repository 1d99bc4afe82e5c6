// The flat layout of a built engine: fixed-size records and compact maps in
// a fixed sequence of arrays. The builder fills the arrays as vectors; the
// loader checks them in a byte buffer and reads them in place as spans.
//
// Invariant: after `validate` has accepted a layout, every offset, length,
// id and list reference in it points inside its target array, so queries
// never check bounds again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pellix::adblock::detail {

// Option and pattern bits of a network rule.
namespace bits {
inline constexpr std::uint32_t kTypeMask = 0xfff;  // one bit per RequestType
inline constexpr std::uint32_t kDocumentType = 1u << 0;
inline constexpr std::uint32_t kFirstParty = 1u << 12;
inline constexpr std::uint32_t kThirdParty = 1u << 13;
inline constexpr std::uint32_t kLeftAnchor = 1u << 14;   // "|" at the start
inline constexpr std::uint32_t kRightAnchor = 1u << 15;  // "|" at the end
inline constexpr std::uint32_t kHostAnchor = 1u << 16;   // "||", matched at every label start
inline constexpr std::uint32_t kHostRest = 1u << 17;     // host found by the index; pattern is what follows it
inline constexpr std::uint32_t kMatchCase = 1u << 18;
inline constexpr std::uint32_t kRegex = 1u << 19;
inline constexpr std::uint32_t kPlain = 1u << 20;  // no "*" and no "^"
inline constexpr std::uint32_t kImportant = 1u << 21;
inline constexpr std::uint32_t kException = 1u << 22;
inline constexpr std::uint32_t kDocumentException = 1u << 23;  // "@@...$document": the whole page
inline constexpr std::uint32_t kGenericHide = 1u << 24;
inline constexpr std::uint32_t kElemHide = 1u << 25;
inline constexpr std::uint32_t kKnown = (1u << 26) - 1;
}  // namespace bits

inline constexpr std::uint32_t kNone = 0xffffffffu;
inline constexpr std::uint16_t kNoRegex = 0xffff;

struct NetRule {
    std::uint32_t mask;
    std::uint32_t pattern_off;
    std::uint16_t pattern_len;
    std::uint16_t regex_slot;  // kNoRegex unless kRegex
    std::uint32_t domains;     // offset in the domain pool, or kNone
};
static_assert(sizeof(NetRule) == 16);

// Domain pool entry at `domains`: one word (includes << 32 | excludes), then
// the include keys, then the exclude keys, each run sorted.

struct CosmeticRule {
    std::uint32_t selector_off;
    std::uint32_t selector_len;
    std::uint32_t excluded;  // offset in the domain pool (no includes), or kNone
};
static_assert(sizeof(CosmeticRule) == 12);

// A list of ids (rules): kNone when empty, kSingle | id for one, else an
// offset in the id pool where the count and then the ids stand.
inline constexpr std::uint32_t kSingle = 0x80000000u;

// Arrays of one compact map from 64-bit keys: the top `bits` of a key pick a
// bucket of `dir`; the bucket's entries hold the key's low 32 bits and a
// value (an id list, or nothing for a set). A filter of two bits per key
// turns most absent keys away before the buckets are read.
template <template <class> class A>
struct MapArrays {
    A<std::uint32_t> dir;  // 2^bits + 1 entry offsets
    A<std::uint32_t> lows;
    A<std::uint32_t> values;  // empty for a set
    A<std::uint64_t> filter;  // 2^k words, about 16 bits per key

    template <class F>
    void visit(F&& f) {
        f(dir);
        f(lows);
        f(values);
        f(filter);
    }
};

// One index of network rules: by host (the host and its parents), by token
// (and by `domain=` entry), by two tokens in a row (for rules whose every
// token is shared by many rules), and the rules with none of these.
template <template <class> class A>
struct IndexArrays {
    MapArrays<A> hosts;
    MapArrays<A> tokens;
    MapArrays<A> pairs;
    template <class F>
    void visit(F&& f) {
        hosts.visit(f);
        tokens.visit(f);
        pairs.visit(f);
    }
};

// Scalars kept in the meta array, by position.
enum Meta : std::uint32_t {
    kMetaRegexCount,
    kMetaImportantFallback,
    kMetaBlockFallback,
    kMetaExceptionFallback,
    kMetaPageFallback,
    kMetaCosmeticExceptionFallback,
    kMetaGenericUnkeyed,
    kMetaCount,
};

template <template <class> class A>
struct EngineArrays {
    A<std::uint32_t> meta;
    A<char> strings;
    A<NetRule> rules;
    A<std::uint64_t> domains;
    A<std::uint32_t> ids;  // id lists of network rules
    IndexArrays<A> important, block, exception, page_exception, cosmetic_exception;
    MapArrays<A> plain_hosts;  // "||host^" with no option: a set of host keys
    A<CosmeticRule> cosmetic;
    A<std::uint32_t> cosmetic_ids;            // id lists of cosmetic rules
    MapArrays<A> simple_classes, simple_ids;  // ".name" and "#name" alone: sets of name keys
    MapArrays<A> keyed_classes, keyed_ids;    // other generic selectors led by a class or id
    MapArrays<A> specific_hide, specific_exception, specific_procedural, specific_procedural_exception;

    template <class F>
    void visit(F&& f) {
        f(meta);
        f(strings);
        f(rules);
        f(domains);
        f(ids);
        important.visit(f);
        block.visit(f);
        exception.visit(f);
        page_exception.visit(f);
        cosmetic_exception.visit(f);
        plain_hosts.visit(f);
        f(cosmetic);
        f(cosmetic_ids);
        simple_classes.visit(f);
        simple_ids.visit(f);
        keyed_classes.visit(f);
        keyed_ids.visit(f);
        specific_hide.visit(f);
        specific_exception.visit(f);
        specific_procedural.visit(f);
        specific_procedural_exception.visit(f);
    }
};

template <class T>
using Vec = std::vector<T>;
template <class T>
using View = std::span<const T>;

using BuiltArrays = EngineArrays<Vec>;
using ArrayViews = EngineArrays<View>;

}  // namespace pellix::adblock::detail
