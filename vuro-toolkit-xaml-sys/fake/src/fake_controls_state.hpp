// The recording layer's state of its controls, one record per element.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/nav_texts.hpp"
#include "common/tree_model.hpp"
#include "vuro/xaml/canvas.h"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/images.h"
#include "vuro/xaml/list.h"
#include "vuro/xaml/navigation.h"
#include "vuro/xaml/tree.h"

namespace vuro::xaml::fake {

struct FocusWatch {
    VuroCtx ctx = 0;
    VuroXamlFocusCallback callback = nullptr;
    std::shared_ptr<bool> active;  // null: always reports
};

struct GestureWatch {
    VuroCtx ctx = 0;
    std::int32_t kind = 0;
    VuroXamlGestureCallback callback = nullptr;
};

struct LinkRun {
    std::string target;
    VuroCtx ctx = 0;
};

struct FakeRowAction {
    std::int32_t side = 0;
    std::int32_t index = 0;
    std::uint64_t key = 0;
    std::string text;  // as fake::row_actions shows it
};

struct ControlRecord {
    std::map<std::string, std::string, std::less<>> props;
    VuroCtx ctx = 0;
    VuroXamlCtxCallback click = nullptr;
    VuroXamlTextCallback text = nullptr;
    VuroXamlIntCallback index = nullptr;
    VuroXamlSliderCallback slider = nullptr;
    VuroXamlColorCallback color = nullptr;
    VuroXamlDateCallback date = nullptr;
    VuroXamlTimeCallback time = nullptr;
    std::shared_ptr<bool> active;  // text fields: reports while true
    std::vector<FocusWatch> focus;
    std::vector<GestureWatch> gestures;
    std::vector<LinkRun> links;
    VuroXamlCanvasFilter key_filter = nullptr;
    VuroXamlCanvasFilter text_filter = nullptr;
    // Virtualised lists: the cells and pinned header a test placed.
    std::vector<VuroListCellInfo> list_cells;
    std::int32_t pinned_row = -1;
    VuroXamlHandle pinned_host = nullptr;
    double pinned_width = 0;
    // Each row's height: the estimate until a placed cell showing it is bound.
    double row_estimate = 44;
    std::vector<double> row_heights;
    // Row actions by cell: described (begin..add) and installed (end).
    std::map<VuroXamlHandle, std::vector<FakeRowAction>> describing_actions;
    std::map<VuroXamlHandle, std::vector<FakeRowAction>> row_actions;
    VuroListRowActionCallback on_row_action = nullptr;
    VuroListDropIndexCallback on_drop_index = nullptr;
    VuroListMoveRowCallback on_move_row = nullptr;
    VuroXamlCanvasEvent canvas_event = nullptr;
};

struct FakeTree {
    VuroCtx ctx = 0;
    bool selectable = true;
    VuroTreeExpandCallback on_expand = nullptr;
    VuroTreeSelectCallback on_select = nullptr;
    VuroTreeLayoutCallback on_layout = nullptr;
    VuroXamlHandle handle = nullptr;
    TreeModel model;
    std::map<std::uint64_t, int> canvases;  // node id to canvas element id
    std::vector<std::uint64_t> selection;
    double width = 0;
};

// A navigation view (either form) or a nav list.
struct FakeNav {
    VuroCtx ctx = 0;
    bool tabs = false;
    bool list = false;
    VuroNavSelectCallback on_select = nullptr;
    VuroNavSizeCallback on_size = nullptr;
    VuroXamlCtxCallback on_back = nullptr;
    VuroNavTabCallback on_tab = nullptr;
    int content = 0;  // the content host's element
    std::vector<NavMenuItem> items;
    std::int32_t selected = -1;                                  // item index, tab position or list row
    std::vector<std::pair<std::string, std::string>> tab_strip;  // (id, title)
    std::vector<NavListEntry> entries;
};

struct ControlsState {
    std::map<int, ControlRecord> records;
    std::map<VuroXamlHandle, std::shared_ptr<bool>> field_active;
    VuroCtx link_context = 0;
    VuroXamlTextCallback link_handler = nullptr;
    VuroXamlImageFetcher fetcher = nullptr;
    std::uint64_t next_fetch = 1;
    std::map<std::uint64_t, int> pending_fetches;          // request to image element id
    std::vector<std::pair<int, std::string>> shown_menus;  // element id, menu text
    std::map<int, FakeTree> trees;                         // by the tree's element id
    std::map<int, FakeNav> navs;                           // by the host's element id
    std::vector<int> left_navs;                            // pane-form views without a minimal pane
};

}  // namespace vuro::xaml::fake
