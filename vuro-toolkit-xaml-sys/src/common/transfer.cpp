/*
 * Packs items into transfer bytes, reads and checks such bytes, and builds them from the forms
 * another program offers. For a drop, drop_transfer either hands on an offered transfer that
 * transfer_well_formed accepts, or gathers items and passes them to transfer_encode. For a drag,
 * produce_drag copies what the element's callback returns and splits the copy with transfer_read.
 * The element records and the current session id live in function-local statics that callers reach
 * by reference, so they are shared across the process and have no locking here.
 */
#include "common/transfer.hpp"

#include <random>
#include <set>

#include <fmt/format.h>

#include "vuro/base/ascii.hpp"

namespace vuro::xaml {

namespace {

// The framework's reader compares these eight bytes as one; a drop built
// here from another program's forms must read there.
constexpr std::string_view signature{"VURODND\1", 8};
constexpr std::size_t name_limit = 255;
constexpr std::uint32_t groups_limit = 256;

void put_u32(std::string& out, std::uint32_t value) {
    // Lowest byte first whatever the host's own order: 258 is written as 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Reads a u32 at `position` and moves past it; none when fewer than four bytes remain.
std::optional<std::uint32_t> read_u32(std::string_view bytes, std::size_t& position) {
    // The size is compared first because `position` may already lie past the end, as when
    // transfer_read gets fewer than eight bytes; the subtraction would then wrap to a huge value.
    if (bytes.size() < position || bytes.size() - position < 4) return std::nullopt;
    std::uint32_t value = 0;
    // The step through unsigned char stops a byte such as 0xFF from being sign-extended over the
    // higher bytes of the value.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[position + i])) << (8 * i);
    position += 4;
    return value;
}

bool is_name_character(char c) {
    if (is_ascii_alnum(c)) return true;
    return std::string_view("!#$&+-.^_").find(c) != std::string_view::npos;
}

bool is_type_name(std::string_view name) {
    if (name.empty() || name.size() > name_limit) return false;
    const std::size_t slash = name.find('/');
    // There must be text on both sides of the slash. A second slash fails in the loop below, since
    // '/' is not a name character: "text/plain" passes, "text/" and "a/b/c" do not.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i != slash && !is_name_character(name[i])) return false;
    }
    return true;
}

bool add_item(std::vector<TransferItem>& items, std::uint64_t& total, std::string type, std::string data) {
    // The sum grows even when the item is then refused, so a caller has to stop at the first
    // false. Data that brings the sum to exactly transfer_limit still fits, while a 33rd item does
    // not.
    total += data.size();
    if (items.size() >= items_limit || total > transfer_limit) return false;
    items.push_back({std::move(type), std::move(data)});
    return true;
}

bool collected(const std::vector<TransferItem>& items, std::string_view type) {
    for (const TransferItem& item : items) {
        if (item.type == type) return true;
    }
    return false;
}

}  // namespace

// Checks no limits: sizes are cut to 32 bits, so the caller must keep the items within bounds, as
// drop_transfer does by measuring the result. One "text/plain" item holding "hi" takes 8 + 4 + 4 +
// 4 + 4 + 10 + 2 = 36 bytes. An empty list still gives the 16 bytes of signature and counts.
std::string transfer_encode(const std::vector<TransferItem>& items) {
    std::string out(signature);
    put_u32(out, 1);
    put_u32(out, static_cast<std::uint32_t>(items.size()));
    for (const TransferItem& item : items) {
        put_u32(out, static_cast<std::uint32_t>(item.type.size()));
        put_u32(out, static_cast<std::uint32_t>(item.data.size()));
        out += item.type;
        out += item.data;
    }
    return out;
}

std::expected<std::vector<TransferItem>, std::string> transfer_read(std::string_view bytes) {
    std::size_t position = signature.size();
    if (!read_u32(bytes, position)) return std::unexpected("truncated transfer");
    const auto count = read_u32(bytes, position);
    if (!count) return std::unexpected("truncated transfer");
    std::vector<TransferItem> items;
    // Items past the 32nd are left unread rather than refused, and so are any further groups.
    for (std::uint32_t i = 0; i < *count && i < items_limit; ++i) {
        const auto name_length = read_u32(bytes, position);
        const auto data_length = read_u32(bytes, position);
        if (!name_length || !data_length) return std::unexpected("truncated transfer");
        // Added in 64 bits, because two u32 lengths near their maximum would wrap in 32 bits and
        // slip under the size test.
        const std::uint64_t end = std::uint64_t{position} + *name_length + *data_length;
        if (*name_length > name_limit || *data_length > transfer_limit || end > bytes.size())
            return std::unexpected("invalid transfer");
        items.push_back({std::string(bytes.substr(position, *name_length)),
                         std::string(bytes.substr(position + *name_length, *data_length))});
        position = static_cast<std::size_t>(end);
    }
    return items;
}

bool transfer_well_formed(std::string_view bytes) {
    // Twelve bytes are the signature and the group count, the least that can be examined.
    if (bytes.size() < 12 || bytes.size() > transfer_limit || bytes.substr(0, signature.size()) != signature)
        return false;
    std::size_t position = signature.size();
    const auto groups = read_u32(bytes, position);
    if (!groups || *groups < 1 || *groups > groups_limit) return false;
    for (std::uint32_t group = 0; group < *groups; ++group) {
        const auto count = read_u32(bytes, position);
        if (!count || *count < 1 || *count > items_limit) return false;
        // Made anew for each group, so a name may return in another group. The views point into
        // `bytes`, so nothing is copied.
        std::set<std::string_view> names;
        for (std::uint32_t i = 0; i < *count; ++i) {
            const auto name_length = read_u32(bytes, position);
            const auto data_length = read_u32(bytes, position);
            if (!name_length || !data_length) return false;
            if (std::uint64_t{position} + *name_length + *data_length > bytes.size()) return false;
            const std::string_view name = bytes.substr(position, *name_length);
            if (!is_type_name(name) || name == transfer_format || !names.insert(name).second) return false;
            // This 32-bit sum cannot wrap, since the test above has already bounded it by the size
            // of `bytes`, itself at most transfer_limit.
            position += *name_length + *data_length;
        }
    }
    return position == bytes.size();
}

std::string file_uri_line(std::string_view path) {
    std::string line = "file:///";
    for (char raw : path) {
        const char c = raw == '\\' ? '/' : raw;
        const bool plain = is_ascii_alnum(c) || std::string_view("-./:_~").find(c) != std::string_view::npos;
        if (plain) {
            line.push_back(c);
        } else {
            // The cast keeps bytes above 0x7F positive, so the UTF-8 byte 0xC3 prints as "%C3".
            line += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
    // A POSIX path already begins with the slash that "file:///" carries.
    if (path.starts_with('/')) line.erase(7, 1);
    line += "\r\n";
    return line;
}

// Names what is offered, not what drop_transfer will keep: with both text and an image on offer
// the list holds both, but the built transfer leaves the image out.
std::string drop_format_list(const OfferedData& offered) {
    std::string list;
    if (offered.transfer) list.append(transfer_format).push_back('\n');
    for (const auto& [name, data] : offered.named) list.append(name).push_back('\n');
    if (offered.has_files) list += "text/uri-list\n";
    if (offered.image_png) list += "image/png\n";
    if (offered.text) list += "text/plain\n";
    return list;
}

std::expected<std::string, std::string> drop_transfer(const OfferedData& offered) {
    // An offered transfer wins over all other forms and is returned byte for byte, with every
    // group it has. A damaged one ends the drop instead of falling back to those forms.
    if (offered.transfer) {
        if (!transfer_well_formed(*offered.transfer)) return std::unexpected("damaged transfer");
        return *offered.transfer;
    }
    std::vector<TransferItem> items;
    std::uint64_t total = 0;
    if (offered.has_files) {
        std::string lines;
        for (const std::string& path : offered.file_paths) {
            // Empty paths are passed over, yet the item below is added whenever a URI list was
            // offered, even if its data ends up empty.
            if (!path.empty()) lines += file_uri_line(path);
        }
        items.push_back({"text/uri-list", std::move(lines)});
    }
    if (offered.text) items.push_back({"text/plain", *offered.text});
    // Files and text are already in `items` here, so a named "text/plain" is dropped in favour of
    // the text above, and of two equal names the first stays. A skipped form costs nothing against
    // the limits, while one that breaks them fails the whole drop.
    for (const auto& [name, data] : offered.named) {
        if (name.empty() || name.find('/') == std::string::npos || name.size() > name_limit) continue;
        if (name == transfer_format || name == session_format || collected(items, name)) continue;
        if (!add_item(items, total, name, data)) return std::unexpected("transfer too large");
    }
    // The image is a last resort, used only when no other form gave an item.
    if (items.empty() && offered.image_png) items.push_back({"image/png", *offered.image_png});
    // The text and the file list count only here, in the whole transfer.
    std::string transfer = transfer_encode(items);
    // Measures the encoded size, so the header, the length fields and the names count as well as
    // the data.
    if (transfer.size() > transfer_limit) return std::unexpected("transfer too large");
    return transfer;
}

std::shared_ptr<TransferState> TransferStates::state_for(VuroXamlHandle handle) {
    // The subscript inserts a null pointer for a new handle, which is filled at once. Later calls
    // return the same record, so callbacks set through one pointer are seen by every holder.
    auto& slot = states_[handle];
    if (!slot) {
        slot = std::make_shared<TransferState>();
        slot->handle = handle;
    }
    return slot;
}

std::shared_ptr<TransferState> TransferStates::find(VuroXamlHandle handle) const {
    auto it = states_.find(handle);
    return it == states_.end() ? nullptr : it->second;
}

void TransferStates::forget(VuroXamlHandle handle) {
    auto it = states_.find(handle);
    if (it == states_.end()) return;
    // A drag or drop in flight may hold its own pointer and outlive the registry entry, so the
    // mark has to be set before the entry goes. A later state_for with the same handle makes a
    // new, live record.
    it->second->alive = false;
    states_.erase(it);
}

void TransferStates::clear() {
    for (auto& [handle, state] : states_) state->alive = false;
    states_.clear();
}

TransferStates& transfer_states() {
    static TransferStates states;
    return states;
}

std::string& current_drag_session() {
    static std::string session;
    return session;
}

// The generator is seeded once, on the first call. The high word fills the 8-4-4 digit groups and
// the low word the 4-12 ones; with four hyphens and two braces that makes 38 characters. In the
// format string "{{" and "}}" stand for the literal braces.
std::string new_session_id() {
    static std::mt19937_64 generator{std::random_device{}()};
    const std::uint64_t high = generator();
    const std::uint64_t low = generator();
    return fmt::format("{{{:08x}-{:04x}-{:04x}-{:04x}-{:012x}}}", high >> 32, (high >> 16) & 0xFFFF, high & 0xFFFF,
                       low >> 48, low & 0xFFFF'FFFF'FFFFull);
}

std::optional<DragPayload> produce_drag(const TransferState& state, double x, double y) {
    if (!state.alive || state.produce == nullptr) return std::nullopt;
    std::uint64_t length = 0;
    const std::uint8_t* produced = state.produce(state.handle, x, y, &length);
    if (produced == nullptr) return std::nullopt;
    DragPayload payload;
    payload.bytes.assign(reinterpret_cast<const char*>(produced), static_cast<std::size_t>(length));
    // The buffer belongs to the callback's side, so it is released only after the copy above, and
    // also when the bytes then fail to read. After a null result there is nothing to release.
    if (state.release != nullptr) state.release(produced, length);
    auto items = transfer_read(payload.bytes);
    if (!items) return std::nullopt;
    payload.items = std::move(*items);
    return payload;
}

}  // namespace vuro::xaml
