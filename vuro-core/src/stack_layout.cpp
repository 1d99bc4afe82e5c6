/*
 * Computes sizes and positions for stack and flow containers. Both first replace transparent
 * children by their own children, then derive child sizes in one shared routine per layout, which
 * measuring and placing both run, so the same proposal follows the same rules in each. Stacks
 * divide the main axis between fixed, remaining-height and flexible children; flows break items
 * into lines or into rows of equal columns. Child rectangles are given relative to the container's
 * own origin.
 */
#include "vuro/core/stack_layout.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "layout_math.hpp"

namespace vuro {

using detail::clamp0;
using detail::max_of;
using detail::min_of;

namespace detail {

std::vector<NodeId> flatten_children(LayoutContext& context, const std::vector<NodeId>& children) {
    std::vector<NodeId> flat;
    // An explicit stack keeps deep chains of transparent nodes off the call stack.
    std::vector<NodeId> stack(children.rbegin(), children.rend());
    while (!stack.empty()) {
        const NodeId child = stack.back();
        stack.pop_back();
        if (context.layout_params(child).transparent) {
            const std::vector<NodeId> inner = context.children(child);
            stack.insert(stack.end(), inner.rbegin(), inner.rend());
        } else {
            flat.push_back(child);
        }
    }
    return flat;
}

}  // namespace detail

namespace {

double main_of(StackAxis axis, Size size) { return axis == StackAxis::Horizontal ? size.width : size.height; }
double cross_of(StackAxis axis, Size size) { return axis == StackAxis::Horizontal ? size.height : size.width; }

// Returns a reference, so callers can overwrite or reset the main-axis proposal without a branch
// for each axis.
std::optional<double>& main_of(StackAxis axis, ProposedSize& proposal) {
    return axis == StackAxis::Horizontal ? proposal.width : proposal.height;
}

Size oriented(StackAxis axis, double main, double cross) {
    return axis == StackAxis::Horizontal ? Size{main, cross} : Size{cross, main};
}

bool expands_main(StackAxis axis, const LayoutParams& params) {
    return axis == StackAxis::Horizontal ? params.expands_horizontally != 0 : params.expands_vertically != 0;
}

bool expands_cross(StackAxis axis, const LayoutParams& params) {
    return axis == StackAxis::Horizontal ? params.expands_vertically != 0 : params.expands_horizontally != 0;
}

}  // namespace

struct StackLayout::Measured {
    // Both vectors run parallel to the flattened child list: index i means the same child in all
    // three.
    std::vector<Size> sizes;
    std::vector<LayoutParams> params;
    double spacing_total = 0;
    double content_extent = 0;
};

// Settles sizes in a fixed order: fixed children at their natural size, squeezed if they overflow,
// then children that fill the remaining height, then flexible ones sharing what is left. Each step
// depends on the space used by the earlier ones, so the order must hold.
StackLayout::Measured StackLayout::measure_children(LayoutContext& context, const std::vector<NodeId>& flat,
                                                    ProposedSize proposal) const {
    const std::size_t n = flat.size();
    Measured out;
    out.sizes.assign(n, Size{});
    out.params.reserve(n);
    for (NodeId child : flat) out.params.push_back(context.layout_params(child));
    const std::optional<double> main_proposal = main_of(axis_, proposal);
    std::vector<std::size_t> flexible;
    std::vector<std::size_t> deferred;
    double used = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const LayoutParams& params = out.params[i];
        if (params.flexible || expands_main(axis_, params)) {
            flexible.push_back(i);
            continue;
        }
        if (axis_ == StackAxis::Vertical && params.fills_remaining_height) {
            deferred.push_back(i);
            continue;
        }
        // Only the main axis is left open; the child still sees the proposed cross size, so text,
        // for instance, can wrap to the given width in a vertical stack.
        ProposedSize natural = proposal;
        main_of(axis_, natural).reset();
        out.sizes[i] = context.measure(flat[i], natural);
        used += main_of(axis_, out.sizes[i]);
    }
    // The check for zero children matters because n - 1 is unsigned and would wrap.
    out.spacing_total = n > 0 ? spacing_ * static_cast<double>(n - 1) : 0.0;
    const auto is_fixed = [&](std::size_t i) {
        const LayoutParams& params = out.params[i];
        return !(params.flexible || expands_main(axis_, params)) &&
               !(axis_ == StackAxis::Vertical && params.fills_remaining_height);
    };
    // Earlier children keep their natural size; later ones are squeezed.
    if (main_proposal) {
        // With 110 proposed and one gap of 10, 100 remains. Two children of 60 exceed it, so the
        // first keeps 60 and the second is measured again with 40.
        const double available = clamp0(*main_proposal - out.spacing_total);
        if (used > available) {
            double remaining = available;
            used = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (!is_fixed(i)) continue;
                if (main_of(axis_, out.sizes[i]) > remaining) {
                    ProposedSize squeezed = proposal;
                    main_of(axis_, squeezed) = remaining;
                    out.sizes[i] = context.measure(flat[i], squeezed);
                }
                const double main = main_of(axis_, out.sizes[i]);
                used += main;
                // A child may answer with more than it was offered. The clamp then leaves 0 for
                // those after it rather than a negative proposal.
                remaining = clamp0(remaining - main);
            }
        }
    }
    for (std::size_t i : deferred) {
        ProposedSize rest = proposal;
        // Deferred children are served in order, each seeing what the previous ones left. Without
        // a main proposal they are measured at their natural height.
        if (main_proposal) main_of(axis_, rest) = clamp0(*main_proposal - used - out.spacing_total);
        out.sizes[i] = context.measure(flat[i], rest);
        used += main_of(axis_, out.sizes[i]);
    }
    if (main_proposal) {
        // With 200 proposed, 80 used and 20 of spacing, two flexible children get 50 each.
        const double share =
            flexible.empty() ? 0.0
                             : clamp0(*main_proposal - used - out.spacing_total) / static_cast<double>(flexible.size());
        for (std::size_t i : flexible) {
            if (out.params[i].flexible) {
                // A purely flexible child is not measured: it takes its share of the main axis and
                // adds nothing to the cross size.
                out.sizes[i] = oriented(axis_, share, 0);
                continue;
            }
            ProposedSize shared = proposal;
            main_of(axis_, shared) = share;
            // The answer of an expanding child is kept even if it is smaller than the share; the
            // difference is not handed to the others.
            out.sizes[i] = context.measure(flat[i], shared);
        }
    } else {
        // Without a main proposal there is no leftover to divide, so expanding children fall back
        // to their natural size.
        for (std::size_t i : flexible) {
            if (out.params[i].flexible) continue;  // stays (0, 0)
            ProposedSize natural = proposal;
            main_of(axis_, natural).reset();
            out.sizes[i] = context.measure(flat[i], natural);
        }
    }
    out.content_extent = out.spacing_total;
    for (const Size& size : out.sizes) out.content_extent += main_of(axis_, size);
    return out;
}

