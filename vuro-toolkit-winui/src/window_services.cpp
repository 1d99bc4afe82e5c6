/*
 * Carries out the application's window-level requests on the native layer: opening and changing
 * windows, menus, toolbars, status icons, dialogs, monitor data, snapshots and the clipboard.
 * Functions that take a root resolve it through the window registry, where an unknown root means
 * the main window, then translate model types into the flat numbers and C strings of the native
 * calls. The menu bar text is kept per thread, so windows opened later receive the menu set
 * earlier. Native calls differ in how they report success, so each result is tested by its own
 * rule.
 */
#include "vuro/toolkit/window_services.hpp"

#include <algorithm>
#include <array>
#include <variant>

#include <fmt/format.h>

#include "vuro/base/overloaded.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/toolkit/column_conversions.hpp"
#include "vuro/toolkit/command_bar_items.hpp"
#include "vuro/toolkit/menu_text.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/symbol_glyphs.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {
namespace {

struct MenuBarTag {};
using MenuBarText = ThreadLocal<std::string, MenuBarTag>;

VuroXamlChrome chrome_from(std::uint8_t title_bar, std::uint8_t shadow, std::uint8_t resizable, std::uint8_t backdrop,
                           const WindowPosition& position) {
    VuroXamlChrome chrome{};
    chrome.mode = title_bar;
    // Codes 3 and 4 are switches and become 0 and 1; the others become 2, meaning that the code
    // itself is passed on in backdrop. So 3 gives the pair 0, 0, 4 gives 1, 0 and 1 gives 2, 1.
    chrome.backdrop_enabled = backdrop == 3 ? 0 : backdrop == 4 ? 1 : 2;
    chrome.backdrop = chrome.backdrop_enabled == 2 ? backdrop : 0;
    chrome.keep_frame = shadow;
    chrome.resizable = resizable;
    // For the first two cases x and y keep the zeros from the initialiser; position tells the
    // native side which case it has.
    std::visit(Overloaded{
                   [&](const WindowPosition::Default&) { chrome.position = 0; },
                   [&](const WindowPosition::Centered&) { chrome.position = 1; },
                   [&](const WindowPosition::At& at) {
                       chrome.position = 2;
                       chrome.x = at.x;
                       chrome.y = at.y;
                   },
               },
               position.value);
    return chrome;
}

CommandBarSymbol command_bar_symbol(const std::optional<MenuIcon>& icon) {
    if (!icon) return std::monostate{};
    // The explicit return type makes each icon alternative convert to the same variant, so one
    // that CommandBarSymbol cannot hold fails to compile.
    return std::visit([](const auto& value) -> CommandBarSymbol { return value; }, icon->value);
}

// Copies the shared fields, then maps the item's kind to the bar's own kind. The visit has no
// catch-all, so a new toolbar kind must be given a case here before it compiles.
CommandBarItem command_bar_item(const ToolbarItem& item) {
    CommandBarItem out;
    out.id = item.id;
    out.title = item.title;
    out.subtitle = item.subtitle;
    out.symbol = command_bar_symbol(item.icon);
    out.action_id = item.action;
    out.enabled = item.enabled;
    // The bar's display and placement codes are the model's enumerators.
    out.display = static_cast<std::uint8_t>(item.display);
    out.placement = static_cast<std::uint8_t>(item.placement);
    out.kind = std::visit(
        Overloaded{
            [](const ToolbarButton&) -> CommandBarItem::Kind { return CommandBarItem::Button{}; },
            [](const ToolbarToggle& toggle) -> CommandBarItem::Kind { return CommandBarItem::Toggle{toggle.checked}; },
            [](const ToolbarMenu& menu) -> CommandBarItem::Kind { return CommandBarItem::Menu{menu.items}; },
            [](const ToolbarField& field) -> CommandBarItem::Kind {
                return CommandBarItem::Field{field.value, field.placeholder, field.suggestions};
            },
            [](const ToolbarSegmented& group) -> CommandBarItem::Kind {
                CommandBarItem::Picker out;
                for (const ToolbarSegment& segment : group.segments) {
                    out.options.push_back({segment.title, command_bar_symbol(segment.icon)});
                }
                // Capped before the narrowing cast: without the cap, 4294967296 would wrap to 0
                // and pick the first option, while now it becomes 4294967295.
                out.selected = static_cast<std::uint32_t>(std::min<std::uint64_t>(group.selected, 0xFFFFFFFFu));
                return out;
            },
            [](const ToolbarLabel&) -> CommandBarItem::Kind { return CommandBarItem::Label{}; },
            [](const ToolbarSeparator&) -> CommandBarItem::Kind { return CommandBarItem::Separator{}; },
        },
        item.kind);
    return out;
}

}  // namespace

