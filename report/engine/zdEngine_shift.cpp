// The shift tree of a band: which objects lie directly under which. The
// rule compares every pair of objects with every object between them; read
// literally it costs the cube of the object count, which a band of a
// hundred thousand objects never finishes. The same links come from one
// pass per object over the objects after it, cut short where nothing
// further down can be directly under it any more, with the objects between
// asked through a tree of their right edges.

#include "zdEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <queue>

namespace {

using zd::ShiftRect;

constexpr long double kTolerance = 1e-4L;
// Room kept where a float computed here stands for one the rule computes.
constexpr long double kSlack = 1e-7L;
constexpr long double kNone = -std::numeric_limits<long double>::infinity();

bool overlapsVertically(const ShiftRect& a, const ShiftRect& b)
{
    return a.t < b.b - kTolerance && b.t < a.b - kTolerance;
}

bool overlapsHorizontally(long double l1, long double r1, long double l2, long double r2)
{
    return l1 < r2 - kTolerance && l2 < r1 - kTolerance;
}

// B goes under A unless something between them blocks it.
bool underCandidate(const ShiftRect& A, const ShiftRect& B)
{
    return !overlapsVertically(A, B) && A.t < B.t && overlapsHorizontally(A.l, A.r, B.l, B.r);
}

// The largest right edge (less the tolerance) among the objects that may
// block, by the rank of their left edge.
class RightEdges {
public:
    explicit RightEdges(size_t n) : m_size(1)
    {
        while (m_size < n)
            m_size *= 2;
        m_tree.assign(2 * m_size, kNone);
    }
    void set(size_t rank, long double value)
    {
        size_t i = rank + m_size;
        m_tree[i] = value;
        m_touched.push_back(rank);
        for (i /= 2; i >= 1; i /= 2)
            m_tree[i] = std::max(m_tree[2 * i], m_tree[2 * i + 1]);
    }
    // The largest value among the ranks below count.
    long double below(size_t count) const
    {
        long double best = kNone;
        size_t lo = m_size, hi = m_size + count;
        while (lo < hi) {
            if (lo & 1)
                best = std::max(best, m_tree[lo++]);
            if (hi & 1)
                best = std::max(best, m_tree[--hi]);
            lo /= 2;
            hi /= 2;
        }
        return best;
    }
    void clear()
    {
        for (size_t rank : m_touched)
            for (size_t i = rank + m_size; i >= 1 && m_tree[i] != kNone; i /= 2)
                m_tree[i] = kNone;
        m_touched.clear();
    }

private:
    size_t m_size;
    std::vector<long double> m_tree;
    std::vector<size_t> m_touched;
};

// The widths of objects under A that lie between A and whatever comes
// further down. Two widths that overlap by more than twice the tolerance
// join: whatever overlaps their joined width by more than the tolerance
// overlaps one of them by as much. Narrower widths join nothing and are
// left out.
class Cover {
public:
    void add(long double lo, long double hi)
    {
        if (!(hi - lo > kJoin))
            return;
        // The joined widths, rising in both ends, that overlap this one.
        auto first = m_parts.upper_bound(lo);
        while (first != m_parts.begin() && std::prev(first)->second - kJoin > lo)
            --first;
        auto last = first;
        while (last != m_parts.end() && last->first < hi - kJoin) {
            lo = std::min(lo, last->first);
            hi = std::max(hi, last->second);
            ++last;
        }
        m_parts.erase(first, last);
        m_parts.emplace(lo, hi);
    }
    // True when every object overlapping l..r by more than the tolerance
    // overlaps a joined width by as much.
    bool covers(long double l, long double r) const
    {
        auto it = m_parts.upper_bound(l);
        if (it == m_parts.begin())
            return false;
        --it;
        const long double lo = it->first, hi = it->second;
        return hi >= r && l < hi - kTolerance - kSlack && r > lo + kTolerance + kSlack;
    }

private:
    static constexpr long double kJoin = 2 * kTolerance + kSlack;
    std::map<long double, long double> m_parts;
};

// The lowest top any object from this key on may have.
long double lowestTopOf(long long key)
{
    return (static_cast<long double>(key) - 1) / 100;
}

} // namespace

