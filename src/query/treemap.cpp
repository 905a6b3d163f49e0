// The squarified layout: rows along the shorter side of what is left, each row grown while that
// makes its worst aspect ratio no worse.
#include "query/treemap.h"

#include <algorithm>

namespace kx {

namespace {

// The worst aspect ratio of a row of items summing `sum` (largest `big`, smallest `small`) laid
// along a side of `side`, sizes already scaled to areas.
double worstRatio(double sum, double big, double small, double side) {
    // A row of total area sum along side has thickness sum / side, and an item of area a gets
    // length a * side / sum; its ratio is s2 * a / sum2 or the inverse, worst at the largest and
    // smallest items. Example: side 4, one item of 6 gives max(16*6/36, 36/96) = 2.67.
    const double s2 = side * side, sum2 = sum * sum;
    return std::max(s2 * big / sum2, sum2 / (s2 * small));
}

} // namespace

std::vector<TreemapRect> squarify(const std::vector<double>& sizes, const TreemapRect& area) {
    std::vector<TreemapRect> out(sizes.size());
    double total = 0;
    for (double s : sizes)
        total += s;
    // With nothing to lay out, every rectangle stays zero-sized; out already holds one per size.
    if (sizes.empty() || total <= 0 || area.w <= 0 || area.h <= 0) return out;
    // scale turns sizes into areas so that their sum equals the area of area.
    const double scale = area.w * area.h / total;
    TreemapRect left = area;
    std::size_t first = 0;
    while (first < sizes.size()) {
        const bool wide = left.w >= left.h; // the row stands along the shorter side
        const double side = wide ? left.h : left.w;
        std::size_t last = first + 1;
        double sum = sizes[first] * scale;
        double worst = worstRatio(sum, sum, sum, side);
        while (last < sizes.size()) {
            const double next = sizes[last] * scale;
            // Sizes are largest first, so the row's first item is its biggest and the new one its
            // smallest.
            const double w = worstRatio(sum + next, sizes[first] * scale, next, side);
            // Growing stops as soon as another item would make the worst ratio larger; an equal
            // ratio is accepted.
            if (w > worst) break;
            worst = w;
            sum += next;
            ++last;
        }
        // For the final row the sum becomes the whole remaining area, so the last row reaches the
        // far edge exactly.
        if (last == sizes.size()) sum = (wide ? left.w : left.h) * side; // no rounding left over
        const double thickness = sum / side;
        double at = wide ? left.y : left.x;
        for (std::size_t i = first; i < last; ++i) {
            // The last item of a row runs to the row's end instead of its computed length,
            // absorbing rounding.
            const double length = i + 1 == last ? (wide ? left.y + left.h : left.x + left.w) - at
                                                : sizes[i] * scale / thickness;
            out[i] = wide ? TreemapRect{left.x, at, thickness, length}
                          : TreemapRect{at, left.y, length, thickness};
            at += length;
        }
        // The remainder shrinks by the row's thickness, clamped at 0 against rounding below zero.
        if (wide) {
            left.x += thickness;
            left.w = std::max(0.0, left.w - thickness);
        } else {
            left.y += thickness;
            left.h = std::max(0.0, left.h - thickness);
        }
        first = last;
    }
    return out;
}

std::vector<std::pair<std::size_t, TreemapRect>>
squarifyLargestFirst(const std::vector<std::uint64_t>& bytes, const TreemapRect& area) {
    // Zero-byte items get no rectangle; the stable sort keeps equal sizes in their given order.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] > 0) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return bytes[a] > bytes[b]; });
    std::vector<double> sizes(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        sizes[k] = double(bytes[order[k]]);
    const std::vector<TreemapRect> rects = squarify(sizes, area);
    std::vector<std::pair<std::size_t, TreemapRect>> out(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        out[k] = {order[k], rects[k]};
    return out;
}

std::vector<TreemapCell> layoutTreemap(const Entry* folder, const std::vector<std::uint64_t>& bytes,
                                       const TreemapRect& area, const TreemapOptions& options) {
    std::vector<TreemapCell> cells;
    if (!folder) return cells;
    struct Pending {
        const Entry* folder;
        TreemapRect inside;
        std::uint16_t depth;
    };
    // An explicit stack replaces recursion; a folder's cell is appended before its children are
    // popped and laid out, which gives the parent-before-children order.
    std::vector<Pending> stack{{folder, area, 0}};
    std::vector<std::uint64_t> kidBytes;
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        const ChildList kids = p.folder->children();
        kidBytes.clear();
        for (const Entry* c : kids)
            kidBytes.push_back(bytes[c->id()]);
        for (const auto& [place, r] : squarifyLargestFirst(kidBytes, p.inside)) {
            const Entry* c = kids[place];
            const bool isFolder = !c->children().empty();
            TreemapCell cell{r, c->id(), p.depth, isFolder, false};
            if (isFolder) {
                TreemapRect in{r.x + options.frame, r.y + options.frame, r.w - 2 * options.frame,
                               r.h - 2 * options.frame};
                // The name strip is taken only when the inside is wide enough and at least three
                // strips tall.
                if (in.w >= options.nameMinWidth && in.h >= 3 * options.nameStrip) {
                    cell.named = true;
                    in.y += options.nameStrip;
                    in.h -= options.nameStrip;
                }
                // Children are laid out only when the inside is at least smallest on both sides;
                // depth saturates at 0xffff.
                if (in.w >= options.smallest && in.h >= options.smallest)
                    stack.push_back({c, in, std::uint16_t(std::min(p.depth + 1, 0xffff))});
            }
            cells.push_back(cell);
        }
    }
    return cells;
}

int cellAt(const std::vector<TreemapCell>& cells, double x, double y, int depth) {
    int found = -1;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TreemapCell& c = cells[i];
        if (!c.rect.contains(x, y) || (depth >= 0 && c.depth != depth)) continue;
        // Deeper cells win; among equal depths the first in cells stays.
        if (found < 0 || c.depth > cells[std::size_t(found)].depth) found = int(i);
    }
    return found;
}

} // namespace kx
