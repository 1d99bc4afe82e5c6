/*
 * Flattens the lists inside a presentation spec into single delimited strings, and turns a numeric
 * answer kind with its number and text back into a typed answer. Button labels and button roles
 * are joined in the same order, so equal positions in the two strings describe the same button. A
 * spec of a kind that a function does not cover gives an empty string.
 */
#include "vuro/spec/presentation.hpp"

#include <fmt/format.h>

#include "vuro/base/text.hpp"

namespace vuro {
namespace {

constexpr char kSeparator = '\x1f';

const std::vector<FileFilter>* filters_of(const PresentSpec& spec) {
    if (const auto* open = std::get_if<PresentSpec::FileOpen>(&spec.value)) return &open->filters;
    if (const auto* save = std::get_if<PresentSpec::FileSave>(&spec.value)) return &save->filters;
    return nullptr;
}

// Empty parts are kept, so n separators give n + 1 parts. Empty text gives one empty string, not
// an empty list.
std::vector<std::string> split_at_separator(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(kSeparator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

std::string spec_present_button_labels(const PresentSpec& spec) {
    if (const auto* prompt = std::get_if<PresentSpec::Prompt>(&spec.value))
        return prompt->accept_label + kSeparator + prompt->cancel_label;
    const auto* dialog = std::get_if<PresentSpec::Dialog>(&spec.value);
    if (!dialog) return {};
    std::string out;
    for (std::size_t i = 0; i < dialog->buttons.size(); ++i) {
        if (i) out.push_back(kSeparator);
        out += dialog->buttons[i].label;
    }
    return out;
}

std::string spec_present_button_roles(const PresentSpec& spec) {
    // Matches the label order above: accept comes first with role 0, cancel second with role 1.
    if (std::holds_alternative<PresentSpec::Prompt>(spec.value)) return "0,1";
    const auto* dialog = std::get_if<PresentSpec::Dialog>(&spec.value);
    if (!dialog) return {};
    std::string out;
    for (std::size_t i = 0; i < dialog->buttons.size(); ++i) {
        if (i) out.push_back(',');
        out += fmt::format("{}", dialog->buttons[i].role);
    }
    return out;
}

// A filter "Images" with png and jpg becomes "Images|png,jpg". A filter without extensions still
// keeps its bar.
std::string spec_present_filters(const PresentSpec& spec) {
    const auto* filters = filters_of(spec);
    if (!filters) return {};
    std::string out;
    for (std::size_t i = 0; i < filters->size(); ++i) {
        const FileFilter& filter = (*filters)[i];
        if (i) out.push_back(kSeparator);
        out += filter.label;
        out.push_back('|');
        for (std::size_t e = 0; e < filter.extensions.size(); ++e) {
            if (e) out.push_back(',');
            out += filter.extensions[e];
        }
    }
    return out;
}

// The kind decides which argument is read: number for 1, text for 2 and 3, neither otherwise. Null
// text counts as empty, so kind 3 with null gives one empty path.
PresentAnswer spec_present_answer(std::int32_t kind, std::uint64_t number, const char* text) {
    switch (kind) {
        case 1: return {PresentAnswer::Button{number}};
        case 2: return {PresentAnswer::Text{text ? utf8_lossy(text) : std::string()}};
        case 3: return {PresentAnswer::Paths{split_at_separator(text ? utf8_lossy(text) : std::string())}};
        default: return {PresentAnswer::Dismissed{}};
    }
}

}  // namespace vuro
