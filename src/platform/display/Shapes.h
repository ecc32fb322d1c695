#pragma once
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace kv {

// A filled vector shape with an optional stroke (centred on its outline).
class Shape : public DisplayObject {
public:
    bool hasFill() const override { return true; }
    Color stroke{1, 1, 1, 1};
    double strokeWidth = 0;
    void setStrokeColor(float r, float g, float b, float a = 1) { stroke = {r, g, b, a}; }

    // The outline in the shape's own space, closed (the last point joins the first).
    virtual void outline(std::vector<Point>& out) const = 0;
    // Convex outlines are drawn as a fan; others are triangulated.
    virtual bool convex() const { return true; }
    // Triangles of the outline when the shape keeps them (indices into outline()); else null.
    virtual const std::vector<int>* triangles() const { return nullptr; }

protected:
    Shape() = default;
};

class Rect : public Shape {
public:
    static std::shared_ptr<Rect> make(double w, double h);
    // Centred on (x, y), as the game places most rectangles.
    static std::shared_ptr<Rect> make(double x, double y, double w, double h);
    DisplayKind kind() const override { return DisplayKind::Rect; }
    double width() const override { return w_; }
    double height() const override { return h_; }
    void setWidth(double w) override { w_ = w; }
    void setHeight(double h) override { h_ = h; }
    Bounds localBox() const override { return anchoredBox(w_, h_); }
    void outline(std::vector<Point>& out) const override;

protected:
    Rect(double w, double h) : w_(w), h_(h) {}
    double w_, h_;
};

class RoundedRect : public Rect {
public:
    static std::shared_ptr<RoundedRect> make(double w, double h, double radius);
    DisplayKind kind() const override { return DisplayKind::RoundedRect; }
    double radius;
    void outline(std::vector<Point>& out) const override;
    bool hitLocal(double lx, double ly) const override;

private:
    RoundedRect(double w, double h, double r) : Rect(w, h), radius(r) {}
};

class Circle : public Shape {
public:
    static std::shared_ptr<Circle> make(double radius);
    static std::shared_ptr<Circle> make(double x, double y, double radius);
    DisplayKind kind() const override { return DisplayKind::Circle; }
    double radius;
    double width() const override { return 2 * radius; }
    double height() const override { return 2 * radius; }
    void setWidth(double w) override { radius = w / 2; }
    void setHeight(double h) override { radius = h / 2; }
    Bounds localBox() const override { return anchoredBox(2 * radius, 2 * radius); }
    void outline(std::vector<Point>& out) const override;
    bool hitLocal(double lx, double ly) const override;

private:
    explicit Circle(double r) : radius(r) {}
};

// A filled polygon. Its vertices are given in any frame; the polygon's box is placed by the
// anchors like any other object (so with the default anchors the box centre sits at x, y).
class Polygon : public Shape {
public:
    static std::shared_ptr<Polygon> make(std::vector<Point> vertices);
    DisplayKind kind() const override { return DisplayKind::Polygon; }
    const std::vector<Point>& vertices() const { return verts_; }
    void setVertices(std::vector<Point> v);
    double width() const override { return box_.width(); }
    double height() const override { return box_.height(); }
    Bounds localBox() const override { return anchoredBox(box_.width(), box_.height()); }
    void outline(std::vector<Point>& out) const override;
    bool convex() const override { return convex_; }
    const std::vector<int>* triangles() const override { return &tris_; }
    bool hitLocal(double lx, double ly) const override;

private:
    explicit Polygon(std::vector<Point> v) { setVertices(std::move(v)); }
    std::vector<Point> verts_;
    std::vector<int> tris_; // made once per vertex list, not per frame
    Bounds box_;
    bool convex_ = true;
};

// An open polyline drawn with the stroke colour and width. x, y is its first point; the other
// points are kept relative to it. Anchors do not apply.
class Line : public DisplayObject {
public:
    static std::shared_ptr<Line> make(double x1, double y1, double x2, double y2);
    DisplayKind kind() const override { return DisplayKind::Line; }
    void append(double px, double py); // a further point, in the same frame as the first two
    const std::vector<Point>& points() const { return pts_; } // relative to the first point
    Color stroke{1, 1, 1, 1};
    double strokeWidth = 1;
    void setStrokeColor(float r, float g, float b, float a = 1) { stroke = {r, g, b, a}; }
    Bounds localBox() const override;
    double width() const override { return localBox().width(); }
    double height() const override { return localBox().height(); }
    bool hitLocal(double lx, double ly) const override;

private:
    Line() = default;
    std::vector<Point> pts_;
};

// Splits a simple polygon into triangles (indices into the outline); a fan for convex ones.
void triangulate(const std::vector<Point>& poly, bool convex, std::vector<int>& indices);

} // namespace kv