void tk_caption_buttons_follow_locale() {
    reactive_effect_new(
        [] {
            // The texts and the direction are read inside the effect, so that a run after a locale
            // change picks up the new ones. Named strings keep the pointers valid for the native
            // call below.
            const std::string minimize = tk_c_text(l10n_framework_text("vuro_minimize"));
            const std::string close = tk_c_text(l10n_framework_text("vuro_close"));
            vuro_xaml_set_caption_buttons(app_is_rtl() ? 1 : 0, minimize.c_str(), "", close.c_str());
        },
        1);
}

void tk_native_language_follows_locale() {
    // The signal has to be read inside the effect, as that read is what ties the effect to later
    // locale changes.
    reactive_effect_new([] { vuro_xaml_set_language(tk_c_text(l10n_locale_signal().get()).c_str()); }, 1);
}

VuroXamlChrome tk_window_chrome(const AppDescription& d) {
    return chrome_from(d.title_bar, d.shadow, d.resizable, d.backdrop, d.position);
}

// Opens a secondary window and returns its root, or nothing if the native window could not be
// made. The order is create, give it the menu, register, then show.
std::optional<VuroXamlHandle> tk_window_open(PackedNode node, const WindowSpec& spec, bool menu_less) {
    // These windows use fixed settings: the backdrop code 3 turns into backdrop_enabled 0. From
    // the frame just the position is taken; the size comes from the spec's width and height.
    const VuroXamlChrome chrome = chrome_from(
        0, 1, 1, 3, spec.frame ? WindowPosition{WindowPosition::At{spec.frame->x, spec.frame->y}} : WindowPosition{});
    VuroXamlWindow* window = vuro_xaml_window_new2(tk_c_text(spec.title).c_str(), tk_screen_pixels(spec.width),
                                                   tk_screen_pixels(spec.height), node, menu_less ? 1 : 0, &chrome);
    // Leaves before registration, so a failed window never enters the registry.
    if (window == nullptr) return std::nullopt;
    VuroXamlHandle root = vuro_xaml_window_lookup(window);
    const std::string menu = MenuBarText::get();
    if (!menu_less && !menu.empty()) vuro_xaml_window_set_menu(window, menu.c_str());
    // Registered before it is shown: a callback that looks up this root during the show would
    // otherwise be given the main window.
    tk_secondary_window_add({window, root, node, menu_less});
    vuro_xaml_window_show(window);
    return root;
}

