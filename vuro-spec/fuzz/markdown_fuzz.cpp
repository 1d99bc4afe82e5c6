// libFuzzer target for inline markdown runs. Label text is UTF-8, so the
// input is made well-formed first. Checks that reading never crashes and
// that the runs it answers pass the label's own run checks (ascending,
// non-overlapping, inside the text, on character boundaries).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vuro/base/text.hpp"
#include "vuro/spec/markdown.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source = vuro::utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    const vuro::StyledText styled = vuro::spec_markdown_to_runs(source, vuro::LabelFont{});
    if (vuro::spec_label_runs_check(styled.text, styled.runs)) std::abort();
    if (styled.text.size() > source.size()) std::abort();
    return 0;
}
