/*
 * Sizes and positions the node tree and passes the results to native elements. A pass measures
 * each root and then places it; placing calls the node's layout object, which comes back through
 * HostLayoutContext to measure and place its children. Both directions rely on the needs_measure
 * and needs_place flags, set by the table's invalidate calls and cleared here, to leave clean
 * nodes alone. Calls out to layout objects, elements and keepers may change the table, so records
 * are looked up again afterwards and child lists are copied first.
 */
#include "vuro/core/native/layout.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "vuro/core/direction.hpp"
#include "vuro/core/tree_driver.hpp"

namespace vuro {

namespace {

// A side must change by more than this to count as moved: x going from 10 to 10.25 does not, 10 to
// 10.3 does.
constexpr double kFrameTolerance = 0.25;

// A node without an earlier frame counts as moved, so its first frame is sent.
bool frame_moved(const std::optional<Rect>& old, const Rect& now) {
    if (!old) return true;
    return std::abs(old->x - now.x) > kFrameTolerance || std::abs(old->y - now.y) > kFrameTolerance ||
           std::abs(old->width - now.width) > kFrameTolerance || std::abs(old->height - now.height) > kFrameTolerance;
}

// What a layout object sees of the tree while one node is laid out.
class HostLayoutContext final : public LayoutContext {
public:
    // `width` is the node's placed width, which right-to-left placing mirrors by.
    HostLayoutContext(NativeLayout& engine, NodeTable& table, NodeId node, double origin_x, double origin_y,
                      double width)
        : engine_(engine), table_(table), node_(node), origin_x_(origin_x), origin_y_(origin_y), width_(width) {}

    Size measure(NodeId child, ProposedSize proposal) override { return engine_.measure_node(child, proposal); }

    void place(NodeId child, Rect rect) override {
        // With a width of 200, a child at x 10 and 50 wide lands at 200 - 10 - 50 = 140. Only
        // place_node supplies a real width; the contexts made for measuring and baselines pass 0.
        if (app_is_rtl()) rect.x = width_ - rect.x - rect.width;
        place_unmirrored(child, rect);
    }

    void place_unmirrored(NodeId child, Rect rect) override {
        // Passes false for forced, so a native child gets its frame set on its element, unlike a
        // root.
        engine_.place_node(child, rect, origin_x_, origin_y_, false);
    }

    // Returns a copy, with defaults for a stale child, so a layout object need not check its ids.
    LayoutParams layout_params(NodeId child) override {
        const TreeNode* record = table_.live(child);
        return record != nullptr ? record->layout_params : LayoutParams{};
    }

    std::vector<NodeId> children(NodeId child) override {
        const TreeNode* record = table_.live(child);
        return record != nullptr ? record->children : std::vector<NodeId>{};
    }

    Size measure_native(ProposedSize proposal) override { return engine_.measure_native(node_, proposal); }

    std::optional<double> baseline(NodeId child, double width, double height) override {
        return engine_.baseline_node(child, width, height);
    }

    void set_content_size(double width, double height) override { engine_.set_content_size(node_, width, height); }