// Applies one command to the window that owns root. A root without a secondary entry reaches the
// main window, and with no window at all the command is dropped.
void tk_window_apply(VuroXamlHandle root, const WindowCommand& command) {
    VuroXamlWindow* window = tk_window_for(root);
    if (window == nullptr) return;
    // Seven on/off commands share one native call and differ just in the kind number, 0 to 6.
    const auto style = [&](std::int32_t kind, bool on) { vuro_xaml_window_set_style(window, kind, on ? 1 : 0); };
    std::visit(Overloaded{
                   [&](const WindowCommand::SetState& s) { vuro_xaml_window_set_state(window, s.state); },
                   [&](const WindowCommand::ExcludeFromCapture& c) {
                       vuro_xaml_window_set_capture_excluded(window, c.on ? 1 : 0);
                   },
                   [&](const WindowCommand::MoveResize& m) {
                       // Position and size are each optional. A missing one is sent as filler
                       // together with flag 0, so a command that only moves the window passes 1
                       // for the position and 0 for the size.
                       const auto position = m.position.value_or(std::pair{0.0, 0.0});
                       const Size size = m.size.value_or(Size{});
                       vuro_xaml_window_resize(window, m.position ? 1 : 0, position.first, position.second,
                                               m.size ? 1 : 0, size.width, size.height);
                   },
                   [&](const WindowCommand::SetSizeLimits& l) {
                       // This call has no flags, so a missing limit is sent as a default Size.
                       const Size minimum = l.minimum.value_or(Size{});
                       const Size maximum = l.maximum.value_or(Size{});
                       vuro_xaml_window_set_frame(window, minimum.width, minimum.height, maximum.width, maximum.height);
                   },
                   [&](const WindowCommand::KeepOnTop& c) { style(0, c.on); },
                   [](const WindowCommand::Reserved&) {},
                   [&](const WindowCommand::HideFromTaskbar& c) { style(1, c.on); },
                   [&](const WindowCommand::Resizable& c) { style(2, c.on); },
                   [&](const WindowCommand::Minimizable& c) { style(3, c.on); },
                   [&](const WindowCommand::Maximizable& c) { style(4, c.on); },
                   [&](const WindowCommand::Closable& c) { style(5, c.on); },
                   [&](const WindowCommand::Visible& c) { style(6, c.on); },
                   [&](const WindowCommand::SetTheme& t) {
                       // Themes 0 and 1 pass through, and any other value becomes -1.
                       vuro_xaml_window_set_theme(window, t.theme == 0 ? 0 : t.theme == 1 ? 1 : -1);
                   },
                   [&](const WindowCommand::Flash& f) { vuro_xaml_window_flash(window, f.until_foreground ? 1 : 0); },
               },
               command.value);
}

std::optional<Rect> tk_window_frame(VuroXamlHandle root) {
    VuroXamlWindow* window = tk_window_for(root);
    if (window == nullptr) return std::nullopt;
    VuroXamlWindowRect rect{};
    // Here zero means failure, the opposite of the snapshot and bytes calls further down.
    if (vuro_xaml_window_frame(window, &rect) == 0) return std::nullopt;
    return Rect{rect.x, rect.y, rect.width, rect.height};
}

// Sets the menu on the main window and on those open secondary windows that were not created
// without one.
void tk_set_menu_bar(const std::vector<MenuItem>& items) {
    std::string text;
    tk_menu_text(items, text);
    // Stored as well as sent, so that tk_window_open can give the same menu to windows created
    // afterwards.
    MenuBarText::get() = text;
    vuro_xaml_set_menu_bar(tk_main_window(), text.c_str());
    // Iterates over a copy of the list, so the registry is not borrowed during the native calls.
    for (const SecondaryWindowEntry& entry : tk_secondary_windows()) {
        if (!entry.menu_less) vuro_xaml_window_set_menu(entry.window, text.c_str());
    }
}

void tk_set_context_menu(VuroXamlHandle element, const std::vector<MenuItem>& items) {
    std::string text;
    tk_menu_text(items, text);
    vuro_xaml_set_context_menu(element, text.c_str());
}

// Replaces the toolbar items of the window behind root and returns how many entries were passed
// on, or 0 when there is no window.
std::uint32_t tk_set_toolbar(VuroXamlHandle root, const std::vector<ToolbarEntry>& items) {
    // Asked separately because tk_window_for falls back to the main window and does not tell which
    // case applied.
    const bool secondary = tk_secondary_window(root).has_value();
    VuroXamlWindow* window = tk_window_for(root);
    if (window == nullptr) return 0;
    std::vector<CommandBarEntry> entries;
    for (const ToolbarEntry& entry : items) {
        // The position is clamped to the 32-bit range of the native side, so a large value ends at
        // the limit and does not wrap.
        entries.push_back({command_bar_item(entry.item), tk_clamp_i32(double(entry.position)), entry.removal});
    }
    tk_toolbar_set_items(window, secondary, entries);
    return static_cast<std::uint32_t>(entries.size());
}