namespace zd {

std::vector<std::vector<int>> shiftTreeLinks(const std::vector<ShiftRect>& rects)
{
    const size_t n = rects.size();
    std::vector<std::vector<int>> links(n);
    // Left edges in rising order: a blocker of (A, B) starts left of B's
    // and A's common right end.
    std::vector<size_t> byLeft(n);
    for (size_t i = 0; i < n; ++i)
        byLeft[i] = i;
    std::stable_sort(byLeft.begin(), byLeft.end(), [&](size_t x, size_t y) { return rects[x].l < rects[y].l; });
    std::vector<size_t> rankOf(n);
    std::vector<long double> lefts(n);
    for (size_t k = 0; k < n; ++k) {
        rankOf[byLeft[k]] = k;
        lefts[k] = rects[byLeft[k]].l;
    }
    std::vector<long long> keys(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = rects[i].key;
    // Objects thinner than the tolerance may sit under an object's top edge
    // (a line on it): they are looked at wherever they stand.
    std::vector<size_t> thin;
    for (size_t i = 0; i < n; ++i)
        if (rects[i].b - rects[i].t < kTolerance + kSlack)
            thin.push_back(i);

    RightEdges edges(n);
    using ByBottom = std::pair<long double, size_t>;
    for (size_t a = 0; a < n; ++a) {
        const ShiftRect& A = rects[a];
        // Objects whose key is below this one end above A's bottom: neither
        // under A nor between A and anything under it.
        const long long lowKey = std::llround(double((A.b - kTolerance) * 100)) - 2;
        const size_t below = size_t(std::lower_bound(keys.begin() + long(a) + 1, keys.end(), lowKey) - keys.begin());
        for (auto it = std::upper_bound(thin.begin(), thin.end(), a); it != thin.end() && *it < below; ++it)
            if (underCandidate(A, rects[*it]))
                links[a].push_back(int(*it));

        // Below: candidates in order, each blocked or not by the objects
        // under A seen before it whose bottom is not below its top.
        Cover cover;
        std::priority_queue<ByBottom, std::vector<ByBottom>, std::greater<>> toCover, waiting;
        std::priority_queue<ByBottom> active;
        for (size_t b = below; b < n; ++b) {
            const ShiftRect& B = rects[b];
            // Everything from here on starts at lowest or lower: once the
            // objects ending above that cover A's width, each of them lies
            // between A and anything further down.
            const long double lowest = lowestTopOf(keys[b]);
            while (!toCover.empty() && toCover.top().first < lowest - kSlack) {
                const ShiftRect& C = rects[toCover.top().second];
                cover.add(C.l, C.r);
                toCover.pop();
            }
            if (lowest > A.b + 2 * kTolerance + kSlack && cover.covers(A.l, A.r))
                break;
            if (!overlapsHorizontally(A.l, A.r, B.l, B.r))
                continue;
            if (underCandidate(A, B)) {
                const long double reach = B.t + kTolerance;
                while (!waiting.empty() && waiting.top().first <= reach) {
                    const size_t c = waiting.top().second;
                    edges.set(rankOf[c], rects[c].r - kTolerance);
                    active.push(waiting.top());
                    waiting.pop();
                }
                while (!active.empty() && active.top().first > reach) {
                    edges.set(rankOf[active.top().second], kNone);
                    waiting.push(active.top());
                    active.pop();
                }
                const long double cl = std::max(A.l, B.l), cr = std::min(A.r, B.r);
                const size_t left = size_t(std::lower_bound(lefts.begin(), lefts.end(), cr - kTolerance) - lefts.begin());
                if (!(cl < edges.below(left)))
                    links[a].push_back(int(b));
            }
            if (B.t >= A.b - kTolerance) {
                waiting.emplace(B.b, b);
                toCover.emplace(B.b, b);
            }
        }
        edges.clear();
    }
    return links;
}

} // namespace zd
