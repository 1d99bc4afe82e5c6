// The value of every input or control event that reaches a node: a tagged
// union of 55 variants whose index is the event's number (handlers select on
// it). Producers move it into the driver's queue; handlers see it by const
// reference and copy it (deep) when they keep it past the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/core/image_record.hpp"
#include "vuro/spec/presentation.hpp"

namespace vuro {

enum class GestureKind : std::uint8_t { Tap = 0, LongPress = 1, Drag = 2, Hover = 3, Pinch = 4, Rotate = 5, Pan = 6 };

// "Tap", "LongPress", ... exactly as messages show them.
std::string_view gesture_kind_name(GestureKind kind);

// How a node's native view joins the Tab order: not at all, as a stop of its
// own, or as one tab of a row whose selected tab is the row's one stop and
// whose other tabs the arrow keys reach.
enum class TabStop : std::uint8_t { None = 0, Own = 1, RowTab = 2 };

// Gesture phases: 0 began, 1 changed, 2 ended; for a hover 0 entered, 1 moved, 2 left.
struct PieceEvent {
    struct Pressed {};  // 0
    struct TextChanged {
        std::string text;
    };  // 1
    struct Submitted {
        bool shift = false;  // Enter was pressed with Shift
    };                       // 2
    struct ToggleChanged {
        std::uint8_t on = 0;
    };  // 3
    struct SliderChanged {
        double value = 0;
    };  // 4
    struct SliderFinal {
        double value = 0;
    };  // 5: after 4 when the change is final
    struct ItemSelected {
        std::uint64_t index = 0;
    };  // 6
    struct RowActivated {
        std::uint64_t index = 0;
    };  // 7
    struct UndoRequest {
        std::uint8_t command = 0;
    };  // 8: 0 undo, 1 redo
    struct EditRequest {
        std::uint8_t command = 0;
    };  // 9
    struct RowsSelected {
        std::vector<std::uint64_t> rows;
    };  // 10
    struct FocusChanged {
        bool focused = false;
    };  // 11
    struct Tap {
        double x = 0, y = 0;
    };  // 12
    struct LinkActivated {
        std::string link;
    };  // 13
    struct LongPress {
        double x = 0, y = 0;
    };  // 14
    struct ContextMenuRequest {
        double x = 0, y = 0, screen_x = 0, screen_y = 0;
    };  // 15
    struct Drag {
        double x = 0, y = 0, translation_x = 0, translation_y = 0;
        std::uint8_t phase = 0;
    };  // 16
    struct Pinch {
        double value = 0, x = 0, y = 0;
        std::uint8_t phase = 0;
    };  // 17
    struct Rotate {
        double value = 0, x = 0, y = 0;
        std::uint8_t phase = 0;
    };  // 18
    struct Pan {
        double x = 0, y = 0, translation_x = 0, translation_y = 0;
        std::uint8_t phase = 0;
    };  // 19
    struct Hover {
        double x = 0, y = 0;
        std::uint8_t phase = 0;
    };  // 20
    struct ToolkitPair {
        double a = 0, b = 0;
    };  // 21
    struct Resized {
        double width = 0, height = 0;
    };  // 22: canvas, cover, navigation page
    struct DismissRequest {
        std::uint8_t flag = 0;
    };  // 23
    struct NavSelection {
        std::uint8_t route = 0;
    };                     // 24
    struct Key {           // 25
        std::string name;  // "ArrowDown", "Escape" ...
        std::optional<std::string> text;
        std::uint8_t modifiers = 0;
    };
    struct ToolkitWords {
        std::uint64_t a = 0, b = 0, c = 0;
    };  // 26
    struct WindowResized {
        double width = 0, height = 0;
    };  // 27
    struct OpenPath {
        std::string path;
    };  // 28
    struct PresentationResult {
        PresentAnswer answer;
        std::uint64_t request_id = 0;
    };  // 29
    struct ImageCached {
        std::uint64_t token = 0;
        std::optional<ImageRecord> record;
    };  // 30
    struct BitmapExported {
        std::optional<std::vector<std::uint8_t>> bytes;
        std::uint64_t token = 0;
    };                       // 31
    struct VectorRendered {  // 32
        std::uint64_t token = 0;
        std::uint64_t image_id = 0;
        std::optional<ImageRecord> record;
        std::optional<std::string> error;
    };
    struct TextResult {
        std::uint8_t selector = 0;
        std::string text;
        std::uint64_t token = 0;
    };  // 33
    struct Named {
        std::string text;
        std::string_view name;
        double number = 0;
    };  // 34: name is static text
    struct MenuAction {
        std::uint64_t action_id = 0;
    };                         // 35
    struct ToolbarItemEvent {  // 36
        struct Press {};
        std::variant<Press, std::string, bool, std::uint64_t> value;
        std::uint64_t item_key = 0;
    };
    struct SidebarText {
        std::string text;
    };  // 37
    struct SidebarValue {
        std::uint64_t value = 0;
    };  // 38
    struct ToolkitValue {
        std::uint64_t value = 0;
    };  // 39
    struct SidebarInput {
        std::string text;
    };  // 40
    struct Lifecycle {
        std::uint8_t phase = 0;
    };                         // 41
    struct CloseRequested {};  // 42
    struct WindowActivation {
        std::uint8_t active = 0;
    };  // 43
    struct WindowStateChanged {
        std::uint8_t state = 0;
    };  // 44: 0 normal, 1 minimised, 2 maximised, 3 full screen
    struct ListPair {
        std::uint64_t a = 0, b = 0;
    };  // 45
    struct ToolkitMixed {
        std::uint64_t a = 0, b = 0;
        double c = 0, d = 0;
    };  // 46
    struct ListValue {
        std::uint64_t value = 0;
    };                        // 47
    struct ToolkitSignal {};  // 48
    struct RowAction {
        std::uint64_t a = 0, b = 0;
        std::uint8_t second = 0;
    };                      // 49: the flag picks the action
    struct CoverClosed {};  // 50
    struct ToolkitByte {
        std::uint8_t value = 0;
    };  // 51
    struct TreeRowFlag {
        std::uint64_t row = 0;
        std::uint8_t flag = 0;
    };  // 52
    struct TreeRowMoved {
        std::uint64_t source = 0;
        std::optional<std::uint64_t> new_parent;
        std::optional<std::uint64_t> position;
    };  // 53: none names no index
    struct TreeRows {
        std::vector<std::uint64_t> rows;
    };  // 54

