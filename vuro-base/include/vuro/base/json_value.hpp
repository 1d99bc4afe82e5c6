// A JSON value as this system reads and writes it: null, boolean, an integer
// kept as unsigned 64-bit when not negative and as signed 64-bit otherwise, a
// 64-bit float, a text, an array, or an object whose members stay in the order
// they came (a key read twice is kept twice; `json_sorted` gives the
// key-ordered view in which a later member wins). A value read from text
// remembers where it stood, for error messages.
//
// Invariants: a signed integer is always negative; a float is always finite
// (a value built from a float that is not finite is null).
//
// Small header on purpose: it does not include the JSON parser.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vuro {

// 1-based line; column as the reader counts it (the column of the character
// named). Line 0: the value was not read from text.
struct JsonPosition {
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    bool known() const { return line != 0; }
    friend bool operator==(const JsonPosition&, const JsonPosition&) = default;
};

enum class JsonKind : std::uint8_t { null, boolean, unsigned_int, signed_int, floating, string, array, object };

class JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<JsonMember>;
// A key-ordered mapping, as step fields of the JSON object kind hold it.
using JsonMap = std::map<std::string, JsonValue, std::less<>>;

class JsonValue {
public:
    // Constructors are defined below JsonMember: building the variant needs
    // every alternative complete.
    JsonValue();
    JsonValue(std::nullptr_t);
    JsonValue(bool flag);
    template <std::integral I>
    requires(!std::same_as<I, bool>) JsonValue(I number);
    JsonValue(double number);
    JsonValue(std::string text);
    JsonValue(std::string_view text);
    JsonValue(const char* text);
    JsonValue(JsonArray items);
    JsonValue(JsonObject members);
    explicit JsonValue(const JsonMap& map);

    static JsonValue array();
    static JsonValue object();

    JsonKind kind() const { return static_cast<JsonKind>(data_.index()); }
    bool is_null() const { return kind() == JsonKind::null; }
    bool is_bool() const { return kind() == JsonKind::boolean; }
    bool is_integer() const { return kind() == JsonKind::unsigned_int || kind() == JsonKind::signed_int; }
    bool is_number() const { return is_integer() || kind() == JsonKind::floating; }
    bool is_string() const { return kind() == JsonKind::string; }
    bool is_array() const { return kind() == JsonKind::array; }
    bool is_object() const { return kind() == JsonKind::object; }

    // Accessors; each requires the matching kind.
    bool as_bool() const { return std::get<bool>(data_); }
    std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(data_); }
    std::int64_t as_signed() const { return std::get<std::int64_t>(data_); }
    double as_float() const { return std::get<double>(data_); }
    // Any number, converted to the nearest 64-bit float.
    double as_f64() const;
    const std::string& as_string() const { return std::get<std::string>(data_); }
    const JsonArray& as_array() const { return std::get<JsonArray>(data_); }
    JsonArray& as_array() { return std::get<JsonArray>(data_); }
    const JsonObject& as_object() const;
    JsonObject& as_object();

    // Object: the value of the last member named `key`, or null pointer.
    const JsonValue* find(std::string_view key) const;
    // Object: replaces the value of the last member named `key`, or appends one.
    JsonValue& set(std::string key, JsonValue value);
    // Array: appends an element.
    JsonValue& push_back(JsonValue value);

    // Where the value stood in the text it was read from: its first and its
    // last character. Unknown (line 0) for values built in memory.
    JsonPosition begin() const { return begin_; }
    JsonPosition end() const { return end_; }
    // False only for an array or object that a syntax error cut short (its
    // elements are those read before the error).
    bool finished() const { return finished_; }

    // Same kind and content; positions are not compared, members are
    // compared in order.
    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    friend class JsonTreeBuilder;
    void set_signed(std::int64_t number);

    std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, JsonArray, JsonObject> data_;
    JsonPosition begin_;
    JsonPosition end_;
    bool finished_ = true;
};

struct JsonMember {
    std::string key;
    JsonValue value;
    JsonPosition key_end;  // the key's closing quote; unknown in memory

    friend bool operator==(const JsonMember& a, const JsonMember& b) { return a.key == b.key && a.value == b.value; }
};

inline JsonValue::JsonValue() = default;
inline JsonValue::JsonValue(std::nullptr_t) {}
inline JsonValue::JsonValue(bool flag) : data_(flag) {}
template <std::integral I>
requires(!std::same_as<I, bool>) JsonValue::JsonValue(I number) {
    if constexpr (std::is_signed_v<I>) {
        set_signed(static_cast<std::int64_t>(number));
    } else {
        data_ = static_cast<std::uint64_t>(number);
    }
}
inline JsonValue::JsonValue(std::string text) : data_(std::move(text)) {}
inline JsonValue::JsonValue(std::string_view text) : data_(std::string(text)) {}
inline JsonValue::JsonValue(const char* text) : data_(std::string(text)) {}
inline JsonValue::JsonValue(JsonArray items) : data_(std::move(items)) {}
inline JsonValue::JsonValue(JsonObject members) : data_(std::move(members)) {}
inline JsonValue JsonValue::array() { return JsonValue(JsonArray{}); }
inline JsonValue JsonValue::object() { return JsonValue(JsonObject{}); }
inline const JsonObject& JsonValue::as_object() const { return std::get<JsonObject>(data_); }
inline JsonObject& JsonValue::as_object() { return std::get<JsonObject>(data_); }

// The key-ordered form of a value, as a map-backed JSON value holds it:
// members in ascending byte order of their keys, of a repeated key only the
// last, nested values alike. Positions are not kept.
JsonValue json_sorted(const JsonValue& value);

}  // namespace vuro
