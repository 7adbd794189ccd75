#include "pixeloutline.h"

#include <algorithm>
#include <array>
#include <bit>

namespace vesk::sfnt {

namespace {

// Directions of travel, each a right turn from the one before.
enum Direction { North, East, South, West };
constexpr std::array<int, 4> StepX{ 0, 1, 0, -1 };
constexpr std::array<int, 4> StepRow{ -1, 0, 1, 0 }; // in vertex rows from the top

constexpr unsigned Bit(int d) { return 1u << d; }

} // namespace

void TraceOutline(
    std::span<const std::uint64_t> rows, int width, int unit, int ascent, Outline &out)
{
    out.points.clear();
    out.ends.clear();
    const int height = static_cast<int>(rows.size());
    const int stride = width + 1;
    // Each vertex's edges leaving it (low four bits, cleared as they are traced) and as they
    // were (high four bits): the edges between ink and paper, ink on the right.
    std::array<std::uint8_t, 65 * 65> edges;
    int firstRow = height + 1, lastRow = -1;
    const std::uint64_t inside
        = width >= 64 ? ~std::uint64_t{ 0 } : ~(~std::uint64_t{ 0 } >> width);
    for (int t = 0; t <= height; ++t) {
        // Bit 63 - i of each word: the pixel right of vertex i (above it, below it), and the one
        // left of it.
        const std::uint64_t tr = t > 0 ? rows[std::size_t(t - 1)] & inside : 0;
        const std::uint64_t br = t < height ? rows[std::size_t(t)] & inside : 0;
        std::uint8_t *row = edges.data() + t * stride;
        std::fill(row, row + stride, 0);
        if (!tr && !br)
            continue;
        firstRow = std::min(firstRow, t);
        lastRow = t;
        const std::uint64_t tl = tr >> 1, bl = br >> 1;
        const std::uint64_t north = tr & ~tl, east = br & ~tr, south = bl & ~br, west = tl & ~bl;
        for (std::uint64_t any = north | east | south | west; any; any &= any - 1) {
            const int i = 63 - std::countr_zero(any);
            const std::uint64_t at = any & -any;
            const unsigned m = (north & at ? Bit(North) : 0) | (east & at ? Bit(East) : 0)
                | (south & at ? Bit(South) : 0) | (west & at ? Bit(West) : 0);
            row[i] = static_cast<std::uint8_t>(m | m << 4);
        }
        if (width == 64) {
            // The vertex right of the last column, which the words have no bit for.
            const bool left = tr & 1, below = br & 1;
            const unsigned m = (below ? Bit(South) : 0) | (left && !below ? Bit(West) : 0);
            row[64] = static_cast<std::uint8_t>(m | m << 4);
        }
    }
    const auto corner = [&](int i, int t, int in, int turn) {
        const int x = i * unit, y = (ascent - t) * unit;
        const unsigned was = edges[std::size_t(t * stride + i)] >> 4;
        if (was == (Bit(North) | Bit(South)) || was == (Bit(East) | Bit(West))) {
            // Two squares meeting at a corner: each cut, so that they stay apart.
            out.points.push_back({ x - CornerCut * StepX[in], y + CornerCut * StepRow[in] });
            out.points.push_back({ x + CornerCut * StepX[turn], y - CornerCut * StepRow[turn] });
        } else {
            out.points.push_back({ x, y });
        }
    };
    for (int t = firstRow; t <= lastRow; ++t) {
        for (int i = 0; i <= width; ++i) {
            // The first vertex of a contour in this order is a corner of it: its neighbours on
            // the contour lie right of it and below it.
            while (edges[std::size_t(t * stride + i)] & 0xF) {
                std::uint8_t &first = edges[std::size_t(t * stride + i)];
                const int startDir = std::countr_zero(unsigned(first & 0xF));
                first &= static_cast<std::uint8_t>(~Bit(startDir));
                int ci = i + StepX[startDir], ct = t + StepRow[startDir], dir = startDir;
                while (true) {
                    std::uint8_t &here = edges[std::size_t(ct * stride + ci)];
                    const bool atStart = ci == i && ct == t;
                    const unsigned m = (here & 0xFu) | (atStart ? Bit(startDir) : 0);
                    const int right = (dir + 1) & 3, left = (dir + 3) & 3;
                    // Turning right keeps to the square's own corner where two squares meet.
                    const int next = m & Bit(right) ? right : m & Bit(dir) ? dir : left;
                    if (!(m & Bit(next)))
                        break; // not reached: every vertex of a boundary has an edge out
                    if (next != dir)
                        corner(ci, ct, dir, next);
                    if (atStart && next == startDir)
                        break;
                    here &= static_cast<std::uint8_t>(~Bit(next));
                    ci += StepX[next];
                    ct += StepRow[next];
                    dir = next;
                }
                out.ends.push_back(static_cast<std::uint16_t>(out.points.size() - 1));
            }
        }
    }
}

void AppendGlyph(const Outline &outline, Bytes &glyf)
{
    const std::vector<Point> &pts = outline.points;
    if (pts.empty())
        return;
    int xMin = pts[0].x, xMax = pts[0].x, yMin = pts[0].y, yMax = pts[0].y;
    // Each point's flag (each on the curve) and the bytes of its deltas: a delta of 0 takes none,
    // one up to 255 a byte with its sign in the flag, others two bytes.
    constexpr std::uint8_t OnCurve = 0x01, XShort = 0x02, YShort = 0x04, Repeat = 0x08,
                           XSameOrPositive = 0x10, YSameOrPositive = 0x20;
    std::size_t flagBytes = 0, xBytes = 0, yBytes = 0;
    Point last{ 0, 0 };
    std::uint8_t previous = 0;
    int repeats = 0;
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const Point &p = pts[k];
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
        const int dx = p.x - last.x, dy = p.y - last.y;
        last = p;
        std::uint8_t flag = OnCurve;
        if (dx == 0)
            flag |= XSameOrPositive;
        else if (dx >= -255 && dx <= 255)
            flag |= XShort | (dx > 0 ? XSameOrPositive : 0);
        if (dy == 0)
            flag |= YSameOrPositive;
        else if (dy >= -255 && dy <= 255)
            flag |= YShort | (dy > 0 ? YSameOrPositive : 0);
        xBytes += dx == 0 ? 0 : (flag & XShort) ? 1 : 2;
        yBytes += dy == 0 ? 0 : (flag & YShort) ? 1 : 2;
        // A run of equal flags is the flag with Repeat and a count.
        if (k > 0 && flag == previous && repeats < 255)
            flagBytes += repeats++ == 0;
        else
            ++flagBytes, repeats = 0;
        previous = flag;
    }
    const std::size_t start = glyf.size();
    glyf.resize(start + 10 + 2 * outline.ends.size() + 2 + flagBytes + xBytes + yBytes);
    std::uint8_t *out = glyf.data() + start;
    const auto u16 = [&out](unsigned v) {
        *out++ = static_cast<std::uint8_t>(v >> 8);
        *out++ = static_cast<std::uint8_t>(v);
    };
    const auto s16 = [&u16](int v) { u16(static_cast<unsigned>(v) & 0xFFFF); };
    s16(static_cast<int>(outline.ends.size()));
    s16(xMin);
    s16(yMin);
    s16(xMax);
    s16(yMax);
    for (const std::uint16_t end : outline.ends)
        u16(end);
    u16(0); // no instructions
    std::uint8_t *flags = out;
    std::uint8_t *xs = flags + flagBytes;
    std::uint8_t *ys = xs + xBytes;
    std::uint8_t *run = nullptr; // the flag byte of the run written last
    last = { 0, 0 };
    repeats = 0;
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const int dx = pts[k].x - last.x, dy = pts[k].y - last.y;
        last = pts[k];
        std::uint8_t flag = OnCurve;
        if (dx == 0) {
            flag |= XSameOrPositive;
        } else if (dx >= -255 && dx <= 255) {
            flag |= XShort | (dx > 0 ? XSameOrPositive : 0);
            *xs++ = static_cast<std::uint8_t>(dx < 0 ? -dx : dx);
        } else {
            *xs++ = static_cast<std::uint8_t>((static_cast<unsigned>(dx) >> 8) & 0xFF);
            *xs++ = static_cast<std::uint8_t>(dx & 0xFF);
        }
        if (dy == 0) {
            flag |= YSameOrPositive;
        } else if (dy >= -255 && dy <= 255) {
            flag |= YShort | (dy > 0 ? YSameOrPositive : 0);
            *ys++ = static_cast<std::uint8_t>(dy < 0 ? -dy : dy);
        } else {
            *ys++ = static_cast<std::uint8_t>((static_cast<unsigned>(dy) >> 8) & 0xFF);
            *ys++ = static_cast<std::uint8_t>(dy & 0xFF);
        }
        if (k > 0 && flag == previous && repeats < 255) {
            if (repeats++ == 0) {
                *run |= Repeat;
                *flags++ = 1;
            } else {
                ++flags[-1];
            }
        } else {
            run = flags;
            *flags++ = flag;
            repeats = 0;
        }
        previous = flag;
    }
}

} // namespace vesk::sfnt
