/*
 * Turns menu text into structures in two ways that share parse_menu_line. split_menu_bar cuts the
 * text into top-level menus but leaves each body as text, while parse_tray_menu builds the whole
 * tree with a stack and numbers its items. TrayMenu::choice later searches that tree to turn a
 * number back into what was chosen.
 */
#include "common/menu_text.hpp"

#include <charconv>

#include "common/list_text.hpp"

namespace vuro::xaml {

namespace {

std::string_view field(const std::vector<std::string_view>& fields, std::size_t index) {
    return index < fields.size() ? fields[index] : std::string_view{};
}

// The whole text must be one number that fits T: empty text, "12x", "+5" and an overflowing value
// all give none, and the caller then picks its default.
template <class T>
std::optional<T> decimal(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

MenuKind kind_of(std::string_view kind) {
    if (kind == "-") return MenuKind::Separator;
    if (kind == "S") return MenuKind::Open;
    if (kind == "E") return MenuKind::Close;
    if (kind == "A") return MenuKind::Action;
    return MenuKind::Role;
}

std::optional<std::pair<bool, std::uint64_t>> find_choice(const std::vector<TrayMenuNode>& nodes,
                                                          std::uint32_t command) {
    for (const auto& node : nodes) {
        // The kind is tested as well because separators and submenus keep command 0; item numbers
        // start at 1, so 0 finds nothing.
        if (node.kind == TrayMenuNode::Kind::Item && node.command == command) return std::pair{node.quit, node.action};
        if (auto inner = find_choice(node.children, command)) return inner;
    }
    return std::nullopt;
}

}  // namespace

MenuLine parse_menu_line(std::string_view line) {
    const auto fields = split_fields(line);
    MenuLine parsed;
    parsed.kind = kind_of(field(fields, 0));
    parsed.action = decimal<std::uint64_t>(field(fields, 1)).value_or(0);
    parsed.role = decimal<std::int32_t>(field(fields, 2)).value_or(-1);
    parsed.key = decimal<std::int32_t>(field(fields, 3)).value_or(0);
    parsed.modifiers = decimal<std::int32_t>(field(fields, 4)).value_or(0);
    parsed.enabled = field(fields, 5) != "0";
    parsed.label = std::string(field(fields, 6));
    parsed.glyph = std::string(field(fields, 7));
    // "0" gives false and "2" gives true; an empty, negative or malformed field leaves checked
    // without a value.
    if (auto check = decimal<std::int64_t>(field(fields, 8)); check && *check >= 0) parsed.checked = *check != 0;
    return parsed;
}

std::vector<TopLevelMenu> split_menu_bar(std::string_view text) {
    const auto lines = split_lines_dropping_empty_text(text);
    std::vector<TopLevelMenu> menus;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const MenuLine line = parse_menu_line(lines[i]);
        if (line.kind != MenuKind::Open) {
            menus.push_back({std::string(), std::string(lines[i]) + "\n"});
            continue;
        }
        TopLevelMenu menu{line.label, {}};
        // Depth counts the "S" lines still open, this one included. For S, A, S, A, E, E it runs
        // 1, 2, 1, 0: the inner S and E stay in the body, and the outer pair does not.
        int depth = 1;
        std::size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            const MenuKind kind = kind_of(field(split_fields(lines[j]), 0));
            if (kind == MenuKind::Open) ++depth;
            // The depth drops only on a Close line, as the second operand is not evaluated
            // otherwise.
            if (kind == MenuKind::Close && --depth == 0) break;
            menu.body.append(lines[j]).push_back('\n');
        }
        menus.push_back(std::move(menu));
        // Leaves i on the matching "E", which the loop's increment then skips; when there was
        // none, j is the line count and the outer loop ends.
        i = j;
    }
    return menus;
}

std::optional<std::pair<bool, std::uint64_t>> TrayMenu::choice(std::uint32_t command) const {
    return find_choice(items, command);
}

TrayMenu parse_tray_menu(std::string_view text) {
    // The bottom of the stack is the root; each open submenu sits above it.
    std::vector<TrayMenuNode> stack(1);
    std::uint32_t next_command = 1;
    // Needs at least two entries on the stack. The submenu is moved out before the pop destroys
    // its slot, and only then is back() the parent that receives it.
    auto close_innermost = [&] {
        TrayMenuNode submenu = std::move(stack.back());
        stack.pop_back();
        stack.back().children.push_back(std::move(submenu));
    };
    for (std::string_view raw : split_lines(text)) {
        if (raw.empty()) continue;
        const MenuLine line = parse_menu_line(raw);
        switch (line.kind) {
            case MenuKind::Separator: {
                TrayMenuNode separator;
                separator.kind = TrayMenuNode::Kind::Separator;
                stack.back().children.push_back(std::move(separator));
                break;
            }
            case MenuKind::Open: {
                TrayMenuNode submenu;
                submenu.kind = TrayMenuNode::Kind::Submenu;
                submenu.label = line.label;
                stack.push_back(std::move(submenu));
                break;
            }
            case MenuKind::Close:
                // A stray "E" at the root is ignored; closing there would pop the root itself.
                if (stack.size() > 1) close_innermost();
                break;
            case MenuKind::Action:
            case MenuKind::Role: {
                // Leaves before a number is taken, so dropped roles make no gaps: an action, a
                // role 3 and a role 8 give commands 1 and 2.
                if (line.kind == MenuKind::Role && line.role != quit_role) break;
                TrayMenuNode item;
                item.label = line.label;
                item.enabled = line.enabled;
                // The notification area checks only an exact "1".
                item.checked = field(split_fields(raw), 8) == "1";
                item.command = next_command++;
                item.quit = line.kind == MenuKind::Role;
                item.action = line.kind == MenuKind::Action ? line.action : 0;
                stack.back().children.push_back(std::move(item));
                break;
            }
        }
    }
    while (stack.size() > 1) close_innermost();
    // Submenus whose "E" never came have been folded into their parents by now, so the root holds
    // everything.
    return TrayMenu{std::move(stack.front().children)};
}

}  // namespace vuro::xaml
