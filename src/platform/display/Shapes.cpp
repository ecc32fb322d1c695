/*
 * Builds the geometry of the vector shapes: outlines in local space, point hit tests and triangle
 * index lists. Rect, RoundedRect and Circle work from localBox() on each call, so they keep no
 * derived points that could go stale. Polygon instead computes its box, convexity and triangles in
 * setVertices(), and those results hold until the next call. Line stores points relative to its
 * own position and tests the distance to each segment.
 */
#include "platform/display/Shapes.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

double cross(const Point& o, const Point& a, const Point& b)
{
    // Twice the signed area of triangle o, a, b: (0,0), (1,0), (0,1) gives 1, swapping the last
    // two gives -1, and collinear points give 0.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool pointInPolygon(const std::vector<Point>& p, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // Even-odd rule: each edge crossed to the right of the point flips the result. Comparing
        // with > on both ends counts a shared vertex once and skips horizontal edges, which keeps
        // the division away from zero.
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    }
    return in;
}

double segDist2(const Point& a, const Point& b, double x, double y)
{
    double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    // Clamping t keeps the nearest point on the segment: for (0,0)-(10,0) and the point (13,4), t
    // drops from 1.3 to 1 and the result is 25. A zero-length segment measures to a.
    double t = l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    double px = a.x + t * dx - x, py = a.y + t * dy - y;
    return px * px + py * py;
}

