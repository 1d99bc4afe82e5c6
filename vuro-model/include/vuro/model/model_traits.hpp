// What a record type tells its store, through a specialisation of
// `ModelTraits<M>`: the table it is kept in, its fields as an ordered list of
// `FieldDescriptor` (one per column, in column order) and the matching list of
// member pointers. Everything generic over records (row values, key, named
// field writes) walks these two lists in step; the persistence layer derives
// its table declarations from the same descriptors.
//
// A record's key is its `id` (an unsigned 64-bit row id, below 2^63) as a
// plain integer `RecordKey`.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/model/change_record.hpp"
#include "vuro/model/record_key.hpp"
#include "vuro/model/sql_value.hpp"

namespace vuro {

// Value types of a field, numbered as the persistence layer numbers column types.
inline constexpr std::uint8_t kFieldValueInteger = 0;
inline constexpr std::uint8_t kFieldValueText = 2;

struct FieldDescriptor {
    std::string_view name;    // static text
    std::string_view column;  // static text; equal to the name for the library's records
    std::uint8_t value_type = kFieldValueInteger;
    // Column attributes, carried for the persistence layer; the store never reads them.
    std::uint8_t not_null = 0;
    std::uint8_t unique = 0;
    std::uint8_t indexed = 0;

    friend bool operator==(const FieldDescriptor&, const FieldDescriptor&) = default;
};

template <class M>
struct ModelTraits;  // specialised by every record type

template <class M>
concept ModelRecord = std::copyable<M> && requires(const M& record) {
    { ModelTraits<M>::table } -> std::convertible_to<std::string_view>;
    ModelTraits<M>::fields;
    ModelTraits<M>::members;
    { record.id } -> std::convertible_to<std::uint64_t>;
};

template <class M>
RecordKey model_record_key(const M& record) {
    // store_key_intern of an integer is the integer itself.
    return static_cast<RecordKey>(record.id);
}

// Calls f(descriptor, member pointer) for every field, in column order.
template <class M, class F>
constexpr void model_for_each_field(F&& f) {
    constexpr auto& fields = ModelTraits<M>::fields;
    constexpr auto& members = ModelTraits<M>::members;
    static_assert(fields.size() == std::tuple_size_v<std::remove_cvref_t<decltype(members)>>,
                  "one member per field descriptor");
    [&]<std::size_t... I>(std::index_sequence<I...>) { (f(fields[I], std::get<I>(members)), ...); }
    (std::make_index_sequence<fields.size()>{});
}

template <class T>
inline constexpr std::uint8_t field_value_type_of = std::same_as<T, std::string> ? kFieldValueText : kFieldValueInteger;

template <class M, class T>
using member_value_t = std::remove_cvref_t<decltype(std::declval<M&>().*std::declval<T>())>;

// Whether every descriptor's value type matches its member's type.
template <class M>
constexpr bool model_fields_match_members() {
    bool ok = true;
    model_for_each_field<M>([&](const FieldDescriptor& d, auto member) {
        ok = ok && d.value_type == field_value_type_of<member_value_t<M, decltype(member)>>;
    });
    return ok;
}

// The record's column values, in column order: integers as Int, texts as Text.
template <class M>
std::vector<SqlValue> model_row_values(const M& record) {
    std::vector<SqlValue> row;
    row.reserve(ModelTraits<M>::fields.size());
    model_for_each_field<M>([&](const FieldDescriptor&, auto member) {
        const auto& value = record.*member;
        if constexpr (std::same_as<std::remove_cvref_t<decltype(value)>, std::string>) {
            row.push_back(SqlValue::text(value));
        } else {
            row.push_back(SqlValue::integer(static_cast<std::int64_t>(value)));
        }
    });
    return row;
}

// The static name of the field called `name`, when there is one.
template <class M>
std::optional<std::string_view> model_field_name(std::string_view name) {
    for (const FieldDescriptor& d : ModelTraits<M>::fields) {
        if (d.name == name) return d.name;
    }
    return std::nullopt;
}

// Writes `value` into the field called `name` when the record type has that
// field and the value holds exactly the field's type; answers the field's
// static name when written, none otherwise.
template <class M>
std::optional<std::string_view> model_write_field(M& record, std::string_view name, const SharedValue& value) {
    std::optional<std::string_view> written;
    bool matched = false;
    model_for_each_field<M>([&](const FieldDescriptor& d, auto member) {
        if (matched || d.name != name) return;
        matched = true;
        using T = member_value_t<M, decltype(member)>;
        if (const T* v = value.get<T>()) {
            record.*member = *v;
            written = d.name;
        }
    });
    return written;
}

}  // namespace vuro
