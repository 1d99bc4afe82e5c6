// One described change of a record store, as change listeners, the capture
// list and the undo history receive it. The path names where: the store id,
// then the record key (or `store_all_records_key` for the whole collection),
// then, for a field change only, the field's id. The values travel as shared,
// immutable, type-tagged boxes taken at the moment of the change.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/hash.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/model/record_key.hpp"

namespace vuro {

enum class ChangeKind : std::uint8_t { Update = 0, Insert = 1, Remove = 2, Move = 3 };

// An immutable value of any type with an atomic count; readers test the type
// before use. The types a change carries: a position (std::uint64_t), a signed
// field value (std::int64_t), a text (std::string) and a copy of a record.
class SharedValue {
public:
    SharedValue() = default;

    template <class T>
    static SharedValue of(T value) {
        SharedValue v;
        v.box_ = std::make_shared<const AnyBox>(std::move(value));
        return v;
    }

    explicit operator bool() const { return box_ != nullptr; }
    template <class T>
    bool holds() const {
        return box_ && box_->holds<T>();
    }
    // The value when it has type T, else null.
    template <class T>
    const T* get() const {
        return box_ ? box_->get<T>() : nullptr;
    }
    // Whether both share one box (copies of one captured value).
    bool same_as(const SharedValue& other) const { return box_ == other.box_; }

private:
    std::shared_ptr<const AnyBox> box_;
};

// The record key that stands for a store's whole collection; never a record.
inline constexpr RecordKey store_all_records_key = ~RecordKey{0};

// A field's id: FNV-1a over the name's bytes with the field multiplier
// (0x1000000001b3), so "visits" is 0x41b28a3c592e98bd.
constexpr std::uint64_t store_field_id(std::string_view name) {
    return fnv1a64(name, kFnv64OffsetBasis, kFnv64FieldMultiplier);
}

struct ChangeRecord {
    std::vector<std::uint64_t> path;
    // Static text: "create", "delete", "external", "undo", "move" or a field's name.
    std::string_view label;
    ChangeKind kind = ChangeKind::Update;
    // Update (field write): previous value, value written. Insert: position
    // after, copy of the record. Remove: copy of the record, position before.
    // Move: position before, position after. Absent unless tracking was on.
    SharedValue value_a;
    SharedValue value_b;
    // Static text in force on the emitting thread ("database", "worker-read").
    std::optional<std::string_view> origin;
};

}  // namespace vuro