void arc(std::vector<Point>& out, double cx, double cy, double r, double a0, int steps)
{
    // Both ends are included, so a quarter turn adds steps + 1 points; steps must not be 0.
    for (int i = 0; i <= steps; ++i) {
        double a = a0 + (M_PI / 2) * i / steps;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

} // namespace

std::shared_ptr<Rect> Rect::make(double w, double h)
{
    // The constructor is protected, so std::make_shared could not reach it.
    return std::shared_ptr<Rect>(new Rect(w, h));
}

std::shared_ptr<Rect> Rect::make(double x, double y, double w, double h)
{
    auto r = make(w, h);
    r->setPosition(x, y);
    return r;
}

void Rect::outline(std::vector<Point>& out) const
{
    Bounds b = localBox();
    out.assign({{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}});
}

std::shared_ptr<RoundedRect> RoundedRect::make(double w, double h, double radius)
{
    return std::shared_ptr<RoundedRect>(new RoundedRect(w, h, radius));
}

void RoundedRect::outline(std::vector<Point>& out) const
{
    Bounds b = localBox();
    // The radius is limited to half the shorter side: 30 on a 100 by 40 box becomes 20. hitLocal()
    // repeats this limit and must stay in step with it.
    double r = std::clamp(radius, 0.0, std::min(b.width(), b.height()) / 2);
    out.clear();
    if (r <= 0) { Rect::outline(out); return; }
    // A radius of 10 gives 5 steps, so 6 points per corner and 24 in all. The four arcs follow one
    // direction round the box, and the straight sides come from joining their ends.
    int steps = std::clamp(int(r / 2), 3, 12);
    arc(out, b.xMax - r, b.yMin + r, r, -M_PI / 2, steps);
    arc(out, b.xMax - r, b.yMax - r, r, 0, steps);
    arc(out, b.xMin + r, b.yMax - r, r, M_PI / 2, steps);
    arc(out, b.xMin + r, b.yMin + r, r, M_PI, steps);
}

bool RoundedRect::hitLocal(double lx, double ly) const
{
    Bounds b = localBox();
    if (!b.contains(lx, ly)) return false;
    double r = std::clamp(radius, 0.0, std::min(b.width(), b.height()) / 2);
    // (cx, cy) is the nearest point of the box shrunk by r. Along the straight sides the distance
    // to it is at most r, so the test rejects points just in the corners.
    double cx = std::clamp(lx, b.xMin + r, b.xMax - r), cy = std::clamp(ly, b.yMin + r, b.yMax - r);
    return (lx - cx) * (lx - cx) + (ly - cy) * (ly - cy) <= r * r;
}

std::shared_ptr<Circle> Circle::make(double radius)
{
    return std::shared_ptr<Circle>(new Circle(radius));
}

std::shared_ptr<Circle> Circle::make(double x, double y, double radius)
{
    auto c = make(radius);
    c->setPosition(x, y);
    return c;
}

void Circle::outline(std::vector<Point>& out) const
{
    Bounds b = localBox();
    double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2, r = std::abs(radius);
    // Roughly one segment per unit of radius: 5 gives 16, 40 gives 40 and 200 gives 96.
    int n = std::clamp(int(r), 16, 96);
    out.clear();
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

bool Circle::hitLocal(double lx, double ly) const
{
    Bounds b = localBox();
    double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    return (lx - cx) * (lx - cx) + (ly - cy) * (ly - cy) <= radius * radius;
}

std::shared_ptr<Polygon> Polygon::make(std::vector<Point> vertices)
{
    return std::shared_ptr<Polygon>(new Polygon(std::move(vertices)));
}

void Polygon::setVertices(std::vector<Point> v)
{
    verts_ = std::move(v);
    box_ = {};
    for (auto& p : verts_) box_.add(p.x, p.y);
    convex_ = true;
    int sign = 0;
    size_t n = verts_.size();
    for (size_t i = 0; i < n && convex_; ++i) {
        double c = cross(verts_[i], verts_[(i + 1) % n], verts_[(i + 2) % n]);
        // Nearly straight corners count as 0 and do not affect the sign, so extra points along an
        // edge leave the polygon convex.
        int s = c > 1e-12 ? 1 : (c < -1e-12 ? -1 : 0);
        if (s && sign && s != sign) convex_ = false;
        if (s) sign = s;
    }
    // Must run after the convexity loop, because convex_ selects the fan or the ear clipping.
    triangulate(verts_, convex_, tris_);
}

void Polygon::outline(std::vector<Point>& out) const
{
    out.clear();
    if (box_.empty()) return;
    Bounds b = localBox();
    // Moves the vertices from their own frame to the anchored box: if x runs from 100 to 120 and
    // the box from -10 to 10, dx is -110. Order and count stay the same, so tris_ still fits.
    double dx = b.xMin - box_.xMin, dy = b.yMin - box_.yMin;
    for (auto& p : verts_) out.push_back({p.x + dx, p.y + dy});
}

bool Polygon::hitLocal(double lx, double ly) const
{
    if (verts_.size() < 3) return false;
    std::vector<Point> o;
    outline(o);
    return pointInPolygon(o, lx, ly);
}

std::shared_ptr<Line> Line::make(double x1, double y1, double x2, double y2)
{
    auto l = std::shared_ptr<Line>(new Line());
    l->setPosition(x1, y1);
    l->pts_ = {{0, 0}, {x2 - x1, y2 - y1}};
    return l;
}

void Line::append(double px, double py)
{
    // Uses the position at the time of the call: with the line at (10,10), (30,15) is stored as
    // (20,5).
    pts_.push_back({px - x, py - y});
}

Bounds Line::localBox() const
{
    Bounds b;
    for (auto& p : pts_) b.add(p.x, p.y);
    double h = strokeWidth / 2;
    if (!b.empty()) b = {b.xMin - h, b.yMin - h, b.xMax + h, b.yMax + h};
    return b;
}

bool Line::hitLocal(double lx, double ly) const
{
    // Thin lines keep a reach of half a unit so that they can still be hit.
    double h = std::max(strokeWidth / 2, 0.5);
    for (size_t i = 1; i < pts_.size(); ++i)
        if (segDist2(pts_[i - 1], pts_[i], lx, ly) <= h * h) return true;
    return false;
}

void triangulate(const std::vector<Point>& poly, bool convex, std::vector<int>& idx)
{
    idx.clear();
    int n = int(poly.size());
    if (n < 3) return;
    if (convex) {
        for (int i = 1; i + 1 < n; ++i) idx.insert(idx.end(), {0, i, i + 1});
        return;
    }
    // Ear clipping; orientation-independent.
    double area = 0;
    for (int i = 0, j = n - 1; i < n; j = i++) area += poly[j].x * poly[i].y - poly[i].x * poly[j].y;
    // The sign of the area gives the winding; multiplying each cross product by it makes convex
    // corners positive either way round.
    double orient = area >= 0 ? 1 : -1;
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i) v[i] = i;
    size_t start = 0;
    while (v.size() > 3) {
        bool clipped = false;
        // Search on from the last ear: ears tend to follow each other around the outline.
        for (size_t step = 0; step < v.size(); ++step) {
            size_t i = (start + step) % v.size();
            int a = v[(i + v.size() - 1) % v.size()], b = v[i], c = v[(i + 1) % v.size()];
            if (cross(poly[a], poly[b], poly[c]) * orient <= 0) continue; // reflex
            bool inside = false;
            for (int k : v) {
                if (k == a || k == b || k == c) continue;
                const Point& p = poly[k];
                // Points on the triangle's border count as inside and also block the ear.
                if (cross(poly[a], poly[b], p) * orient >= 0 && cross(poly[b], poly[c], p) * orient >= 0 &&
                    cross(poly[c], poly[a], p) * orient >= 0) { inside = true; break; }
            }
            if (inside) continue;
            idx.insert(idx.end(), {a, b, c});
            v.erase(v.begin() + long(i));
            // Steps back to the vertex before the removed one, whose corner has just changed.
            start = i == 0 ? 0 : i - 1;
            clipped = true;
            break;
        }
        if (!clipped) break; // degenerate: fall back to a fan of what is left
    }
    // Normally three vertices remain and this adds the last triangle, giving n - 2 in total.
    for (size_t i = 1; i + 1 < v.size(); ++i) idx.insert(idx.end(), {v[0], v[i], v[i + 1]});
}

} // namespace kv
