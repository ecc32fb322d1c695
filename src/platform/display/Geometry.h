#pragma once
#include <algorithm>
#include <cmath>

namespace kv {

struct Point {
    double x = 0, y = 0;
};

// Axis-aligned box; empty when xMax < xMin.
struct Bounds {
    double xMin = 0, yMin = 0, xMax = -1, yMax = -1;

    bool empty() const { return xMax < xMin || yMax < yMin; }
    double width() const { return empty() ? 0 : xMax - xMin; }
    double height() const { return empty() ? 0 : yMax - yMin; }
    bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
    void add(double x, double y)
    {
        if (empty()) { xMin = xMax = x; yMin = yMax = y; return; }
        xMin = std::min(xMin, x); xMax = std::max(xMax, x);
        yMin = std::min(yMin, y); yMax = std::max(yMax, y);
    }
    void add(const Bounds& o)
    {
        if (o.empty()) return;
        add(o.xMin, o.yMin);
        add(o.xMax, o.yMax);
    }
    static Bounds of(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }
};

// 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty. Screen y points down, so a positive
// rotation turns clockwise on screen.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Point apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    // this ∘ o: apply o first, then this.
    Affine operator*(const Affine& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    double det() const { return a * d - b * c; }
    // The inverse; a singular map (zero scale) gives a map that sends everything to a point far away.
    Affine inverse() const
    {
        double dt = det();
        if (std::abs(dt) < 1e-12) return {0, 0, 0, 0, 1e12, 1e12};
        double ia = d / dt, ib = -b / dt, ic = -c / dt, id = a / dt;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Box of the image of a local box.
    Bounds mapBox(const Bounds& r) const
    {
        Bounds out;
        if (r.empty()) return out;
        Point p[4] = {apply(r.xMin, r.yMin), apply(r.xMax, r.yMin), apply(r.xMin, r.yMax), apply(r.xMax, r.yMax)};
        for (auto& q : p) out.add(q.x, q.y);
        return out;
    }
    // translate(x, y) * rotate(degrees) * scale(sx, sy)
    static Affine trs(double x, double y, double degrees, double sx, double sy)
    {
        if (degrees == 0) return {sx, 0, 0, sy, x, y};
        double r = degrees * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }
};

} // namespace kv
