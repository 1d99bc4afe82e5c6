// libFuzzer target: any text as a filter list, in both syntaxes, then every
// operation on the engine built from it. Inputs may be 64 KiB long unless
// the command line sets -max_len: a hostile line (thousands of nested
// groups, say) needs more than libFuzzer's default of 4 KiB.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pellix/adblock/engine/content_rules.hpp"
#include "pellix/adblock/engine/engine.hpp"

using namespace pellix::adblock;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char max_len[] = "-max_len=65536";
    for (int i = 1; i < *argc; ++i) {
        if (std::string_view((*argv)[i]).starts_with("-max_len=")) return 0;
    }
    args.assign(*argv, *argv + *argc);
    args.push_back(max_len);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (FilterFormat format : {FilterFormat::standard, FilterFormat::hosts}) {
        FilterSet set(true);
        set.add_filter_list(text, format);
        Engine engine = Engine::from_filter_set(set);
        Engine loaded;
        if (!loaded.deserialize(engine.serialize())) __builtin_trap();
        for (const char* url : {"https://ads.example.com/banner/1.gif?x=1", "http://example.org/", "wss://a.b/c"}) {
            if (auto request = Request::make(url, "https://www.example.com/page", RequestType::image)) {
                (void)loaded.check(*request);
                (void)loaded.check(*request, CheckOptions{.previously_matched = true});
            }
        }
        CosmeticResources page = loaded.url_cosmetic_resources("https://www.example.com/page");
        std::vector<std::string> names{"ad", "banner", "sponsor"};
        (void)loaded.hidden_class_id_selectors(names, names, page.exceptions);
        (void)convert_to_content_rules(std::move(set));
    }
    return 0;
}
