// Structure operations, the mirrored node state (what creation props and
// property updates write into the node record for queries to read back), and
// the visual state of a node's native view.
#include "vuro/core/native/nodes.hpp"

#include <algorithm>
#include <utility>

#include "internal.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/piece_props.hpp"

namespace vuro {

using detail::kTreeTarget;

namespace {

// An unsigned index keeps its 64 bits in `number`; `value` is the index as an
// unsigned number.
void mirror_index(TreeNode& node, std::uint64_t index) {
    // The cast keeps the bit pattern, so an index above the signed range reads back as a negative
    // `number`: 2^64 - 1 gives number -1, while `value` is about 1.8e19. As a double, `value` is
    // exact for indexes up to 2^53.
    node.number = static_cast<std::int64_t>(index);
    node.value = static_cast<double>(index);
}

// An optional index: -1 when absent; `value` follows `number` as a signed number.
template <class T>
void mirror_optional_index(TreeNode& node, const std::optional<T>& index) {
    // Index 2 gives number 2 and value 2.0; no index gives -1 and -1.0. Deriving `value` from
    // `number` keeps the two in step in both cases.
    node.number = index ? static_cast<std::int64_t>(*index) : -1;
    node.value = static_cast<double>(node.number);
}

// An index past the end, or an empty option list, gives empty text instead of an out-of-range
// read.
std::string option_text(const std::vector<std::string>& options, std::uint64_t index) {
    return index < options.size() ? options[index] : std::string();
}

// The type held in the box picks the branch, and at most one branch runs. Props of a type that is
// not tested here leave the record with its default state, so a new kind of piece reads back as
// blank until it gets a branch.
void mirror_creation(TreeNode& node, const AnyBox& props) {
    if (const auto* label = props.get<LabelProps>()) {
        node.text = label->text;
        node.text_style = label->style;
    } else if (const auto* menu = props.get<NavMenuProps>()) {
        // A menu with nothing selected reads back as -1, which cannot be confused with its first
        // entry, 0.
        mirror_optional_index(node, menu->selected_index);
    } else if (const auto* button = props.get<ButtonProps>()) {
        node.text = button->title;
        node.enabled = button->enabled;
        node.checked = button->checked;
    } else if (const auto* toggle = props.get<ToggleProps>()) {
        node.checked = toggle->on;
        node.enabled = toggle->enabled;
    } else if (const auto* slider = props.get<SliderProps>()) {
        node.value = slider->value;
        node.enabled = slider->enabled;
    } else if (const auto* field = props.get<TextFieldProps>()) {
        node.text = field->text;
        node.enabled = field->enabled;
    } else if (const auto* progress = props.get<ProgressProps>()) {
        // For progress, `checked` means indeterminate. The test is on whether a value is present,
        // not on its size: a present 0.0 gives checked 0 and value 0.0, and an absent one gives
        // checked 1 and value 0.0.
        node.checked = progress->value ? 0 : 1;
        node.value = progress->value.value_or(0.0);
    } else if (const auto* picker = props.get<PickerProps>()) {
        // The selected option is stored as index and as text. Options A, B, C with selected 1 give
        // number 1, value 1.0 and text "B". The options are kept as well, because a later
        // ChoiceUpdate looks the text up in them again.
        mirror_index(node, picker->selected);
        node.options = picker->options;
        node.text = option_text(picker->options, picker->selected);
        node.enabled = picker->enabled;
    } else if (const auto* area = props.get<TextAreaProps>()) {
        node.text = area->text;
    }
}

// Applies one update to the record, using the same fields and encoding as mirror_creation so that
// a query cannot tell a created state from an updated one. Updates with no readable counterpart in
// the record, such as a tint, change nothing here; update_props still hands them to the native
// element.
void mirror_update(TreeNode& node, const AnyBox& props) {
    if (const auto* label = props.get<LabelUpdate>()) {
        // Of a text with runs only the plain text is kept, so the runs cannot be read back from
        // the record.
        std::visit(Overloaded{[&](const LabelUpdate::Text& u) { node.text = u.text; }, [&](const LabelUpdate::Tint&) {},
                              [&](const LabelUpdate::Style& u) { node.text_style = u.style; },
                              [&](const LabelUpdate::TextWithRuns& u) { node.text = u.text; }},
                   label->value);
    } else if (const auto* button = props.get<ButtonUpdate>()) {
        // Title and Label both end up as the node's text; whatever else a Label carries is not
        // mirrored.
        std::visit(Overloaded{[&](const ButtonUpdate::Title& u) { node.text = u.title; },
                              [&](const ButtonUpdate::Label& u) { node.text = u.title; },
                              [&](const ButtonUpdate::Enabled& u) { node.enabled = u.enabled; },
                              [&](const ButtonUpdate::Checked& u) { node.checked = u.checked; },
                              [&](const ButtonUpdate::Style&) {}},
                   button->value);
    } else if (const auto* flag = props.get<FlagUpdate>()) {
        (flag->which ? node.enabled : node.checked) = flag->value;
    } else if (const auto* slider = props.get<SliderUpdate>()) {
        // One SliderUpdate carries one change, and `is_enabled` says which of its two fields
        // counts. The other field must not be copied.
        if (slider->is_enabled)
            node.enabled = slider->enabled;
        else
            node.value = slider->value;
    } else if (const auto* choice = props.get<ChoiceUpdate>()) {
        // Whichever part changed, the text is looked up again after the visit, since it depends on
        // both the options and the number. New options leave the number alone: with number 2 and
        // options cut to X, Y, the text becomes empty while the number stays 2.
        std::visit(Overloaded{[&](const ChoiceUpdate::Selected& u) { mirror_index(node, u.index); },
                              [&](const ChoiceUpdate::Options& u) { node.options = u.options; },
                              [&](const ChoiceUpdate::Enabled& u) { node.enabled = u.enabled; }},
                   choice->value);
        // A number below 1 is looked up as option 0.
        node.text = option_text(node.options, static_cast<std::uint64_t>(std::max<std::int64_t>(node.number, 0)));
    } else if (const auto* text = props.get<TextUpdate>()) {
        // A text field takes its placeholder this way (a new language, say);
        // what the user typed in it stays its text.
        if (node.kind == "vuro.text_field") return;
        // Other alternatives of TextUpdate leave the stored text as it is.
        if (const auto* u = std::get_if<TextUpdate::Text>(&text->value)) node.text = u->text;
    } else if (const auto* progress = props.get<ProgressUpdate>()) {
        // Both cases write `checked` and `value` together, as mirror_creation does. Going
        // indeterminate clears the old fraction, so a query does not read 0.6 from a bar that no
        // longer shows it. Active touches neither field.
        std::visit(Overloaded{[&](const ProgressUpdate::Indeterminate&) {
                                  node.checked = 1;
                                  node.value = 0.0;
                              },
                              [&](const ProgressUpdate::Value& u) {
                                  node.checked = 0;
                                  node.value = u.value;
                              },
                              [&](const ProgressUpdate::Active&) {}},
                   progress->value);
    } else if (const auto* piece = props.get<PiecePropUpdate>()) {
        // The update holds one alternative at a time, so at most one of these two tests succeeds.
        if (const auto* u = std::get_if<PiecePropUpdate::Text>(&piece->value)) node.text = u->text;
        if (const auto* u = std::get_if<PiecePropUpdate::Enabled>(&piece->value)) node.enabled = u->enabled;
    } else if (const auto* menu = props.get<NavMenuUpdate>()) {
        // A Select without an index clears the selection to -1.
        if (const auto* u = std::get_if<NavMenuUpdate::Select>(&menu->value)) mirror_optional_index(node, u->index);
    }
}

}  // namespace

// `listings` counts how often a node's id stands in children lists. A step of -1 becomes the
// largest 32-bit value, and the unsigned addition wraps round to one less: 3 becomes 2. Ids that
// are no longer live are skipped, as there is no record to count on.
void NativeNodes::count_listing(NodeId child, int step) {
    if (TreeNode* record = table_.live(child)) record->listings += static_cast<std::uint32_t>(step);
}

// Walks both lists together and counts only where they differ: a child at
// the same place in both keeps its count, and a child left out or put in
// is seen by looking one place ahead. Every old child is counted off once
// and every new one on once, or the two cancel, so the counts are exact
// whatever the lists; a long list that changes a little touches only the
// records of what changed.
void NativeNodes::recount_listings(const std::vector<NodeId>& old_children, const std::vector<NodeId>& children) {
    // Old a, b, c against new a, c, d: a matches; b differs from c, but the next old child is c,
    // so b is counted off; c matches; d is left for the tail loop and counted on.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < old_children.size() && j < children.size()) {
        if (old_children[i] == children[j]) {
            ++i;
            ++j;
        } else if (i + 1 < old_children.size() && old_children[i + 1] == children[j]) {
            // A swap also lands here: old a, b against new b, a counts a off, matches b, and the
            // tail loop counts a on again. The count of a is unchanged in the end.
            count_listing(old_children[i++], -1);
        } else if (j + 1 < children.size() && old_children[i] == children[j + 1]) {
            count_listing(children[j++], +1);
        } else {
            // Neither list finds its partner one place ahead, so both children are treated as
            // changed. If one of them turns up later in the other list, the opposite count made
            // there cancels this one.
            count_listing(old_children[i++], -1);
            count_listing(children[j++], +1);
        }
    }
    // The loop above ends when either list runs out, so at most one of these two has anything left
    // to do.
    for (; i < old_children.size(); ++i) count_listing(old_children[i], -1);
    for (; j < children.size(); ++j) count_listing(children[j], +1);
}