void tk_update_toolbar_item(VuroXamlHandle root, const ToolbarItemUpdate& update) {
    VuroXamlWindow* window = tk_window_for(root);
    if (window == nullptr) return;
    // Held in a named string because the pointer is used by whichever branch runs below.
    const std::string id = tk_c_text(update.id);
    std::visit(Overloaded{
                   [&](const ToolbarItemUpdate::Focus&) { vuro_xaml_toolbar_focus_item(window, id.c_str()); },
                   [&](const ToolbarItemUpdate::Value& t) {
                       vuro_xaml_toolbar_set_text(window, id.c_str(), tk_c_text(t.text).c_str());
                   },
                   [&](const ToolbarItemUpdate::Checked& c) {
                       vuro_xaml_toolbar_set_checked(window, id.c_str(), c.checked ? 1 : 0);
                   },
                   [&](const ToolbarItemUpdate::Selected& s) {
                       vuro_xaml_toolbar_set_selected(window, id.c_str(), tk_clamp_i32(double(s.index)));
                   },
                   [&](const ToolbarItemUpdate::Enabled& e) {
                       vuro_xaml_toolbar_set_enabled(window, id.c_str(), e.enabled ? 1 : 0);
                   },
                   [&](const ToolbarItemUpdate::Suggestions& s) {
                       // The native box splits at U+001F; one inside an entry would cut it in two.
                       std::vector<std::string> entries;
                       for (const std::string& entry : s.suggestions) {
                           entries.push_back(entry);
                           // Works on the copy just pushed, as the update itself is const. An
                           // entry "a", U+001F, "b" is sent as "a b" and stays one suggestion.
                           std::replace(entries.back().begin(), entries.back().end(), '\x1f', ' ');
                       }
                       vuro_xaml_toolbar_set_suggestions(window, id.c_str(),
                                                         tk_c_text(tk_join_texts(entries, "\x1f")).c_str());
                   },
                   [](const ToolbarItemUpdate::Title&) {},
                   [](const ToolbarItemUpdate::Placeholder&) {},
               },
               update.change);
}

// Brings the native status icons in line with the given list: each icon is added or updated by id,
// then the full list of ids is handed over as the set to retain.
void tk_set_status_icons(const std::vector<StatusIcon>& icons) {
    std::vector<std::string> ids;
    for (const StatusIcon& icon : icons) {
        std::string glyph;
        std::string image;
        // The icon holds one alternative at a time, so at most one of glyph and image is filled
        // and the other is sent empty.
        if (const auto* symbol = std::get_if<StatusSymbol>(&icon.icon)) glyph = tk_icon_glyph(symbol->name);
        if (const auto* name = std::get_if<std::string>(&icon.icon)) image = tk_image_path_text(*name);
        std::string menu;
        tk_menu_text(icon.menu, menu);
        ids.push_back(tk_c_text(icon.id));
        // The tooltip falls back to the title when it is empty. The id pointer comes from the
        // vector, which outlives the call.
        vuro_xaml_status_icon_set(ids.back().c_str(),
                                  tk_c_text(icon.tooltip.empty() ? icon.title : icon.tooltip).c_str(), glyph.c_str(),
                                  image.c_str(), icon.template_image, icon.action, menu.c_str());
    }
    // Has to come after the loop, when ids names each icon of the new list.
    vuro_xaml_status_icons_retain(tk_join_texts(ids, "\n").c_str());
}

