// The shift tree's links against the rule read literally (every pair of
// objects, every object between them), on layouts that reach its edges:
// grids of touching and spaced cells, stacked copies, lines of no height or
// width lying on edges, equal tops, objects above the band.

#include "zdEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using zd::ShiftRect;

constexpr long double kTolerance = 1e-4L;

// The rule as the engine's documentation states it, pair by pair.
std::vector<std::vector<int>> literalLinks(const std::vector<ShiftRect>& r)
{
    const auto vertical = [](const ShiftRect& a, const ShiftRect& b) {
        return a.t < b.b - kTolerance && b.t < a.b - kTolerance;
    };
    const auto horizontal = [](long double l1, long double r1, long double l2, long double r2) {
        return l1 < r2 - kTolerance && l2 < r1 - kTolerance;
    };
    std::vector<std::vector<int>> links(r.size());
    for (size_t a = 0; a < r.size(); ++a)
        for (size_t b = a + 1; b < r.size(); ++b) {
            const ShiftRect &A = r[a], &B = r[b];
            if (vertical(A, B) || !(A.t < B.t) || !horizontal(A.l, A.r, B.l, B.r))
                continue;
            const long double cl = std::max(A.l, B.l), cr = std::min(A.r, B.r);
            bool blocked = false;
            for (size_t c = a + 1; c < b && !blocked; ++c) {
                const ShiftRect& C = r[c];
                blocked = !vertical(C, A) && !vertical(C, B) && C.t >= A.b - kTolerance && C.b <= B.t + kTolerance &&
                          horizontal(C.l, C.r, cl, cr);
            }
            if (!blocked)
                links[a].push_back(int(b));
        }
    return links;
}

long long keyOf(long double top)
{
    return std::llround(double(top * 100));
}

// The probe above the band, then the objects in the engine's order.
std::vector<ShiftRect> ordered(std::vector<ShiftRect> objects, long double bandWidth)
{
    for (ShiftRect& o : objects)
        o.key = keyOf(o.t);
    std::stable_sort(objects.begin(), objects.end(), [](const ShiftRect& a, const ShiftRect& b) { return a.key < b.key; });
    std::vector<ShiftRect> rects{{0, -2, bandWidth, -1, keyOf(-2)}};
    rects.insert(rects.end(), objects.begin(), objects.end());
    return rects;
}

ShiftRect box(long double l, long double t, long double w, long double h)
{
    return {l, t, l + w, t + h, 0};
}

std::vector<ShiftRect> grid(int columns, int rows, long double w, long double h, long double gapX, long double gapY)
{
    std::vector<ShiftRect> out;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            out.push_back(box(x * (w + gapX), y * (h + gapY), w, h));
    return out;
}

std::vector<ShiftRect> randomLayout(std::mt19937& rng, int count)
{
    // Coordinates on a coarse raster, so that edges meet, touch and come
    // within the tolerance of each other.
    std::uniform_int_distribution<int> pos(0, 30), size(0, 8), kind(0, 9);
    std::vector<ShiftRect> out;
    for (int i = 0; i < count; ++i) {
        long double l = pos(rng) * 5, t = pos(rng) * 5 - 20, w = size(rng) * 5, h = size(rng) * 5;
        switch (kind(rng)) {
        case 0: h = 0; break;                    // a horizontal line
        case 1: w = 0; break;                    // a vertical line
        case 2: t += 0.00005L; break;            // within the tolerance of the raster
        case 3: h += 0.002L; break;              // a bottom just past the next top
        case 4: t += 0.003L; break;              // the same key, a lower top
        default: break;
        }
        out.push_back(box(l, t, w, h));
    }
    return out;
}

} // namespace

TEST(EngineShiftTree, LinksAreTheRulesOnStructuredLayouts)
{
    std::vector<std::pair<const char*, std::vector<ShiftRect>>> layouts = {
        {"spaced grid", grid(7, 9, 60, 18, 10, 1)},
        {"touching grid", grid(6, 8, 50, 20, 0, 0)},
        {"one row", grid(40, 1, 10, 10, 0, 0)},
        {"one column", grid(1, 40, 100, 10, 0, 0)},
    };
    // A header over two touching columns, a rule under it, copies stacked
    // on one cell, and objects reaching above the band.
    std::vector<ShiftRect> mixed = grid(2, 6, 80, 20, 0, 2);
    for (ShiftRect& r : mixed) {
        r.t += 30;
        r.b += 30;
    }
    mixed.push_back(box(0, 0, 160, 20));
    mixed.push_back(box(0, 25, 160, 0));
    for (int i = 0; i < 4; ++i)
        mixed.push_back(box(200, 40, 50, 30));
    mixed.push_back(box(10, -8, 30, 5));
    mixed.push_back(box(80, 0, 0, 200));
    layouts.emplace_back("mixed", mixed);
    for (const auto& [name, objects] : layouts) {
        SCOPED_TRACE(name);
        const std::vector<ShiftRect> rects = ordered(objects, 500);
        EXPECT_EQ(zd::shiftTreeLinks(rects), literalLinks(rects));
    }
}

TEST(EngineShiftTree, LinksAreTheRulesOnRandomLayouts)
{
    std::mt19937 rng(20240607);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const std::vector<ShiftRect> rects = ordered(randomLayout(rng, 1 + round % 60), 220);
        const auto links = zd::shiftTreeLinks(rects);
        ASSERT_EQ(links, literalLinks(rects));
    }
}
