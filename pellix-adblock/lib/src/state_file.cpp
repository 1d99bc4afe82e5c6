/*
 * Keeps the update state of each filter list in one JSON file and writes files atomically. Saving
 * turns the states into a versioned document; loading reads the bytes, parses them strictly and
 * hands back the map of states. Most readers return an optional JsonError in which empty means
 * success, and they fill an output argument. Loading separates three cases: a missing file is an
 * empty state, a failed read is an error, and unusable content is moved aside before starting
 * empty.
 */
#include "pellix/adblock/lib/state_file.hpp"

#include <array>
#include <limits>

#include <vuro/base/file.hpp>
#include <vuro/base/format.hpp>
#include <vuro/base/json_parse.hpp>
#include <vuro/base/json_read.hpp>
#include <vuro/base/json_store.hpp>
#include <vuro/base/json_write.hpp>
#include <vuro/base/log.hpp>

namespace pellix {

namespace {

using vuro::json_store;
using vuro::JsonError;
using vuro::JsonField;
using vuro::JsonResult;
using vuro::JsonStructShape;
using vuro::JsonValue;

constexpr std::string_view kLogTarget = "pellix_adblock::state";
// Written to each file and compared exactly on reading. Raising it makes existing files unusable,
// so they are moved aside and the state starts empty.
constexpr std::uint32_t kStateVersion = 1;

// Used in both directions: writing indexes it by UpdateOutcome::Kind, and reading casts the found
// index back. The order must therefore be that of the enum.
constexpr std::array<std::string_view, 4> kOutcomeTags = {"updated", "not-modified", "not-due", "failed"};

constexpr JsonField kRootFields[] = {{"version", false}, {"lists", false}};
constexpr JsonStructShape kRootShape{"struct StateFile", kRootFields};

// The positions 0 to 11 are the case numbers in read_state, so a new field needs a case there and
// a member in state_value.
constexpr JsonField kStateFields[] = {{"url", false},          {"etag", false},       {"last_modified", false},
                                      {"fetched_at", false},   {"changed_at", false}, {"next_fetch", false},
                                      {"refresh_secs", false}, {"failures", false},   {"bytes", false},
                                      {"content_hash", false}, {"rules", false},      {"last_result", false}};
constexpr JsonStructShape kStateShape{"struct ListState", kStateFields};

constexpr JsonField kRulesFields[] = {{"network", false}, {"cosmetic", false}, {"unsupported", false}};
constexpr JsonStructShape kRulesShape{"struct RuleCounts", kRulesFields};

// Describes only what a failed outcome adds; the "result" tag is handled apart in read_outcome.
constexpr JsonField kFailedFields[] = {{"error", true}};
constexpr JsonStructShape kFailedShape{"struct variant UpdateOutcome::Failed", kFailedFields};

// Upper bounds for json_read_unsigned, chosen to fit the field being filled, so a larger number is
// refused rather than cut off.
constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// ---- writing

JsonValue optional_text(const std::optional<std::string>& text) { return text ? JsonValue(*text) : JsonValue(); }
// Absent becomes null, which keeps "not known" distinct from a stored 0. Also used for
// refresh_secs, which has the same optional type.
JsonValue optional_time(const std::optional<std::uint64_t>& time) { return time ? JsonValue(*time) : JsonValue(); }

// A failure is written as {"result": "failed", "error": "..."}; the other outcomes carry the tag
// alone.
JsonValue outcome_value(const UpdateOutcome& outcome) {
    vuro::JsonObject members;
    members.push_back({"result", JsonValue(kOutcomeTags[static_cast<std::size_t>(outcome.kind)]), {}});
    if (outcome.kind == UpdateOutcome::Kind::Failed) members.push_back({"error", JsonValue(outcome.error), {}});
    return JsonValue(std::move(members));
}

// Writes all twelve members every time, with null for what is absent, under the names kStateFields
// expects.
JsonValue state_value(const ListState& state) {
    vuro::JsonObject rules;
    rules.push_back({"network", JsonValue(state.rules.network), {}});
    rules.push_back({"cosmetic", JsonValue(state.rules.cosmetic), {}});
    rules.push_back({"unsupported", JsonValue(state.rules.unsupported), {}});
    vuro::JsonObject members;
    members.reserve(12);
    members.push_back({"url", optional_text(state.url), {}});
    members.push_back({"etag", optional_text(state.etag), {}});
    members.push_back({"last_modified", optional_text(state.last_modified), {}});
    members.push_back({"fetched_at", optional_time(state.fetched_at), {}});
    members.push_back({"changed_at", optional_time(state.changed_at), {}});
    members.push_back({"next_fetch", optional_time(state.next_fetch), {}});
    members.push_back({"refresh_secs", optional_time(state.refresh_secs), {}});
    members.push_back({"failures", JsonValue(state.failures), {}});
    members.push_back({"bytes", JsonValue(state.bytes), {}});
    members.push_back({"content_hash", optional_text(state.content_hash), {}});
    members.push_back({"rules", JsonValue(std::move(rules)), {}});
    members.push_back({"last_result", state.last_result ? outcome_value(*state.last_result) : JsonValue(), {}});
    return JsonValue(std::move(members));
}

// ---- reading: every record must be an object; a defined key given twice,
// a wrong type or an out-of-range number refuses the whole document.

std::optional<JsonError> require_object(const JsonValue& value, std::string_view expected) {
    if (value.is_object()) return std::nullopt;
    return vuro::json_invalid_type(value, expected);
}

// Checks for an object first because json_read_struct also takes arrays, a form the level settings
// use but this file format does not allow. The shape's description doubles as the expected type in
// the error.
template <class ReadField>
std::optional<JsonError> read_record(const JsonValue& value, const JsonStructShape& shape, ReadField&& read_field) {
    if (auto error = require_object(value, shape.description)) return error;
    return vuro::json_read_struct(value, shape, std::forward<ReadField>(read_field));
}

// Null clears out and counts as success; a value of another type than string is an error.
std::optional<JsonError> read_optional_text(const JsonValue& value, std::optional<std::string>& out) {
    if (value.is_null()) {
        out.reset();
        return std::nullopt;
    }
    return json_store(vuro::json_read_string(value), out);
}

// Accepts the full unsigned 64-bit range, and null for absent.
std::optional<JsonError> read_optional_time(const JsonValue& value, std::optional<std::uint64_t>& out) {
    if (value.is_null()) {
        out.reset();
        return std::nullopt;
    }
    return json_store(vuro::json_read_unsigned(value, kU64Max, "u64"), out);
}

std::optional<JsonError> read_rules(const JsonValue& value, RuleCounts& rules) {
    return read_record(value, kRulesShape, [&](std::size_t field, const JsonValue& item) -> std::optional<JsonError> {
        // The three counts share one type and limit, so the value is read before the field is
        // chosen: 4294967295 passes, 4294967296 is an error.
        auto count = vuro::json_read_unsigned(item, kU32Max, "u32");
        switch (field) {
            case 0: return json_store(std::move(count), rules.network);
            case 1: return json_store(std::move(count), rules.cosmetic);
            default: return json_store(std::move(count), rules.unsupported);
        }
    });
}

// Reads the tag first, since it decides whether an error text is needed, and then goes over the
// same object again for that text. Null means that no result has been recorded.
std::optional<JsonError> read_outcome(const JsonValue& value, std::optional<UpdateOutcome>& out) {
    if (value.is_null()) {
        out.reset();
        return std::nullopt;
    }
    // Must come before as_object() is used in the loop below.
    if (auto error = require_object(value, "internally tagged enum UpdateOutcome")) return error;
    const JsonValue* tag = nullptr;
    for (const vuro::JsonMember& member : value.as_object()) {
        if (member.key != "result") continue;
        // The search runs to the end of the object so that a repeated tag is caught.
        if (tag) return vuro::json_duplicate_field("result", member.key_end);
        tag = &member.value;
    }
    if (!tag) return vuro::json_missing_field("result", value.end());
    auto index = vuro::json_read_variant_name(*tag, kOutcomeTags);
    if (!index) return std::move(index.error());
    // The index is a position in kOutcomeTags: "failed" is 3 and becomes Kind::Failed.
    UpdateOutcome outcome{static_cast<UpdateOutcome::Kind>(*index), {}};
    if (outcome.kind == UpdateOutcome::Kind::Failed) {
        // The shape has a single field, so the callback can ignore the field number.
        auto error = vuro::json_read_struct(value, kFailedShape, [&](std::size_t, const JsonValue& item) {
            return json_store(vuro::json_read_string(item), outcome.error);
        });
        if (error) return error;
    }
    // Assigned only after everything was read, so an error leaves out as it was.
    out = std::move(outcome);
    return std::nullopt;
}

// Starts from a new ListState, whose initial values stand for members the document omits. An error
// in one member discards the whole state.
JsonResult<ListState> read_state(const JsonValue& value) {
    ListState state;
    auto error =
        read_record(value, kStateShape, [&](std::size_t field, const JsonValue& item) -> std::optional<JsonError> {
            switch (field) {
                case 0: return read_optional_text(item, state.url);
                case 1: return read_optional_text(item, state.etag);
                case 2: return read_optional_text(item, state.last_modified);
                case 3: return read_optional_time(item, state.fetched_at);
                case 4: return read_optional_time(item, state.changed_at);
                case 5: return read_optional_time(item, state.next_fetch);
                case 6: return read_optional_time(item, state.refresh_secs);
                case 7: return json_store(vuro::json_read_unsigned(item, kU32Max, "u32"), state.failures);
                case 8: return json_store(vuro::json_read_unsigned(item, kU64Max, "u64"), state.bytes);
                case 9: return read_optional_text(item, state.content_hash);
                case 10: return read_rules(item, state.rules);
                // Index 11, last_result, arrives here.
                default: return read_outcome(item, state.last_result);
            }
        });
    if (error) return std::unexpected(std::move(*error));
    return state;
}

// One bad state stops the read, which makes the whole document fail.
std::optional<JsonError> read_lists(const JsonValue& value, ListStates& lists) {
    if (auto error = require_object(value, "a map")) return error;
    for (const vuro::JsonMember& member : value.as_object()) {
        auto state = read_state(member.value);
        if (!state) return std::move(state.error());
        // List ids are free keys, not shape fields, so a repeated id is not an error: the later
        // state replaces the earlier.
        lists.insert_or_assign(member.key, std::move(*state));
    }
    return std::nullopt;
}

// Both codes mean that the file cannot exist: either it is not there, or a part of its path is not
// a directory. Other errors, such as denied access, are real read failures.
bool is_missing(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

}  // namespace

// Gives debug text with the enumerator names, which differ from the tags in the file:
// "NotModified" here, "not-modified" there. A failure includes its error in debug form.
std::string adblock_update_outcome_debug(const UpdateOutcome& outcome) {
    switch (outcome.kind) {
        case UpdateOutcome::Kind::Updated: return "Updated";
        case UpdateOutcome::Kind::NotModified: return "NotModified";
        case UpdateOutcome::Kind::NotDue: return "NotDue";
        case UpdateOutcome::Kind::Failed: {
            const std::string error = vuro::debug_string(outcome.error);
            return vuro::debug_struct("Failed", {{"error", error}});
        }
    }
    return "Updated";
}

// Builds {"version": 1, "lists": {id: state}} and prints it in the pretty style.
// adblock_state_parse is its counterpart and must accept whatever this writes.
std::string adblock_state_serialize(const ListStates& lists) {
    vuro::JsonObject states;
    states.reserve(lists.size());
    for (const auto& [id, state] : lists) states.push_back({id, state_value(state), {}});
    vuro::JsonObject root;
    root.push_back({"version", JsonValue(kStateVersion), {}});
    root.push_back({"lists", JsonValue(std::move(states)), {}});
    return vuro::json_write(JsonValue(std::move(root)), vuro::JsonStyle::pretty);
}

// All or nothing: bad JSON, a bad record or another version gives nullopt without saying which. An
// empty "lists" object is a valid result and differs from nullopt.
std::optional<ListStates> adblock_state_parse(std::string_view bytes) {
    auto root = vuro::json_parse(bytes);
    if (!root) return std::nullopt;
    // Stays 0 when the document has no version, and 0 fails the comparison below, so such a
    // document is refused.
    std::uint32_t version = 0;
    ListStates lists;
    auto error =
        read_record(*root, kRootShape, [&](std::size_t field, const JsonValue& item) -> std::optional<JsonError> {
            if (field == 0) return json_store(vuro::json_read_unsigned(item, kU32Max, "u32"), version);
            return read_lists(item, lists);
        });
    if (error || version != kStateVersion) return std::nullopt;
    return lists;
}

// An empty map means there is nothing usable to load, whereas an error means the file may still be
// good. Callers should keep the two apart, because saving after an error could replace a good
// file.
std::expected<ListStates, std::error_code> adblock_state_load(const std::filesystem::path& dir) {
    const std::filesystem::path path = dir / kStateFileName;
    auto bytes = vuro::read_file(path);
    if (!bytes) {
        // No file yet is the normal first run, so it is neither logged nor reported as an error.
        if (is_missing(bytes.error())) return ListStates{};
        // A read that failed says nothing about the file: it stays for a later run.
        vuro::log_warn(kLogTarget, "list state {} could not be read: {}", path.string(), bytes.error().message());
        return std::unexpected(bytes.error());
    }
    std::optional<ListStates> lists = adblock_state_parse(*bytes);
    if (!lists) {
        (void)vuro::move_aside(path);  // logged either way; the next save must not destroy it
        return ListStates{};
    }
    return std::move(*lists);
}

// Replaces the whole file with the given map; lists left out of it are gone from the saved state.
std::expected<void, std::error_code> adblock_state_save(const std::filesystem::path& dir, const ListStates& lists) {
    return adblock_write_file_atomic(dir / kStateFileName, adblock_state_serialize(lists));
}

std::expected<void, std::error_code> adblock_write_file_atomic(const std::filesystem::path& path,
                                                               std::string_view bytes) {
    // A bare file name has an empty parent path, which means the current directory, so there is no
    // folder to create. Otherwise the folder must exist before the write, and a failure to create
    // it is returned with nothing written.
    if (const std::filesystem::path folder = path.parent_path(); !folder.empty()) {
        if (auto made = vuro::create_private_dirs(folder); !made) return made;
    }
    return vuro::write_file_atomic(path, bytes);
}

}  // namespace pellix
