// libFuzzer target: engine bytes. The header is resealed for whatever
// payload comes in, so the fuzzer works on the structural checks rather
// than on the checksum; whatever loads must answer queries safely.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format.hpp"
#include "pellix/adblock/engine/engine.hpp"

using namespace pellix::adblock;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine engine;
    (void)engine.deserialize({data, size});  // as given: almost always a failure
    std::vector<std::uint8_t> bytes(data, data + size);
    detail::reseal(bytes);
    if (!engine.deserialize(bytes)) return 0;
    for (const char* url : {"https://ads.example.com/banner/1.gif?x=1", "http://example.org/", "https://x.y/"}) {
        if (auto request = Request::make(url, "https://www.example.com/page", RequestType::script)) {
            (void)engine.check(*request);
            (void)engine.check(*request, CheckOptions{.previously_matched = true});
        }
    }
    CosmeticResources page = engine.url_cosmetic_resources("https://www.example.com/page");
    std::vector<std::string> names{"ad", "banner"};
    (void)engine.hidden_class_id_selectors(names, names, page.exceptions);
    return 0;
}