// Takes `node` out of the parent's children and lowers its count by the number of entries erased,
// so a child listed twice in this parent loses two. `record` must be the record of `node`. A count
// of zero means no list holds it, which saves the scan of the children. The record's `parent`
// field is left for the caller.
void NativeNodes::unlist(TreeNode& parent, TreeNode& record, NodeId node) {
    if (record.listings == 0) return;
    record.listings -= static_cast<std::uint32_t>(std::erase(parent.children, node));
}

// The record goes into the table before the native element is made, because the element is created
// with the node's id. The new node has no parent yet; insert_child or append_child gives it one.
NodeId NativeNodes::create_node(std::string_view kind, const AnyBox& props, SharedLayout layout,
                                LayoutParams layout_params, bool with_native, bool layout_boundary, OwnerKey owner) {
    TreeNode record;
    record.kind = kind;
    record.layout = std::move(layout);
    record.layout_params = layout_params;
    record.layout_boundary = layout_boundary;
    record.owner = owner;
    // The mirrored state must be written before the record is moved into the table on the next
    // line.
    mirror_creation(record, props);
    const NodeId id = table_.insert(std::move(record));
    if (!with_native) return id;
    VuroXamlHandle handle = elements_.tk_create_element(kind, props, id);
    // The local record has been moved from, so the handle goes into the stored one, found by its
    // id. `native` is set only once the handle is in place, since other methods use the handle as
    // soon as they see the flag.
    TreeNode& node = table_.expect_live(id);
    node.native_handle = handle;
    node.native = true;
    return id;
}