// The Windows table, answered for what the Linux layer really does: the
// launcher entry carries a count but no dot, no capture can be refused, and
// a window's theme reaches its content but not the desktop's frame.
// Announcements reach a listening screen reader as the Windows ones do.
std::uint8_t tk_capability_level(std::uint8_t code) {
    // Codes listed here answer 1, those in the next table answer 2, and a code in neither table
    // answers 0 unless a rule below says otherwise. The array sizes are spelled out, so adding a
    // code means raising the size too.
    static constexpr std::array<std::uint8_t, 10> kPartly{2, 5, 6, 20, 28, 46, 50, 60, 77, 89};
    static constexpr std::array<std::uint8_t, 26> kUnsupported{7,  14, 15, 17, 18, 23, 24, 26, 31, 32, 36, 37, 38,
                                                               47, 48, 54, 55, 59, 66, 68, 71, 72, 73, 81, 86, 90};
    // Codes past 90 are unknown to the tables and would otherwise fall through to 0.
    if (code > 90) return 2;
    if (std::ranges::find(kPartly, code) != kPartly.end()) return 1;
    if (std::ranges::find(kUnsupported, code) != kUnsupported.end()) return 2;
    // Code 82 is in neither table, so it gets here and is decided at run time: 0 when the native
    // check answers nonzero, otherwise 2.
    if (code == 82) return vuro_xaml_os_build_is_recent() != 0 ? 0 : 2;
    return 0;
}

std::vector<MonitorInfo> tk_monitors() {
    // The first call asks just for the count. A negative answer is raised to 0, as the cast to
    // size_t would turn it into an enormous allocation.
    const std::int32_t count = std::max(vuro_xaml_monitors(nullptr, 0), 0);
    std::vector<VuroXamlMonitor> records(static_cast<std::size_t>(count));
    // Preset so that a record whose scale the native call leaves alone reads as unscaled, not as
    // 0.
    for (auto& record : records) record.scale = 1.0;
    const std::int32_t filled = std::max(vuro_xaml_monitors(records.data(), count), 0);
    // Monitors can come or go between the two calls. With room for 2, an answer of 3 keeps 2 and
    // an answer of 1 keeps 1, so no record outside the buffer or unfilled is read.
    const auto kept = static_cast<std::size_t>(std::min(filled, count));
    std::vector<MonitorInfo> monitors;
    for (const MonitorRecord& record : tk_monitor_records(records.data(), kept)) {
        monitors.push_back({record.frame, record.work_area, record.scale, record.name});
    }
    return monitors;
}

// Converts device-independent units to pixels with the primary monitor's scale: 800 at a scale of
// 1.5 gives 1200. Without a primary monitor the scale is 1.
std::int32_t tk_screen_pixels(double dips) {
    const std::int32_t count = std::max(vuro_xaml_monitors(nullptr, 0), 0);
    std::vector<VuroXamlMonitor> records(static_cast<std::size_t>(count));
    const auto filled =
        static_cast<std::size_t>(std::min(std::max(vuro_xaml_monitors(records.data(), count), 0), count));
    double scale = 1.0;
    for (std::size_t i = 0; i < filled; ++i) {
        // A scale of zero or less is passed over, since it would collapse the size or turn it
        // negative.
        if (records[i].primary != 0 && records[i].scale > 0) scale = records[i].scale;
    }
    return tk_clamp_i32(dips * scale);
}

// Captures the window behind root and returns the bytes, or an error text saying which step
// failed.
std::expected<std::vector<std::uint8_t>, std::string> tk_snapshot(VuroXamlHandle root) {
    // The entry is needed here, and not just the window, because secondary windows are captured by
    // a different native function.
    auto secondary = tk_secondary_window(root);
    VuroXamlWindow* window = secondary ? secondary->window : tk_main_window();
    if (window == nullptr) return std::unexpected("no window");
    const std::int32_t status =
        secondary ? vuro_xaml_snapshot_window2(window, nullptr) : vuro_xaml_snapshot_window(window, nullptr);
    if (status != 0) return std::unexpected(fmt::format("snapshot failed (rc={})", status));
    VuroXamlBytes bytes{};
    // The bytes are fetched after the capture has succeeded. A null pointer counts as failure even
    // when the call reports success, and both cases give the fixed code 1, not the native one.
    if (vuro_xaml_bytes_view(window, &bytes) != 0 || bytes.data == nullptr) {
        return std::unexpected(fmt::format("snapshot failed (rc={})", 1));
    }
    const auto* data = static_cast<const std::uint8_t*>(bytes.data);
    // Copied into the result, so the caller does not depend on the native buffer.
    return std::vector<std::uint8_t>(data, data + bytes.length);
}

