// The capabilities a toolkit may or may not support, one code each (0 to 90,
// in the order of `kCapNames`), and the snapshot of their levels that every
// conformance report carries, ordered by name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/script_protocol/reports.hpp"

namespace vuro::script {

inline constexpr std::array<std::string_view, 91> kCapNames{
    "SearchField",
    "ComboBox",
    "Stepper",
    "DateTimePicker",
    "ColorPicker",
    "PullRefresh",
    "Pager",
    "PullRefreshGesture",
    "DragDrop",
    "DragExternalImport",
    "DragExternalExport",
    "DragMultipleItems",
    "DragFileReferences",
    "DragDeferredReceipt",
    "DragFilePromises",
    "DragExternalMove",
    "ListRecycling",
    "UndoBridge",
    "EditBridge",
    "ListReorder",
    "NavReorder",
    "ListDelete",
    "ListSwipeActions",
    "ListEditing",
    "ListItem",
    "Tree",
    "TreeMove",
    "TreeSections",
    "BaselineAlignment",
    "TextRuns",
    "TextLinks",
    "Lottie",
    "NativeSymbols",
    "Snapshot",
    "NavSplit",
    "NavTabs",
    "NavTabsAdaptive",
    "NavRepresent",
    "NavContentList",
    "NavHeader",
    "Appearance",
    "AppMenu",
    "Dialogs",
    "FileDialogs",
    "FolderDialog",
    "Animation",
    "Cover",
    "CoverSheet",
    "StatusBarHidden",
    "TextEditable",
    "TextSelectable",
    "TextSpellCheck",
    "MultiWindow",
    "AppBadgeCount",
    "AppBadgeText",
    "AppBadgeDot",
    "Toolbar",
    "ToolbarSearch",
    "Inspector",
    "Split",
    "Cursor",
    "FontList",
    "ReduceMotion",
    "Announce",
    "ImageDecode",
    "ImageEncode",
    "ImageProperties",
    "CanvasBitmap",
    "CanvasPdf",
    "WindowStates",
    "WindowFullscreen",
    "ContentProtection",
    "WindowTabbing",
    "DockMenu",
    "WindowGeometry",
    "WindowPosition",
    "WindowLevel",
    "WindowAppearance",
    "RequestAttention",
    "FramelessWindow",
    "OverlayTitleBar",
    "TransparentWindow",
    "WindowMaterial",
    "DragRegion",
    "StatusItem",
    "AppProgress",
    "DockVisibility",
    "Monitors",
    "DynamicShortcuts",
    "ListSections",
    "ShareActions",
};

// Level 2: the toolkit does not support the capability.
inline constexpr std::uint8_t kCapUnsupported = 2;

// Every capability with the level `level_of` answers for its code, by name.
std::vector<ConformanceCap> conformance_caps_snapshot(const SharedFn<std::uint8_t(std::uint8_t)>& level_of);

}  // namespace vuro::script