    // Scroll bars here overlay the content and take no room.
    double scrollbar_inset(std::uint8_t) override { return 0.0; }
    void report_overflow(double, double) override {}

private:
    // References suffice because a context lives on the stack of one NativeLayout call.
    NativeLayout& engine_;
    NodeTable& table_;
    NodeId node_;
    double origin_x_;
    double origin_y_;
    double width_;
};

}  // namespace

// Turns a dimension into a cache key in tenths: 100.04 and 100 both give 1000 and share an entry.
// No dimension gives the largest key, and so does a value too big for 64 bits; NaN, zero and
// negatives give 0. The range checks come before the cast because converting an out-of-range
// double to an integer is undefined.
std::uint64_t layout_dimension_key(std::optional<double> dimension) {
    if (!dimension) return std::numeric_limits<std::uint64_t>::max();
    const double tenths = std::round(*dimension * 10.0);
    if (std::isnan(tenths) || tenths <= 0) return 0;
    if (tenths >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(tenths);
}

void NativeLayout::invalidate_layout(NodeId node) { table_.invalidate_upward(node); }

// Lets the next pass run without flagging a node. Clean nodes still answer from the cache and are
// skipped when placed, while owned nodes and queued destroys are handled.
void NativeLayout::mark_layout_dirty() { table_.layout_dirty = true; }

void NativeLayout::invalidate_all_layout() { table_.invalidate_all_measurements(); }

Size NativeLayout::measure_node(NodeId node, ProposedSize proposal) {
    const std::uint64_t key_width = layout_dimension_key(proposal.width);
    const std::uint64_t key_height = layout_dimension_key(proposal.height);
    TreeNode* record = table_.live(node);
    if (record == nullptr) return {};
    // Cached sizes count only while the node is clean.
    if (!record->needs_measure)
        for (const MeasureCacheEntry& entry : record->measure_cache)
            if (entry.key_width == key_width && entry.key_height == key_height) return entry.size;
    // Copies keep the layout object and child list usable even if measuring removes this node or
    // reallocates its children.
    const SharedLayout layout = record->layout;
    const std::vector<NodeId> children = record->children;
    Size size;
    if (layout) {
        ++counts_.measured;
        HostLayoutContext context(*this, table_, node, 0, 0, 0);
        size = layout->measure(context, children, proposal);
    }
    // The layout object may have been the last holder of anything; look again.
    record = table_.live(node);
    if (record == nullptr) return size;
    record->needs_measure = false;
    // The cache is emptied when full instead of dropping its oldest entry, so its size never
    // passes kMeasureCacheLimit.
    if (record->measure_cache.size() >= kMeasureCacheLimit) record->measure_cache.clear();
    record->measure_cache.push_back({key_width, key_height, size});
    return size;
}

// Takes a rect relative to its parent's content and an origin relative to the nearest native
// ancestor. The stored frame is their sum. With forced set, the element's frame is not sent, which
// layout_pass uses for roots.
void NativeLayout::place_node(NodeId node, Rect rect, double origin_x, double origin_y, bool forced) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    const Rect frame{origin_x + rect.x, origin_y + rect.y, rect.width, rect.height};
    // Nothing below an unchanged, clean node can have moved.
    if (!record->needs_place && !record->needs_measure && record->frame == frame) {
        ++counts_.skipped;
        return;
    }
    ++counts_.placed;
    const bool native = record->native;
    // A native element starts a new coordinate space. For a child at x 5 under a node at x 20, the
    // child's frame is at 25 if that node is not native, and at 5 if it is.
    const double children_x = native ? 0 : frame.x;
    const double children_y = native ? 0 : frame.y;
    // This must run before the exchange below, since it compares against the frame from the
    // previous placement.
    if (native && !forced && record->kind != "vuro.cover" && frame_moved(record->frame, frame)) {
        elements_.tk_set_frame(record->native_handle, frame, table_.animation_for(node));
        if (record->kind == "vuro.canvas")
            tree_queue_node_event(node.pack(), PieceEvent::Resized{frame.width, frame.height});
        // Setting the frame or queuing the event may have changed the table, so the old pointer
        // cannot be trusted.
        record = table_.live(node);
        if (record == nullptr) return;
    }
    const std::optional<Rect> previous = std::exchange(record->frame, frame);
    // Cleared before the children are placed, so an invalidation raised during that work survives
    // for a later pass.
    record->needs_place = false;
    // Keepers hear of a list's width only when it changes; the first placement has no previous
    // width and does not notify them.
    if (record->kind == "vuro.list" && previous && std::abs(previous->width - frame.width) > kFrameTolerance) {
        table_.width_changed(node);
        record = table_.live(node);
        if (record == nullptr) return;
    }
    const SharedLayout layout = record->layout;
    if (!layout) return;
    const std::vector<NodeId> children = record->children;
    HostLayoutContext context(*this, table_, node, children_x, children_y, frame.width);
    // Children are placed in a rect starting at 0, 0; the context adds the origin.
    layout->place(context, children, Rect{0, 0, frame.width, frame.height});
}

std::optional<double> NativeLayout::baseline_node(NodeId node, double width, double height) {
    const std::uint64_t key_width = layout_dimension_key(width);
    const std::uint64_t key_height = layout_dimension_key(height);
    TreeNode* record = table_.live(node);
    if (record == nullptr) return std::nullopt;
    const BaselineCache& cache = record->baseline_cache;
    // State None records that a node has no baseline, so that answer is reused too; NotCached
    // means nobody has asked yet.
    if (!record->needs_measure && cache.state != BaselineCache::State::NotCached && cache.key_width == key_width &&
        cache.key_height == key_height)
        return cache.state == BaselineCache::State::Some ? std::optional<double>(cache.value) : std::nullopt;
    std::optional<double> result;
    // A native leaf is asked through its element. A native node with children goes to its layout
    // object, like a non-native one, and without a layout the result is empty.
    if (record->native && record->children.empty()) {
        result = elements_.tk_native_baseline(record->native_handle, record->kind, width, height);
    } else if (const SharedLayout layout = record->layout) {
        const std::vector<NodeId> children = record->children;
        HostLayoutContext context(*this, table_, node, 0, 0, 0);
        result = layout->baseline(context, children, width, height);
    }
    record = table_.live(node);
    if (record == nullptr) return result;
    record->baseline_cache = {key_width, key_height, result ? BaselineCache::State::Some : BaselineCache::State::None,
                              result.value_or(0)};
    return result;
}

// Gives a default Size for a stale or non-native node, as neither has an element to ask.
Size NativeLayout::measure_native(NodeId node, ProposedSize proposal) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr || !record->native) return {};
    return elements_.tk_measure_native(record->native_handle, record->kind, proposal);
}

