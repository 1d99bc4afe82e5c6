// What every node carries for layout: its parameters, its layout object and
// the interface through which a layout object sees the tree. Layout objects
// are shared and immutable; they reach children only through the context the
// host builds for one call, never the tree itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "vuro/core/geometry.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

inline constexpr std::uint8_t kLayoutByteUnset = 255;

// Per-node parameters read by the parent's layout. The attribute fields are
// stored, merged and returned by the host but interpreted by no layout.
struct LayoutParams {
    std::uint16_t attribute = 0;  // 0: unset for merges
    std::uint8_t attribute_a = kLayoutByteUnset;
    std::uint8_t attribute_b = kLayoutByteUnset;
    std::uint8_t attribute_flag = 0;
    std::uint8_t attribute_d = 0;
    std::uint8_t expands_horizontally = 0;
    std::uint8_t expands_vertically = 0;
    std::uint8_t fills_remaining_height = 0;
    std::uint8_t flexible = 0;  // spacers
    std::uint8_t transparent = 0;
    std::uint8_t ignores_vertical_insets = 0;  // the byte wrappers copy from their inner node
    friend bool operator==(const LayoutParams&, const LayoutParams&) = default;
};

// The packed parameters of a merge: a non-zero word and bytes other than 255
// replace the node's; a set flag sets the node's flag and never clears it.
struct LayoutParamsPatch {
    std::uint16_t attribute = 0;
    std::uint8_t attribute_a = kLayoutByteUnset;
    std::uint8_t attribute_b = kLayoutByteUnset;
    bool attribute_flag = false;
};

// One cached measurement; keys are the quantised proposal (tenths of a pixel,
// all ones for an absent dimension).
struct MeasureCacheEntry {
    std::uint64_t key_width = 0;
    std::uint64_t key_height = 0;
    Size size;
};
inline constexpr std::size_t kMeasureCacheLimit = 4;

struct BaselineCache {
    enum class State : std::uint8_t { NotCached, None, Some };
    std::uint64_t key_width = 0;
    std::uint64_t key_height = 0;
    State state = State::NotCached;
    double value = 0;
};

// The operations a layout object may use, for the node being laid out.
class LayoutContext {
public:
    virtual ~LayoutContext() = default;
    virtual Size measure(NodeId child, ProposedSize proposal) = 0;
    // Mirrors the rectangle first in right-to-left layout.
    virtual void place(NodeId child, Rect rect) = 0;
    virtual void place_unmirrored(NodeId child, Rect rect) = 0;
    virtual LayoutParams layout_params(NodeId child) = 0;
    virtual std::vector<NodeId> children(NodeId child) = 0;
    // The native content size of the node being laid out, (0, 0) without one.
    virtual Size measure_native(ProposedSize proposal) = 0;
    virtual std::optional<double> baseline(NodeId child, double width, double height) = 0;
    virtual void set_content_size(double width, double height) = 0;
    virtual double scrollbar_inset(std::uint8_t axis) = 0;
    virtual void report_overflow(double needed, double available) = 0;
};

class LayoutAlgorithm {
public:
    virtual ~LayoutAlgorithm() = default;
    virtual Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const = 0;
    // `bounds` is always {0, 0, width, height} of the node being laid out.
    virtual void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const = 0;
    virtual std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                           double height) const = 0;
};

using SharedLayout = std::shared_ptr<const LayoutAlgorithm>;

// Arranges at most one child: measures it under the node's proposal and
// places it at the origin with its measured size. Roots and layout-only
// wrappers use it.
class PassThroughLayout final : public LayoutAlgorithm {
public:
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;
};

// Each child's size when nothing is proposed, in order.
std::vector<Size> app_layout_measure_unconstrained(LayoutContext& context, const std::vector<NodeId>& children);
// Each child as a column of `width`: that width and the height the child
// measures when proposed it.
std::vector<Size> app_layout_measure_at_width(LayoutContext& context, const std::vector<NodeId>& children,
                                              double width);

// A native leaf: the native control measures itself; nothing to place.
class NativeLeafLayout final : public LayoutAlgorithm {
public:
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                   double height) const override;
};

}  // namespace vuro
