/*
 * Holds the construction, lookup, editing and sorting of JSON values. Objects are member lists
 * that may repeat a key; lookups run from the back so that the last one counts, and json_sorted
 * collapses repeats the same way by going through a JsonMap.
 */
#include "vuro/base/json_value.hpp"

#include <algorithm>
#include <cmath>

namespace vuro {

JsonValue::JsonValue(double number) {
    // NaN and the infinities have no JSON form; data_ then keeps its default state, which is null.
    if (std::isfinite(number)) data_ = number;
}

JsonValue::JsonValue(const JsonMap& map) : data_(JsonObject{}) {
    auto& members = as_object();
    members.reserve(map.size());
    for (const auto& [key, value] : map) members.push_back(JsonMember{key, value, {}});
}

// Non-negative numbers go in as unsigned, so 5 has one representation whichever way it arrived,
// and signed_int implies a negative number to the readers.
void JsonValue::set_signed(std::int64_t number) {
    if (number >= 0) {
        data_ = static_cast<std::uint64_t>(number);
    } else {
        data_ = number;
    }
}

// Call this on numbers only. Integers beyond 2^53 may round: 9007199254740993 becomes
// 9007199254740992.
double JsonValue::as_f64() const {
    switch (kind()) {
        case JsonKind::unsigned_int: return static_cast<double>(as_unsigned());
        case JsonKind::signed_int: return static_cast<double>(as_signed());
        default: return as_float();
    }
}

const JsonValue* JsonValue::find(std::string_view key) const {
    const auto& members = as_object();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->key == key) return &it->value;
    }
    return nullptr;
}

// Overwrites the last member with this key in place, keeping its position, or appends a new one.
// The returned reference holds only until the object next grows.
JsonValue& JsonValue::set(std::string key, JsonValue value) {
    auto& members = as_object();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->key == key) {
            it->value = std::move(value);
            return it->value;
        }
    }
    members.push_back(JsonMember{std::move(key), std::move(value), {}});
    return members.back().value;
}

JsonValue& JsonValue::push_back(JsonValue value) {
    auto& items = as_array();
    items.push_back(std::move(value));
    return items.back();
}

bool operator==(const JsonValue& a, const JsonValue& b) { return a.data_ == b.data_; }

// Builds a fresh tree, recursing so that nested objects are sorted too; arrays keep their element
// order.
JsonValue json_sorted(const JsonValue& value) {
    switch (value.kind()) {
        case JsonKind::array: {
            JsonArray items;
            items.reserve(value.as_array().size());
            for (const auto& item : value.as_array()) items.push_back(json_sorted(item));
            return JsonValue(std::move(items));
        }
        case JsonKind::object: {
            JsonMap map;
            for (const auto& member : value.as_object()) map.insert_or_assign(member.key, json_sorted(member.value));
            return JsonValue(map);
        }
        case JsonKind::null: return JsonValue();
        case JsonKind::boolean: return JsonValue(value.as_bool());
        case JsonKind::unsigned_int: return JsonValue(value.as_unsigned());
        case JsonKind::signed_int: return JsonValue(value.as_signed());
        case JsonKind::floating: return JsonValue(value.as_float());
        case JsonKind::string: return JsonValue(value.as_string());
    }
    return JsonValue();
}

}  // namespace vuro
