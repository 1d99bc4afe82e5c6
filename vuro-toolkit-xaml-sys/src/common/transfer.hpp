// The transfer format every drag and drop carries: the signature "VURODND",
// the version 0x01, a group count, then groups of items, each item a type name
// and its bytes (all lengths u32 little endian, no padding). The layer
// writes one group and reads the first; a transfer is at most 64 MiB, a
// group at most 32 items, a type name at most 255 bytes.
//
// Also the per-element drag-and-drop state (shared with a drag or drop in
// flight, which checks `alive` before it calls back), the session id of the
// drag this process started, and the building of a transfer from the forms
// another program offers.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/xaml/transfer.h"

namespace vuro::xaml {

inline constexpr std::string_view transfer_format = "application/vnd.vuro.transfer";
// Where the layer puts the session id of its own drags; never a transfer item.
inline constexpr std::string_view session_format = "application/vnd.vuro.session";
inline constexpr std::uint64_t transfer_limit = 64ull << 20;
inline constexpr std::size_t items_limit = 32;

struct TransferItem {
    std::string type;
    std::string data;
    bool operator==(const TransferItem&) const = default;
};

std::string transfer_encode(const std::vector<TransferItem>& items);

// The layer's own reading: the first group, at most 32 items; errors
// "truncated transfer" and "invalid transfer".
std::expected<std::vector<TransferItem>, std::string> transfer_read(std::string_view bytes);

// Every rule a writer must keep: signature, 1-256 groups of 1-32 items,
// type/subtype names of restricted characters, unique names in a group, no
// nested transfer, nothing after the last item.
bool transfer_well_formed(std::string_view bytes);

// One line of a URI list for a file path: "file:///", the percent-encoded path, CR LF.
std::string file_uri_line(std::string_view path);

// What another program offers in a drop, in the desktop's forms.
struct OfferedData {
    std::optional<std::string> transfer;                     // the whole transfer, when offered
    std::vector<std::string> file_paths;                     // the local files of the URI list
    bool has_files = false;                                  // a URI list is offered
    std::optional<std::string> text;                         // plain text, UTF-8
    std::vector<std::pair<std::string, std::string>> named;  // other formats, in order
    std::optional<std::string> image_png;                    // an image, encoded as PNG
};

// The format names the drop target is offered, one per line ended by LF:
// the transfer's and the named formats first, then the standard forms.
std::string drop_format_list(const OfferedData& offered);

// The transfer a drop hands on: the offered transfer when it is well formed
// (a damaged one is refused), else one built from the other forms; "transfer
// too large" past 64 MiB or 32 items.
std::expected<std::string, std::string> drop_transfer(const OfferedData& offered);

struct TransferState {
    VuroXamlHandle handle = nullptr;
    bool alive = true;
    VuroXamlDragProduce produce = nullptr;
    VuroXamlDragRelease release = nullptr;
    VuroXamlDragOver drag_over = nullptr;
    VuroXamlDrop drop = nullptr;
};

class TransferStates {
public:
    // The element's record, made when missing.
    std::shared_ptr<TransferState> state_for(VuroXamlHandle handle);
    std::shared_ptr<TransferState> find(VuroXamlHandle handle) const;
    // The element is gone: its record is marked dead and leaves the registry.
    void forget(VuroXamlHandle handle);
    const std::map<VuroXamlHandle, std::shared_ptr<TransferState>>& all() const { return states_; }
    void clear();

private:
    std::map<VuroXamlHandle, std::shared_ptr<TransferState>> states_;
};

TransferStates& transfer_states();

// The session id of the drag this process started; empty when none runs.
std::string& current_drag_session();
// A fresh id in the braced GUID form, 38 characters.
std::string new_session_id();

// The drag's copy of the produced bytes, and a drag that is started with them.
struct DragPayload {
    std::string bytes;
    std::vector<TransferItem> items;
};

// Calls produce and release; none when nothing is to be dragged or the bytes are not a transfer.
std::optional<DragPayload> produce_drag(const TransferState& state, double x, double y);

}  // namespace vuro::xaml