Size StackLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    const std::vector<NodeId> flat = detail::flatten_children(context, children);
    if (flat.empty()) return {};
    const Measured measured = measure_children(context, flat, proposal);
    const std::optional<double> main_proposal = main_of(axis_, proposal);
    const std::optional<double> cross_proposal = axis_ == StackAxis::Horizontal ? proposal.height : proposal.width;
    bool grows = false;
    bool stretches = false;
    for (const LayoutParams& params : measured.params) {
        grows = grows || params.flexible || expands_main(axis_, params);
        stretches = stretches || expands_cross(axis_, params);
    }
    double main = measured.content_extent;
    // The stack claims the whole proposal only if some child can use the space; otherwise it stays
    // as long as its content.
    if (main_proposal && grows) main = max_of(main, *main_proposal);
    double cross = 0;
    for (const Size& size : measured.sizes) cross = max_of(cross, cross_of(axis_, size));
    // Aligning baselines can need more height than the tallest child. Heights 20 and 30 with
    // baselines at 15 and 10 need 15 above the line and 20 below it, so 35 in all.
    if (axis_ == StackAxis::Horizontal && alignment_ == StackAlignment::FirstBaseline) {
        std::optional<double> top;
        double below = 0;
        for (std::size_t i = 0; i < flat.size(); ++i) {
            const Size size = measured.sizes[i];
            if (const std::optional<double> line = context.baseline(flat[i], size.width, size.height)) {
                top = top ? max_of(*top, *line) : *line;
                below = max_of(below, clamp0(size.height - *line));
            }
        }
        if (top) cross = max_of(cross, *top + below);
    }
    // One child that expands across is enough to take the full cross proposal, which here replaces
    // the measured value even when that was larger.
    if (stretches && cross_proposal) cross = *cross_proposal;
    return oriented(axis_, main, cross);
}

void StackLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    const std::vector<NodeId> flat = detail::flatten_children(context, children);
    if (flat.empty()) return;
    // Sizes are computed again from the final bounds, which may differ from the proposal seen in
    // measure.
    const Measured measured = measure_children(context, flat, {bounds.width, bounds.height});
    const double available = axis_ == StackAxis::Horizontal ? bounds.width : bounds.height;
    // Half a unit of tolerance keeps rounding from being reported: 100.4 in 100 passes silently.
    // Bounds of half a unit or less are not reported either.
    if (available > 0.5 && measured.content_extent - available > 0.5)
        context.report_overflow(measured.content_extent, available);
    const bool by_baseline = axis_ == StackAxis::Horizontal && alignment_ == StackAlignment::FirstBaseline;
    std::vector<std::optional<double>> baselines(flat.size());
    // Starting at negative infinity lets the first real baseline win, whatever its value. It is
    // read only for a child that has a baseline, so the infinity does not reach a position.
    double top = -std::numeric_limits<double>::infinity();
    if (by_baseline) {
        for (std::size_t i = 0; i < flat.size(); ++i) {
            baselines[i] = context.baseline(flat[i], measured.sizes[i].width, measured.sizes[i].height);
            if (baselines[i]) top = max_of(top, *baselines[i]);
        }
    }
    const double extent = axis_ == StackAxis::Horizontal ? bounds.height : bounds.width;
    double position = 0;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        const Size size = measured.sizes[i];
        const double cross = cross_of(axis_, size);
        double offset = 0;
        if (by_baseline && baselines[i]) {
            offset = top - *baselines[i];
        } else if (alignment_ == StackAlignment::End) {
            // With an extent of 100 and a child of 40, End gives 60 and centring gives 30. A child
            // larger than the extent is pinned to 0 by the clamp.
            offset = clamp0(extent - cross);
        } else if (alignment_ != StackAlignment::Start) {
            // This branch also serves baseline alignment where no baseline applies: a child
            // without one, or any child of a vertical stack.
            offset = clamp0((extent - cross) * 0.5);
        }
        const Rect rect = axis_ == StackAxis::Horizontal ? Rect{position, offset, size.width, size.height}
                                                         : Rect{offset, position, size.width, size.height};
        context.place(flat[i], rect);
        position += main_of(axis_, size) + spacing_;
    }
}

// A horizontal stack reports the largest baseline among its children. A vertical one reports the
// first child that has one, moved down by everything above it: after a child of height 20 without
// a baseline and spacing 8, a line at 12 gives 40.
std::optional<double> StackLayout::baseline(LayoutContext& context, const std::vector<NodeId>& children, double width,
                                            double height) const {
    const std::vector<NodeId> flat = detail::flatten_children(context, children);
    if (flat.empty()) return std::nullopt;
    const Measured measured = measure_children(context, flat, {width, height});
    std::optional<double> result;
    double offset = 0;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        const Size size = measured.sizes[i];
        const std::optional<double> line = context.baseline(flat[i], size.width, size.height);
        if (axis_ == StackAxis::Horizontal) {
            if (line) result = result ? max_of(*result, *line) : *line;
            continue;
        }
        if (line) return offset + *line;
        offset += size.height + spacing_;
    }
    return result;
}

struct FlowLayout::Lines {
    // Covers the items from first up to but not including end, as indexes into the flattened list.
    struct Line {
        std::size_t first = 0;
        std::size_t end = 0;
        double height = 0;
    };
    std::vector<Size> sizes;
    std::vector<Line> lines;
};