// A missing parent is passed on with index 0, so that insert_child is the one place that panics
// about it.
void NativeNodes::append_child(NodeId parent, NodeId child) {
    const TreeNode* node = table_.live(parent);
    insert_child(parent, child, node != nullptr ? node->children.size() : 0);
}

// Lists the child under the parent, points it back at the parent, then attaches its native views
// and asks for layout. It does not take the child out of a former parent's list; move_node does
// that first for a child that already has one.
void NativeNodes::insert_child(NodeId parent, NodeId child, std::size_t index) {
    TreeNode* parent_node = table_.live(parent);
    if (parent_node == nullptr) panic("attach to missing parent");
    // A node under itself or its own descendant would close a parent cycle
    // that every upward walk would follow forever.
    if (table_.contains_in_subtree(child, parent)) {
        log_warn(kTreeTarget, "refused to attach {} under its own subtree at {}", node_id_text(child),
                 node_id_text(parent));
        // The refusal comes before any change, so both nodes stay as they were.
        return;
    }
    auto& siblings = parent_node->children;
    // An index past the end appends: index 9 in a list of two inserts at 2.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), child);
    TreeNode* child_node = table_.live(child);
    if (child_node == nullptr) panic("attach missing child");
    child_node->parent = parent;
    // Matches the one entry just added to the list. unlist later subtracts what it erases, so an
    // insertion without this step would make the count wrap below zero.
    child_node->listings += 1;
    table_.attach_native_views(child, parent);
    table_.invalidate_upward(parent);
}