void NativeLayout::set_content_size(NodeId node, double width, double height) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    record->content_size = Size{width, height};
    if (record->native) elements_.tk_set_scroll_extent(record->native_handle, width, height);
}

// Does nothing unless the layout is dirty, so queued native destroys also wait for a dirty pass.
void NativeLayout::layout_pass() {
    if (!table_.layout_dirty) return;
    // Cleared first, so an invalidation during the pass leaves the flag set for the next one.
    table_.layout_dirty = false;
    // Iterates over a copy because layout code may change the root list.
    const std::vector<RootEntry> roots = table_.roots;
    for (const RootEntry& root : roots) {
        // The returned size is dropped: a root is placed at its given size. Measuring still
        // matters, as it clears needs_measure and fills the cache.
        measure_node(root.root, {root.width, root.height});
        place_node(root.root, {0, 0, root.width, root.height}, 0, 0, true);
    }
    table_.place_owned_nodes();
    // Taking the whole list first means that destroys queued by a hook wait for a later pass and
    // do not disturb this loop.
    std::vector<PendingNativeDestroy> destroys = std::exchange(table_.pending_native_destroys, {});
    for (const PendingNativeDestroy& entry : destroys) {
        // The hook runs while the element still exists.
        elements_.tk_renderer_destroy_hook(entry.kind, entry.element);
        elements_.tk_destroy_element(entry.element);
    }
}

void NativeLayout::set_main_root_size(double width, double height) {
    table_.main_root();  // stops when there is no root
    RootEntry& main = table_.roots.front();
    // Compared exactly, so repeating the same size costs no layout.
    if (main.width == width && main.height == height) return;
    main.width = width;
    main.height = height;
    table_.invalidate_upward(main.root);
}

// Merges only fields that carry a value: 0 or kLayoutByteUnset leaves the old one. The flag can be
// switched on here but not off. Nothing here marks the layout dirty.
void NativeLayout::merge_layout_params(NodeId node, LayoutParamsPatch params) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    LayoutParams& target = record->layout_params;
    if (params.attribute != 0) target.attribute = params.attribute;
    if (params.attribute_a != kLayoutByteUnset) target.attribute_a = params.attribute_a;
    if (params.attribute_b != kLayoutByteUnset) target.attribute_b = params.attribute_b;
    if (params.attribute_flag) target.attribute_flag = 1;
}

void NativeLayout::copy_layout_flag(NodeId node, NodeId from) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    const TreeNode* source = table_.live(from);
    // A stale source resets the flag to 0.
    record->layout_params.ignores_vertical_insets =
        source != nullptr ? source->layout_params.ignores_vertical_insets : 0;
}

double NativeLayout::natural_height(NodeId node, double width) {
    if (table_.live(node) == nullptr) return 0;
    // An open height shares the cache with other measurements, under the largest height key.
    return measure_node(node, ProposedSize{width, std::nullopt}).height;
}

}  // namespace vuro
