/*
 * Flattens a tree of menu items into tab-separated text, one line for each command, separator and
 * submenu edge. tk_menu_text walks the items and appends to the caller's string, with command_line
 * and fixed_line writing the lines. Shortcuts become Windows virtual-key codes and a bit mask. The
 * reader finds fields by position, so their order must not change on one side alone.
 */
#include "vuro/toolkit/menu_text.hpp"

#include <array>
#include <charconv>
#include <utility>

#include "vuro/base/ascii.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/toolkit/command_bar_items.hpp"

namespace vuro {
namespace {

// Searched with a lower-cased name, so entries must be in lower case.
constexpr std::array<std::pair<std::string_view, std::int32_t>, 30> kNamedKeys{{
    {"enter", 0x0D},     {"return", 0x0D}, {"escape", 0x1B}, {"esc", 0x1B},   {"space", 0x20}, {"tab", 0x09},
    {"backspace", 0x08}, {"delete", 0x2E}, {"insert", 0x2D}, {"home", 0x24},  {"end", 0x23},   {"pageup", 0x21},
    {"pagedown", 0x22},  {"left", 0x25},   {"up", 0x26},     {"right", 0x27}, {"down", 0x28},  {";", 0xBA},
    {"=", 0xBB},         {"+", 0xBB},      {",", 0xBC},      {"-", 0xBD},     {".", 0xBE},     {"/", 0xBF},
    {"`", 0xC0},         {"[", 0xDB},      {"\\", 0xDC},     {"]", 0xDD},     {"'", 0xDE},     {" ", 0x20},
}};

// A tab or line break inside a title would split the record, and a NUL would end the C string
// early, so each becomes a space.
void append_field(std::string& out, std::string_view text) {
    out.push_back('\t');
    for (char c : text) out.push_back(c == '\t' || c == '\n' || c == '\r' || c == '\0' ? ' ' : c);
}

void append_field(std::string& out, std::int64_t value) { append_field(out, std::to_string(value)); }

void fixed_line(std::string& out, char kind, std::string_view label) {
    out.push_back(kind);
    out.append("\t0\t-1\t0\t0\t1");
    append_field(out, label);
    out.push_back('\n');
}

std::string menu_glyph_of(const std::optional<MenuIcon>& icon) {
    if (!icon) return {};
    // Image icons have no glyph in a native menu.
    if (const auto* code = std::get_if<std::uint8_t>(&icon->value)) return std::string(tk_symbol_glyph(*code));
    return {};
}

void command_line(std::string& out, const MenuItem::Command& command) {
    // Role 3 with action 0 goes out as 'R'; with action 7 it goes out as 'A' and still carries the
    // 3.
    const bool role_item = command.role && command.action == 0;
    out.push_back(role_item ? 'R' : 'A');
    append_field(out, role_item ? std::string("0") : std::to_string(command.action));
    append_field(out, command.role ? static_cast<std::int64_t>(*command.role) : -1);
    append_field(out, command.shortcut ? tk_menu_key_code(command.shortcut->key) : 0);
    append_field(out, command.shortcut ? tk_menu_modifiers(*command.shortcut) : 0);
    append_field(out, command.enabled ? 1 : 0);
    // An untitled role item shows the role's title, in the language in force.
    append_field(out, command.title.empty() && command.role
                          ? l10n_framework_text(spec_menu_role_title_key(*command.role))
                          : command.title);
    append_field(out, menu_glyph_of(command.icon));
    // -1 means no check state was given, which differs from 0, unchecked.
    append_field(out, command.checked ? (*command.checked ? 1 : 0) : -1);
    out.push_back('\n');
}

}  // namespace

std::int32_t tk_menu_key_code(std::string_view key) {
    if (key.size() == 1) {
        const auto c = static_cast<unsigned char>(key[0]);
        if (is_ascii_alpha(c)) return ascii_upper(static_cast<char>(c));
        if (is_ascii_digit(c)) return c;
    }
    const std::string name = ascii_lower(key);
    // The length test leaves a lone "f" to the letter case above. "F12" gives 0x70 + 12 - 1 =
    // 0x7B; "f25" and "f1x" fail here and end as 0.
    if (name.size() >= 2 && name[0] == 'f') {
        int number = 0;
        auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
        if (error == std::errc{} && end == name.data() + name.size() && number >= 1 && number <= 24) {
            return 0x70 + number - 1;
        }
    }
    for (const auto& [named, code] : kNamedKeys) {
        if (named == name) return code;
    }
    return 0;
}

// Primary and control share the lowest bit, so both together still give 1; control with shift
// gives 3.
std::int32_t tk_menu_modifiers(const MenuShortcut& shortcut) {
    return (shortcut.primary || shortcut.control ? 1 : 0) | (shortcut.shift ? 2 : 0) | (shortcut.alt ? 4 : 0);
}

// Nesting is shown by pairs, not by depth: a submenu holding one command gives an 'S', an 'A' and
// an 'E' line.
void tk_menu_text(const std::vector<MenuItem>& items, std::string& out) {
    for (const MenuItem& item : items) {
        if (const auto* command = std::get_if<MenuItem::Command>(&item.value)) {
            command_line(out, *command);
        } else if (const auto* submenu = std::get_if<MenuItem::Submenu>(&item.value)) {
            fixed_line(out, 'S', submenu->title);
            tk_menu_text(submenu->children, out);
            fixed_line(out, 'E', "");
        } else {
            fixed_line(out, '-', "");
        }
    }
}

}  // namespace vuro
