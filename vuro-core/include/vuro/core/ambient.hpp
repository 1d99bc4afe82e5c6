// Ambient values: per-node signals that belong to a window root rather than
// to one piece (its size class and safe-area insets), the input shield query
// and the one-shot frame callbacks behind the toolkit's frame requests.
//
// A node's record is made on first use under an owner of its own below the
// root reactive owner, so its signals outlive the piece that asked first;
// window teardown removes it and disposes that owner. The
// effective size class follows the measured one unless automation overrides
// it. Every read answers none for a node that has no class yet.
#pragma once

#include <cstdint>
#include <optional>

#include "vuro/core/node_appearance.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/safe_area.hpp"
#include "vuro/core/size_class.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro {

struct AmbientRecord {
    Signal<std::optional<SizeClass>> effective;
    Signal<std::optional<SizeClass>> measured;
    Signal<bool> overridden;
    Signal<SafeAreaInsets> safe_area;
};

// A node's record in the thread's list, with the owner its signals live under.
struct AmbientEntry {
    NodeId node;
    AmbientRecord record;
    OwnerKey owner;
};

// An entry of the size adjustment table: a window of exactly this size is
// measured `extra_height` taller. Without a window it applies to the tree's
// root window only.
struct SizeAdjustment {
    double width = 0;
    double height = 0;
    std::optional<NodeId> window;
    double extra_height = 0;
};

// The node's record, made on first use.
AmbientRecord app_ambient_record(NodeId node);

// The class of a window of this size, after the adjustment table.
SizeClass app_size_class_for(NodeId window_root, double width, double height);

// Tracked: the class of the current build parent, else of the tree's root;
// none without a tree.
std::optional<SizeClass> app_window_size_class();
std::optional<SizeClass> app_ambient_size_class_of(NodeId node);
std::optional<SizeClass> app_ambient_size_class_untracked(NodeId node);
// Each change of the effective class runs the layout pass when it is dirty.
void app_ambient_set_measured_size_class(NodeId node, SizeClass size_class);
void app_ambient_override_size_class(SizeClass size_class);  // on the tree's root
void app_ambient_clear_size_class_override();

void app_ambient_set_safe_area(NodeId node, SafeAreaInsets insets);
void app_ambient_set_root_safe_area(SafeAreaInsets insets);
// Kept for the next record to be made (insets reported before any tree exists).
void app_ambient_stash_safe_area(SafeAreaInsets insets);
// Removes the node's record, its signals with it, then the adjustments that
// name it.
void app_ambient_forget(NodeId node);
void app_ambient_forget_adjustments(NodeId node);

// Tracked; raising and lowering shields must notify `app_shield_notify`.
bool app_shield_active();
void app_shield_notify();

// Ids start at 1. Firing runs the callback once, with the native frame time,
// in one reactive batch; unknown ids are ignored by both fire and cancel.
std::uint64_t app_frame_register(FrameCallback callback);
void app_frame_fire(std::uint64_t id, double frame_time);
void app_frame_cancel(std::uint64_t id);

}  // namespace vuro
