// The mirrored node state: what creation props and property updates write
// into the node record for queries to read back.
#include <algorithm>
#include <utility>

#include "native_tree_host_internal.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/piece_props.hpp"

namespace vuro {

using tree_host_detail::Overloaded;
namespace {

// An unsigned index keeps its 64 bits in `number`; `value` is the index as an
// unsigned number.
void mirror_index(TreeNode& node, std::uint64_t index) {
    // The two fields can differ for huge indices: 18446744073709551615 is kept as number -1, while
    // value is about 1.8e19. Read the number back as unsigned to recover the index.
    node.number = static_cast<std::int64_t>(index);
    node.value = static_cast<double>(index);
}

// An optional index: -1 when absent; `value` follows `number` as a signed number.
template <class T>
void mirror_optional_index(TreeNode& node, const std::optional<T>& index) {
    // Index 3 gives number 3 and value 3.0; an absent index gives -1 and -1.0, so 0 still means
    // the first entry.
    node.number = index ? static_cast<std::int64_t>(*index) : -1;
    node.value = static_cast<double>(node.number);
}

std::string option_text(const std::vector<std::string>& options, std::uint64_t index) {
    // An index past the end, which includes any index into an empty list, gives empty text rather
    // than reading out of range.
    return index < options.size() ? options[index] : std::string();
}

}  // namespace

// Tries the known prop types in turn and copies the fields that queries report. A type not named
// here leaves the record unchanged, and a matching type leaves the fields it does not carry at
// their earlier values.
void NativeTreeHost::mirror_creation(TreeNode& node, const AnyBox& props) {
    if (const auto* label = props.get<LabelProps>()) {
        node.text = label->text;
        node.text_style = label->style;
    } else if (const auto* menu = props.get<NavMenuProps>()) {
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
        // For progress, checked 1 means indeterminate. The test is on whether a value is present,
        // not on its size: 0.0 gives checked 0 and value 0.0, while no value gives checked 1 and
        // value 0.0.
        node.checked = progress->value ? 0 : 1;
        node.value = progress->value.value_or(0.0);
    } else if (const auto* picker = props.get<PickerProps>()) {
        mirror_index(node, picker->selected);
        node.options = picker->options;
        // The selected option's text is stored as well as its index, so text queries on a picker
        // need no lookup. mirror_update has to keep the two in step.
        node.text = option_text(picker->options, picker->selected);
        node.enabled = picker->enabled;
    } else if (const auto* area = props.get<TextAreaProps>()) {
        node.text = area->text;
    }
}

// Applies one change to the record, using the same field meanings as mirror_creation. Updates
// without a mirrored field, such as a label's tint, are accepted and change nothing here;
// update_props still passes them on to a native view.
void NativeTreeHost::mirror_update(TreeNode& node, const AnyBox& props) {
    if (const auto* label = props.get<LabelUpdate>()) {
        // std::visit needs a case for each alternative, so Tint has an empty one.
        std::visit(Overloaded{[&](const LabelUpdate::Text& u) { node.text = u.text; },
                              [&](const LabelUpdate::Tint&) {},
                              [&](const LabelUpdate::Style& u) { node.text_style = u.style; }},
                   label->value);
    } else if (const auto* button = props.get<ButtonUpdate>()) {
        std::visit(Overloaded{[&](const ButtonUpdate::Title& u) { node.text = u.title; },
                              [&](const ButtonUpdate::Label& u) { node.text = u.title; },
                              [&](const ButtonUpdate::Enabled& u) { node.enabled = u.enabled; },
                              [&](const ButtonUpdate::Checked& u) { node.checked = u.checked; }},
                   button->value);
    } else if (const auto* flag = props.get<FlagUpdate>()) {
        (flag->which ? node.enabled : node.checked) = flag->value;
    } else if (const auto* slider = props.get<SliderUpdate>()) {
        // One update carries either the enabled flag or the position, and is_enabled says which;
        // the other field must not be copied.
        if (slider->is_enabled)
            node.enabled = slider->enabled;
        else
            node.value = slider->value;
    } else if (const auto* choice = props.get<ChoiceUpdate>()) {
        // Text is worked out again after any of these changes, since both the index and the
        // options affect it. With options a, b, c and number 2 the text is "c"; if the options
        // shrink to a alone, the text becomes empty while number stays 2.
        std::visit(Overloaded{[&](const ChoiceUpdate::Selected& u) { mirror_index(node, u.index); },
                              [&](const ChoiceUpdate::Options& u) { node.options = u.options; },
                              [&](const ChoiceUpdate::Enabled& u) { node.enabled = u.enabled; }},
                   choice->value);
        // A number below 1 is looked up as option 0.
        node.text = option_text(node.options, static_cast<std::uint64_t>(std::max<std::int64_t>(node.number, 0)));
    } else if (const auto* text = props.get<TextUpdate>()) {
        if (const auto* u = std::get_if<TextUpdate::Text>(&text->value)) node.text = u->text;
    } else if (const auto* progress = props.get<ProgressUpdate>()) {
        std::visit(Overloaded{[&](const ProgressUpdate::Indeterminate&) {
                                  // The same coding as at creation: 1 with value 0.0 for
                                  // indeterminate, 0 with the real value otherwise. Active changes
                                  // neither field.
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
        if (const auto* u = std::get_if<PiecePropUpdate::Text>(&piece->value)) node.text = u->text;
        if (const auto* u = std::get_if<PiecePropUpdate::Enabled>(&piece->value)) node.enabled = u->enabled;
    } else if (const auto* menu = props.get<NavMenuUpdate>()) {
        if (const auto* u = std::get_if<NavMenuUpdate::Select>(&menu->value)) mirror_optional_index(node, u->index);
    }
}

// Updates the record first, then the native view if there is one, and last the layout. A stale id
// ends the call before any of these. A node without a native view is still mirrored and can still
// ask for layout.
void NativeTreeHost::update_props(NodeId node, AnyBox props, bool relayout) {
    TreeNode* record = live(node);
    if (record == nullptr) return;
    // Must come before the backend call, which moves props away.
    mirror_update(*record, props);
    if (record->native)
        backend_->tk_update_props(record->native_handle, record->kind, std::move(props), animation_for(node));
    if (relayout) invalidate_upward(node);
}

void NativeTreeHost::set_number(NodeId node, std::optional<std::int64_t> number) {
    if (TreeNode* record = live(node)) mirror_optional_index(*record, number);
}

// Writes to the record alone: the backend is not told and no layout is requested.
void NativeTreeHost::set_value_and_text(NodeId node, double value, std::string text) {
    TreeNode* record = live(node);
    if (record == nullptr) return;
    record->value = value;
    record->text = std::move(text);
}

// None under reduced motion; else the running transaction's animation; else,
// only while some node has one, the nearest animation up from the node.
std::optional<AnimationSpec> NativeTreeHost::animation_for(NodeId node) const {
    if (app_reduce_motion()) return std::nullopt;
    if (std::optional<AnimationSpec> current = app_current_animation()) return current;
    // Saves the climb when no node is animated. The count has to match the records that have an
    // animation set, because at 0 such an animation would be ignored here.
    if (animated_nodes_ == 0) return std::nullopt;
    for (NodeId current = node;;) {
        const TreeNode* record = live(current);
        if (record == nullptr) return std::nullopt;
        // The node itself is tested before its ancestors, so its own animation wins over an
        // inherited one.
        if (record->animation) return record->animation;
        if (record->parent == current) return std::nullopt;
        current = record->parent;
    }
}

}  // namespace vuro
