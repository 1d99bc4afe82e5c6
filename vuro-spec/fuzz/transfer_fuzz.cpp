// libFuzzer target for the transfer payload decoder. Checks that decoding
// never reads past the bytes or crashes, that a decoded payload encodes back
// to exactly the bytes it came from (the wire form has one spelling), and
// that the readers of a decoded payload hold up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "vuro/spec/transfer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vuro::ByteView bytes(data, size);
    const std::optional<vuro::TransferPayload> payload = vuro::spec_transfer_decode(bytes);
    (void)vuro::spec_file_paths_from_uri_list(bytes);
    if (!payload) return 0;
    const std::optional<vuro::Bytes> encoded = vuro::spec_transfer_encode(*payload);
    if (!encoded || !std::equal(encoded->begin(), encoded->end(), bytes.begin(), bytes.end())) std::abort();
    for (const std::string& type : vuro::spec_payload_types(*payload)) {
        for (const vuro::TransferItem& item : payload->items) {
            const auto found = vuro::spec_item_data_for_type(item, type);
            if (found && type == "text/uri-list") (void)vuro::spec_file_paths_from_uri_list(*found);
        }
    }
    return 0;
}