// Returns true when the child is under the new parent afterwards. A child that is already there is
// left at its place in the order; any other child goes to the end of the new list.
bool NativeNodes::move_node(NodeId child, NodeId new_parent) {
    TreeNode* child_node = table_.live(child);
    if (child_node == nullptr || table_.live(new_parent) == nullptr) return false;
    const NodeId old_parent = child_node->parent;
    if (old_parent == new_parent) return true;
    // insert_child would refuse such a move too, but only after the child had been detached and
    // unlisted here, leaving it under no parent. A root is refused as well.
    if (table_.is_root(child) || table_.contains_in_subtree(child, new_parent)) return false;
    table_.detach_native_views(child, old_parent);
    // The old entry is counted off before append_child counts the new one on, so a child listed
    // once goes from 1 to 0 and back to 1.
    if (TreeNode* old = table_.live(old_parent)) unlist(*old, *child_node, child);
    // The old parent has lost a child and needs layout as well; append_child takes care of the new
    // one.
    table_.invalidate_upward(old_parent);
    append_child(new_parent, child);
    table_.layout_dirty = true;
    return true;
}

// Replaces the whole list and its listing counts. The children's `parent` fields and native views
// are not set here, unlike in insert_child. An identical list returns at once and causes no
// layout.
void NativeNodes::set_children(NodeId node, std::vector<NodeId> children) {
    TreeNode* record = table_.live(node);
    if (record != nullptr && record->children == children) return;
    if (record != nullptr) {
        // Must run before the move on the next line, as it compares the stored list with the new
        // one.
        recount_listings(record->children, children);
        record->children = std::move(children);
    }
    // Laying out children needs a native view at or above the node, so its absence panics.
    if (!table_.expect_live(table_.nearest_native_ancestor(node)).native) panic("native ancestor");
    table_.invalidate_upward(node);
}

// Cuts the node from its parent's list and views, then disposes of the whole subtree. For an id
// that is not live the parent counts as null, so the unlisting and detaching are skipped.
void NativeNodes::remove_node(NodeId node) {
    TreeNode* record = table_.live(node);
    // The parent's id is copied out because it is still needed after dispose_subtree has dealt
    // with the record.
    const NodeId parent = record != nullptr ? record->parent : NodeId::null();
    if (TreeNode* parent_node = table_.live(parent)) unlist(*parent_node, *record, node);
    const bool had_parent = !parent.is_null();
    // The views are detached while the node's record is still in the table.
    if (had_parent) table_.detach_native_views(node, parent);
    table_.dispose_subtree(node);
    if (had_parent) table_.invalidate_upward(parent);
    table_.layout_dirty = true;
}

bool NativeNodes::contains_node(NodeId node) { return table_.live(node) != nullptr; }

// The record is updated even when the node has no native element, so queries see the new state
// either way. The caller decides through `relayout` whether the change can affect sizes.
void NativeNodes::update_props(NodeId node, AnyBox props, bool relayout) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    // Must come first: the props are moved into the native call below.
    mirror_update(*record, props);
    if (record->native)
        elements_.tk_update_props(record->native_handle, record->kind, std::move(props), table_.animation_for(node));
    if (relayout) table_.invalidate_upward(node);
}

// No number is stored as -1 in both `number` and `value`.
void NativeNodes::set_number(NodeId node, std::optional<std::int64_t> number) {
    if (TreeNode* record = table_.live(node)) mirror_optional_index(*record, number);
}

// Writes the record only and sends nothing to the native element.
void NativeNodes::set_value_and_text(NodeId node, double value, std::string text) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    record->value = value;
    record->text = std::move(text);
}

