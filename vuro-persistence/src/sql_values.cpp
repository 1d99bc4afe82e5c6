/*
 * Converts between record keys and SQL values, and prints values for error messages. Integer keys
 * map to INTEGER, 128-bit ids to 16-byte blobs and shared text to TEXT; reading back interns the
 * text and the ids, while an integer is its own key. A key that cannot be resolved becomes NULL.
 */
#include "vuro/persistence/sql_values.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "vuro/base/format.hpp"

namespace vuro::persist {

namespace {

std::string blob_debug(const std::vector<std::uint8_t>& bytes) {
    std::string out = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ", ";
        out += std::to_string(bytes[i]);
    }
    return out + "]";
}

// Most significant byte first, high half before low: high = 1 and low = 2 put 1 in byte 7 and 2 in
// byte 15. blob_to_id relies on the same order, and so do ids already stored.
SqlValue id_to_blob(Id128 id) {
    std::vector<std::uint8_t> bytes(16);
    for (int i = 0; i < 8; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(id.high >> (56 - 8 * i));
        bytes[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(id.low >> (56 - 8 * i));
    }
    return SqlValue::blob(std::move(bytes));
}

// Reads bytes 0 to 15 without checking the size; persist_sql_value_to_key admits only 16-byte
// blobs.
Id128 blob_to_id(const std::vector<std::uint8_t>& bytes) {
    Id128 id;
    for (std::size_t i = 0; i < 8; ++i) {
        id.high = (id.high << 8) | bytes[i];
        id.low = (id.low << 8) | bytes[8 + i];
    }
    return id;
}

}  // namespace

// Shows the type as well as the content, as in Int(5), so the text 5 and the number 5 differ in an
// error.
std::string sql_value_debug(const SqlValue& value) {
    switch (value.kind()) {
        case SqlValueKind::Null: return "Null";
        case SqlValueKind::Int: return fmt::format("Int({})", std::get<std::int64_t>(value.value));
        case SqlValueKind::Real: return fmt::format("Real({})", format_f64_debug(std::get<double>(value.value)));
        case SqlValueKind::Text: return fmt::format("Text({})", debug_string(std::get<std::string>(value.value)));
        case SqlValueKind::Blob:
            return fmt::format("Blob({})", blob_debug(std::get<std::vector<std::uint8_t>>(value.value)));
    }
    return "Null";
}

bool persist_sql_values_equal(std::span<const SqlValue> a, std::span<const SqlValue> b) {
    return std::ranges::equal(a, b);
}

std::vector<SqlValue> persist_sql_values_clone(std::span<const SqlValue> values) {
    return {values.begin(), values.end()};
}

SqlValue persist_key_to_sql_value(RecordKey key) {
    const auto resolved = store_key_resolve(key);
    if (!resolved) return SqlValue::null();
    if (const auto* integer = std::get_if<std::uint64_t>(&*resolved)) {
        return SqlValue::integer(static_cast<std::int64_t>(*integer));
    }
    if (const auto* id = std::get_if<Id128>(&*resolved)) return id_to_blob(*id);
    if (const auto* shared = std::get_if<SharedText>(&*resolved)) {
        return shared->text ? SqlValue::text(*shared->text) : SqlValue::null();
    }
    return SqlValue::null();
}

// Negative integers, reals, NULL and blobs of any size but 16 bytes give no key, and collect_keys
// then skips the row.
std::optional<RecordKey> persist_sql_value_to_key(const SqlValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value.value)) {
        if (*integer < 0) return std::nullopt;
        return static_cast<RecordKey>(*integer);
    }
    if (const auto* text = std::get_if<std::string>(&value.value)) {
        return store_key_intern_entry(SharedText::of(*text));
    }
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value.value)) {
        if (bytes->size() != 16) return std::nullopt;
        return store_key_intern_entry(blob_to_id(*bytes));
    }
    return std::nullopt;
}

}  // namespace vuro::persist
