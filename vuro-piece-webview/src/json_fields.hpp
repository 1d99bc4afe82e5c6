// Field readers shared by the piece's document formats: each reads one JSON
// value into a stored type by the strict rules (no conversion between kinds),
// and answers the reader's error when the value does not fit.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vuro/base/json_read.hpp"
#include "vuro/base/json_store.hpp"
#include "vuro/base/json_write.hpp"

namespace vuro::webview::detail {

inline std::optional<JsonError> read_into(std::string& out, const JsonValue& value) {
    return json_store(json_read_string(value), out);
}
inline std::optional<JsonError> read_into(bool& out, const JsonValue& value) {
    return json_store(json_read_bool(value), out);
}
inline std::optional<JsonError> read_into(std::uint64_t& out, const JsonValue& value) {
    return json_store(json_read_unsigned(value, UINT64_MAX, "u64"), out);
}
inline std::optional<JsonError> read_into(std::uint32_t& out, const JsonValue& value) {
    return json_store(json_read_unsigned(value, UINT32_MAX, "u32"), out);
}
inline std::optional<JsonError> read_into(std::int64_t& out, const JsonValue& value) {
    return json_store(json_read_i64(value), out);
}
inline std::optional<JsonError> read_into(std::vector<std::string>& out, const JsonValue& value) {
    return json_store(json_read_string_list(value), out);
}

// Reads a record body (object or array form) into `out` through
// `read_field(out, index, value)`.
template <class Record, class ReadField>
JsonResult<Record> read_record(const JsonValue& body, const JsonStructShape& shape, ReadField&& read_field,
                               Record out = {}, std::size_t leading = 0) {
    auto error = json_read_struct(
        body, shape, [&](std::size_t index, const JsonValue& value) { return read_field(out, index, value); }, leading);
    if (error) return std::unexpected(std::move(*error));
    return out;
}

// A compact JSON array of strings.
inline std::string write_string_array(std::span<const std::string> texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i != 0) out += ',';
        json_append_string(out, texts[i]);
    }
    out += ']';
    return out;
}

}  // namespace vuro::webview::detail