    using Value =
        std::variant<Pressed, TextChanged, Submitted, ToggleChanged, SliderChanged, SliderFinal, ItemSelected,
                     RowActivated, UndoRequest, EditRequest, RowsSelected, FocusChanged, Tap, LinkActivated, LongPress,
                     ContextMenuRequest, Drag, Pinch, Rotate, Pan, Hover, ToolkitPair, Resized, DismissRequest,
                     NavSelection, Key, ToolkitWords, WindowResized, OpenPath, PresentationResult, ImageCached,
                     BitmapExported, VectorRendered, TextResult, Named, MenuAction, ToolbarItemEvent, SidebarText,
                     SidebarValue, ToolkitValue, SidebarInput, Lifecycle, CloseRequested, WindowActivation,
                     WindowStateChanged, ListPair, ToolkitMixed, ListValue, ToolkitSignal, RowAction, CoverClosed,
                     ToolkitByte, TreeRowFlag, TreeRowMoved, TreeRows>;

    Value value;

    PieceEvent() = default;
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, PieceEvent> && std::is_constructible_v<Value, T&&>)
        PieceEvent(T&& payload)
        : value(std::forward<T>(payload)) {}  // NOLINT: implicit from a payload

    // The variant number, 0 to 54.
    std::size_t tag() const { return value.index(); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value);
    }
};

inline constexpr std::size_t kPieceEventVariants = std::variant_size_v<PieceEvent::Value>;
static_assert(kPieceEventVariants == 55);

// Deep copy: texts, byte strings and lists get storage of their own.
PieceEvent tree_event_clone(const PieceEvent& event);
PieceEvent::Key tree_event_text_payload_clone(const PieceEvent::Key& key);

// The gesture kind a gesture event carries (variants 12, 14 and 16 to 20).
std::optional<GestureKind> gesture_of_event(const PieceEvent& event);

}  // namespace vuro
