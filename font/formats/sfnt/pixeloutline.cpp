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
    const auto ink = [&](int x, int r) {
        return x >= 0 && x < width && r >= 0 && r < height
            && (rows[std::size_t(r)] >> (63 - x) & 1);
    };
    int firstRow = height + 1, lastRow = -1;
    for (int t = 0; t <= height; ++t) {
        const bool above = t > 0 && rows[std::size_t(t - 1)];
        const bool below = t < height && rows[std::size_t(t)];
        std::uint8_t *row = edges.data() + t * stride;
        if (!above && !below) {
            std::fill(row, row + stride, 0);
            continue;
        }
        firstRow = std::min(firstRow, t);
        lastRow = t;
        for (int i = 0; i <= width; ++i) {
            const bool tl = ink(i - 1, t - 1), tr = ink(i, t - 1);
            const bool bl = ink(i - 1, t), br = ink(i, t);
            const unsigned m = (tr && !tl ? Bit(North) : 0) | (br && !tr ? Bit(East) : 0)
                | (bl && !br ? Bit(South) : 0) | (tl && !bl ? Bit(West) : 0);
            row[i] = static_cast<std::uint8_t>(m | m << 4);
        }
    }
    const auto corner = [&](int i, int t, int in, int turn) {
        const int x = i * unit, y = (ascent - t) * unit;
        if (std::popcount(unsigned(edges[std::size_t(t * stride + i)] >> 4)) == 2) {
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
    if (outline.points.empty())
        return;
    const std::vector<Point> &pts = outline.points;
    int xMin = pts[0].x, xMax = pts[0].x, yMin = pts[0].y, yMax = pts[0].y;
    for (const Point &p : pts) {
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    const auto u16 = [&glyf](unsigned v) {
        glyf.push_back(static_cast<std::uint8_t>(v >> 8));
        glyf.push_back(static_cast<std::uint8_t>(v));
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

    // Flags (each on the curve), then the x deltas, then the y deltas: a delta of 0 takes no
    // byte, one up to 255 a byte with its sign in the flag, others two bytes.
    constexpr std::uint8_t OnCurve = 0x01, XShort = 0x02, YShort = 0x04, Repeat = 0x08,
                           XSameOrPositive = 0x10, YSameOrPositive = 0x20;
    std::size_t xBytes = 0;
    Point last{ 0, 0 };
    std::uint8_t previous = 0;
    std::size_t runAt = 0; // the flag byte of the run of equal flags written last
    int repeats = 0;
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const int dx = pts[k].x - last.x, dy = pts[k].y - last.y;
        last = pts[k];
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
        if (k > 0 && flag == previous && repeats < 255) {
            if (repeats++ == 0) {
                glyf[runAt] |= Repeat;
                glyf.push_back(1);
            } else {
                ++glyf.back();
            }
        } else {
            runAt = glyf.size();
            repeats = 0;
            glyf.push_back(flag);
        }
        previous = flag;
    }
    std::size_t xAt = glyf.size();
    glyf.resize(glyf.size() + xBytes);
    last = { 0, 0 };
    for (const Point &p : pts) {
        const int dx = p.x - last.x;
        last = p;
        if (dx == 0)
            continue;
        if (dx >= -255 && dx <= 255) {
            glyf[xAt++] = static_cast<std::uint8_t>(dx < 0 ? -dx : dx);
        } else {
            glyf[xAt++] = static_cast<std::uint8_t>((static_cast<unsigned>(dx) >> 8) & 0xFF);
            glyf[xAt++] = static_cast<std::uint8_t>(dx & 0xFF);
        }
    }
    last = { 0, 0 };
    for (const Point &p : pts) {
        const int dy = p.y - last.y;
        last = p;
        if (dy == 0)
            continue;
        if (dy >= -255 && dy <= 255) {
            glyf.push_back(static_cast<std::uint8_t>(dy < 0 ? -dy : dy));
        } else {
            u16(static_cast<unsigned>(dy) & 0xFFFF);
        }
    }
}

} // namespace vesk::sfnt