// Wrap mode fills each line greedily with items at their own widths. The other mode puts items
// into columns of equal width, taken from the widest item, and measures them again at that width.
FlowLayout::Lines FlowLayout::lines(LayoutContext& context, const std::vector<NodeId>& flat,
                                    std::optional<double> width) const {
    const std::size_t n = flat.size();
    Lines out;
    out.sizes = app_layout_measure_unconstrained(context, flat);
    if (mode_ == Mode::Wrap) {
        Lines::Line line;
        double running = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Size size = out.sizes[i];
            const bool has_items = i > line.first;
            // The first item of a line is accepted at any width, so an oversized item gets its own
            // line and no empty line appears. With width 100 and spacing 10, items of 45 and 45
            // fill exactly 100, and a following 30 starts a new line.
            if (width && has_items && running + item_spacing_ + size.width > *width + 0.5) {
                line.end = i;
                out.lines.push_back(line);
                line = {i, i, 0};
                running = 0;
            }
            running = i > line.first ? running + item_spacing_ + size.width : size.width;
            line.height = max_of(line.height, size.height);
        }
        if (n > 0) {
            line.end = n;
            out.lines.push_back(line);
        }
        return out;
    }
    double column = 0;
    for (const Size& size : out.sizes) column = max_of(column, size.width);
    // Without a width limit everything goes into a single row.
    std::size_t columns = n;
    if (width && column > 0) {
        // Adding one spacing to the width accounts for the last column having no gap after it.
        // Width 340, spacing 10 and column 100 give 350 / 110, so 3 columns.
        const double fit = std::floor((*width + item_spacing_) / (column + item_spacing_));
        columns = fit > 0 && !std::isnan(fit) ? static_cast<std::size_t>(fit) : 0;
        if (columns < 1) columns = 1;
    }
    if (width && columns > 0) {
        bool expands = false;
        // One expanding child widens every column so that the row is filled: three columns in 340
        // with two gaps of 10 become about 106.67 each. The result is capped at the full width.
        for (NodeId child : flat) expands = expands || context.layout_params(child).expands_horizontally;
        if (expands)
            column = min_of(max_of(column, (*width - item_spacing_ * static_cast<double>(columns - 1)) /
                                               static_cast<double>(columns)),
                            *width);
    }
    // Heights can change with the width, so row heights must come from this second measurement.
    out.sizes = app_layout_measure_at_width(context, flat, column);
    for (std::size_t first = 0; first < n && columns > 0; first += columns) {
        // The last row may be short: 7 items in 3 columns end with a row holding only item 6.
        Lines::Line row{first, std::min(first + columns, n), 0};
        for (std::size_t i = row.first; i < row.end; ++i) row.height = max_of(row.height, out.sizes[i].height);
        out.lines.push_back(row);
    }
    return out;
}

// A proposed width is taken whole, even if the lines are narrower. Without one, the width is that
// of all items side by side with their gaps, matching the single line that lines() produces.
Size FlowLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    const std::vector<NodeId> flat = detail::flatten_children(context, children);
    const Lines laid = lines(context, flat, proposal.width);
    double width = 0;
    if (proposal.width) {
        width = *proposal.width;
    } else if (!flat.empty()) {
        width = item_spacing_ * static_cast<double>(flat.size() - 1);
        for (const Size& size : laid.sizes) width += size.width;
    }
    double height = 0;
    for (const Lines::Line& line : laid.lines) height += line.height;
    if (!laid.lines.empty()) height += line_spacing_ * static_cast<double>(laid.lines.size() - 1);
    return {width, height};
}

void FlowLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    static constexpr std::array<double, 4> kFractions = {0.0, 0.5, 1.0, 0.5};
    // The alignment value picks where an item sits in the height of its line: 0 at the top, 1 and
    // 3 in the middle, 2 at the bottom. Anything beyond the table counts as top. An item of 20 in
    // a line of 40 thus starts at 0, 10 or 20.
    const double fraction = kFractions[alignment_ < kFractions.size() ? alignment_ : 0];
    const std::vector<NodeId> flat = detail::flatten_children(context, children);
    const Lines laid = lines(context, flat, bounds.width);
    double y = 0;
    for (const Lines::Line& line : laid.lines) {
        double x = 0;
        for (std::size_t i = line.first; i < line.end; ++i) {
            const Size size = laid.sizes[i];
            context.place(flat[i], {x, y + clamp0((line.height - size.height) * fraction), size.width, size.height});
            x += size.width + item_spacing_;
        }
        y += line.height + line_spacing_;
    }
}

// A flow offers no baseline, so a baseline-aligned horizontal stack centres it instead.
std::optional<double> FlowLayout::baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const {
    return std::nullopt;
}

}  // namespace vuro