// The flag is read by selectable and secure, which warn when a rebuild throws the tweak's changes
// away.
void NativeNodes::mark_tweaked(NodeId node) {
    if (TreeNode* record = table_.live(node)) record->tweaked = true;
}

void NativeNodes::set_canvas_commands(NodeId node, std::vector<CanvasCommand> commands) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr || !record->native) return;
    std::optional<Size> size;
    // Before the first layout there is no frame, and the size is passed as absent rather than as
    // zero.
    if (record->frame) size = Size{record->frame->width, record->frame->height};
    elements_.tk_set_canvas_commands(record->native_handle, std::move(commands), size);
}

FrameRequestHandle NativeNodes::request_frame(NodeId node, FrameCallback callback) {
    const TreeNode* record = table_.live(node);
    // Without a native element the callback is dropped uncalled and the caller gets a default
    // handle.
    if (record == nullptr || !record->native) return {};
    return elements_.tk_request_frame(record->native_handle, std::move(callback));
}

void NativeNodes::set_animation(NodeId node, std::optional<AnimationSpec> animation) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    // Read before the overwrite: note_animation needs both the old and the new state to tell a
    // gain or a loss from a mere change of animation.
    const bool had = record->animation.has_value();
    record->animation = animation;
    table_.note_animation(had, animation.has_value());
}

// The opacity goes to the native element alone; the record does not keep it, so it cannot be read
// back from there.
void NativeNodes::set_opacity(NodeId node, double opacity) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr || !record->native) return;
    elements_.tk_animate_opacity(record->native_handle, opacity, table_.animation_for(node));
}

void NativeNodes::set_transform(NodeId node, NodeTransform transform) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr || !record->native) return;
    // A node not yet laid out passes a size of 0 by 0 along with its transform.
    const double width = record->frame ? record->frame->width : 0;
    const double height = record->frame ? record->frame->height : 0;
    elements_.tk_animate_transform(record->native_handle, transform, width, height, table_.animation_for(node));
}

// The toolkit may answer by building a different element, and the stored handle must then follow
// it. Otherwise later calls would go on to the element that was replaced.
void NativeNodes::selectable(NodeId node, bool on) {
    TreeNode* record = table_.live(node);
    if (record == nullptr || !record->native) return;
    const NativeRebuild rebuild = elements_.tk_set_selectable(record->native_handle, on);
    if (!rebuild.rebuilt) return;
    if (record->tweaked)
        log_warn(kTreeTarget,
                 "`.selectable()` rebuilt this widget as a different native class, discarding an earlier tweak's "
                 "changes — apply `.selectable()` BEFORE the tweak so it runs against the widget that ships "
                 "(docs/tweaks.md).");
    record->native_handle = rebuild.element;
}

void NativeNodes::secure(NodeId node, bool on) {
    TreeNode* record = table_.live(node);
    if (record == nullptr || !record->native) return;
    // Kept in the record as 1 or 0 for queries, whether or not the element is rebuilt.
    record->secure = on ? 1 : 0;
    const NativeRebuild rebuild = elements_.tk_set_secure(record->native_handle, on);
    if (!rebuild.rebuilt) return;
    if (record->tweaked)
        log_warn(kTreeTarget,
                 "a text field's `.secure()` rebuilt this widget as a different native class, discarding an earlier "
                 "tweak's changes (docs/tweaks.md).");
    record->native_handle = rebuild.element;
    record->frame.reset();  // the next pass places the new element
    // Clearing the frame places nothing by itself; this brings about the layout pass that gives
    // the new element its frame.
    table_.invalidate_upward(node);
}

// A node without a view of its own sets the cursor on the view that native_chain finds for it.
// With no such view the call does nothing.
void NativeNodes::set_cursor(NodeId node, Cursor cursor) {
    if (const std::optional<NodeId> target = table_.native_chain(node).target)
        elements_.tk_set_cursor(table_.live(*target)->native_handle, std::move(cursor));
}

// Passed straight to the element; the record does not keep it.
void NativeNodes::set_native_visible(NodeId node, std::uint8_t visible) {
    const TreeNode* record = table_.live(node);
    if (record != nullptr && record->native) elements_.tk_set_native_visible(record->native_handle, visible);
}

}  // namespace vuro