// Unlike tk_snapshot this copies nothing and captures nothing: it passes on the address and length
// of the native bytes. The caller does not own that memory, and the address can be 0 when the
// native call succeeds with a null pointer.
std::optional<NativeBytesView> tk_main_window_view() {
    VuroXamlWindow* window = tk_main_window();
    if (window == nullptr) return std::nullopt;
    VuroXamlBytes bytes{};
    if (vuro_xaml_bytes_view(window, &bytes) != 0) return std::nullopt;
    return NativeBytesView{reinterpret_cast<std::uintptr_t>(bytes.data), bytes.length};
}

std::optional<std::uint64_t> tk_main_window_drawn_frames(bool request) {
    VuroXamlWindow* window = tk_main_window();
    if (window == nullptr) return std::nullopt;
    const std::int64_t frames = vuro_xaml_window_drawn_frames(window, request ? 1 : 0);
    // A negative count signals failure and must be caught before the cast, where -1 would become a
    // huge frame number.
    if (frames < 0) return std::nullopt;
    return static_cast<std::uint64_t>(frames);
}

std::optional<std::pair<double, double>> tk_main_window_content_offset() {
    VuroXamlWindow* window = tk_main_window();
    double x = 0;
    double y = 0;
    // The null test comes first and short-circuits, so the native call is not made without a
    // window.
    if (window == nullptr || vuro_xaml_window_content_offset(window, &x, &y) != 0) return std::nullopt;
    return std::pair(x, y);
}

// The braces build a vector with one element of value 0, not an empty one.
std::vector<std::uint8_t> tk_platform_codes() { return {0}; }

// Shows a dialog, prompt or file picker for request_id, which is passed along with each native
// call. Nothing is returned here.
void tk_present(std::uint64_t request_id, const PresentSpec& spec, VuroXamlHandle over) {
    // Without an over element the native call gets a null window. An over element that belongs to
    // no secondary window gets the main one, through tk_window_for.
    VuroXamlWindow* window = over != nullptr ? tk_window_for(over) : nullptr;
    // Returns a temporary string, which lives until the end of the full native call; storing its
    // c_str() in a variable first would leave a dangling pointer.
    const auto text = [](std::string_view value) { return tk_c_text(value); };
    std::visit(Overloaded{
                   [&](const PresentSpec::Dialog& d) {
                       // A missing message is sent as empty text. Labels and roles are two
                       // separate strings built from the same spec, so they describe the same
                       // buttons.
                       vuro_xaml_present_dialog(request_id, text(d.title).c_str(), text(d.message.value_or("")).c_str(),
                                                text(spec_present_button_labels(spec)).c_str(),
                                                text(spec_present_button_roles(spec)).c_str(), window);
                   },
                   [&](const PresentSpec::Prompt& p) {
                       vuro_xaml_present_prompt(request_id, text(p.title).c_str(), text(p.message.value_or("")).c_str(),
                                                text(p.placeholder).c_str(), text(p.default_text).c_str(),
                                                text(p.accept_label).c_str(), text(p.cancel_label).c_str(), window);
                   },
                   [&](const PresentSpec::FileOpen& f) {
                       vuro_xaml_present_file_open(request_id, text(f.title).c_str(),
                                                   text(spec_present_filters(spec)).c_str(), f.multiple ? 1 : 0,
                                                   window);
                   },
                   [&](const PresentSpec::FolderOpen& f) {
                       vuro_xaml_present_folder_open(request_id, text(f.title).c_str(), window);
                   },
                   [&](const PresentSpec::FileSave& f) {
                       vuro_xaml_present_file_save(request_id, text(f.title).c_str(), text(f.suggested_name).c_str(),
                                                   text(spec_present_filters(spec)).c_str(), window);
                   },
               },
               spec.value);
}

// This call reports success with exactly 1, so other nonzero answers count as failure too.
bool tk_clipboard_set_text(std::string_view text) { return vuro_xaml_clipboard_set_text(tk_c_text(text).c_str()) == 1; }

bool tk_toggle_sidebar() { return vuro_xaml_toggle_sidebar() == 1; }

}  // namespace vuro
