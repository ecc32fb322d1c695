/*
 * Flattens the visible display tree into draw commands and decides whether two command lists would
 * draw the same. buildDrawList starts a Builder at the stage's root; walk settles visibility,
 * alpha and layers, then walkObject emits an object's commands and recurses into groups. Shapes
 * and lines append triangles to shared vertex and index arrays, while images, sprites and texts
 * become one textured command apiece. Commands stand in paint order, so neighbours may be merged
 * but not reordered. sameDrawing lets a caller keep an old list and skip drawing when a new one
 * matches it.
 */
#include "platform/render/DrawList.h"

#include <cstring>

#include <algorithm>
#include <cmath>

#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"

namespace kv {

namespace {

// Rounded inline (half up; the value is never negative here): the library call cost a fifth of
// the draw-list build. Anything that is not a number in 0 to 1 (NaN included) counts as 0 or 1.
inline Uint8 channel(double v)
{
    // NaN fails the test v > 0 and so ends as 0; the cast below then gets a value from 0.5 to
    // 255.5, which fits a Uint8.
    v = v > 0 ? (v < 1 ? v : 1) : 0;
    return Uint8(v * 255.0 + 0.5);
}

// Alpha goes into the alpha channel alone; the colours are not premultiplied. With c.a 0.5 and
// alpha 0.5 the product 0.25 gives 64. A product below 0.5/255 rounds to 0, which callers use to
// drop the command.
SDL_Color toSdl(Color c, double alpha)
{
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

// State of one walk. The outline and tri buffers are scratch space, reused from shape to shape to
// save allocations. Clip, vertex and index positions refer to the arrays of the list that out
// points at when they are recorded, so a command must stay in that same list.
struct Builder {
    DrawList* out; // where commands go now: the list, or the layer being filled
    std::vector<Point> outline;
    std::vector<int> tri;

    // Boxes that merely touch count as intersecting, so an object ending exactly at the screen's
    // edge is kept.
    bool intersects(const Bounds& b, const Bounds& box) const
    {
        return !(b.xMax < box.xMin || b.xMin > box.xMax || b.yMax < box.yMin || b.yMin > box.yMax);
    }

    // Starts or continues a geometry step under the clip; returns the vertex base.
    DrawCmd& geometry(int clip)
    {
        // Shapes in a row under one clip share a command and thus one draw call. A textured
        // command, a layer or another clip in between forces a new one, which keeps the paint
        // order. The returned reference points into out->cmds and is valid until the next command
        // is pushed.
        if (out->cmds.empty() || out->cmds.back().type != DrawCmd::Type::Geometry || out->cmds.back().clip != clip) {
            DrawCmd c;
            c.type = DrawCmd::Type::Geometry;
            c.clip = clip;
            c.vfirst = int(out->verts.size());
            c.ifirst = int(out->indices.size());
            out->cmds.push_back(c);
        }
        return out->cmds.back();
    }

    // Texture coordinates stay zero because geometry commands are drawn without a texture.
    void addVert(const Point& p, SDL_Color col)
    {
        out->verts.push_back({{float(p.x), float(p.y)}, col, {0, 0}});
    }

    // Nothing is emitted for fewer than three points or a fully transparent colour; the test comes
    // before geometry() so that no empty command is left behind.
    void fillPolygon(const std::vector<Point>& pts, const Shape& s, const Affine& m, SDL_Color col, int clip)
    {
        if (pts.size() < 3 || col.a == 0) return;
        DrawCmd& c = geometry(clip);
        // Indices count from the command's first vertex. If the command began at vertex 100 and
        // 104 exist now, base is 4 and a triangle 0, 1, 2 is stored as 4, 5, 6.
        int base = int(out->verts.size()) - c.vfirst;
        for (auto& p : pts) addVert(m.apply(p.x, p.y), col);
        // Triangles kept by the shape are preferred; without them the outline is split into the
        // scratch buffer. Both hold indices into pts.
        const std::vector<int>* t = s.triangles();
        if (!t) {
            triangulate(pts, s.convex(), tri);
            t = &tri;
        }
        for (int i : *t) out->indices.push_back(base + i);
        // Measured from the command's start to the end of the arrays, so the counts also cover
        // shapes merged in earlier.
        c.vcount = int(out->verts.size()) - c.vfirst;
        c.icount = int(out->indices.size()) - c.ifirst;
    }

    // A band of width w along the polyline (closed: back to the first point).
    void strokePolyline(const std::vector<Point>& pts, bool closed, double w, const Affine& m, SDL_Color col, int clip)
    {
        if (pts.size() < 2 || w <= 0 || col.a == 0) return;
        DrawCmd& c = geometry(clip);
        // A closed line has one more segment, from the last point back to the first; the modulo
        // below makes that wrap.
        size_t n = pts.size(), segs = closed ? n : n - 1;
        double h = w / 2;
        for (size_t i = 0; i < segs; ++i) {
            Point a = pts[i], b = pts[(i + 1) % n];
            double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            // Repeated points have no direction and would divide by zero below.
            if (len <= 0) continue;
            double ux = dx / len * h, uy = dy / len * h; // along, half width
            // Closed outlines extend each side by half the width so the corners are filled.
            double ex = closed ? ux : 0, ey = closed ? uy : 0;
            // Each segment is a quad of its own, with corners offset by the normal (-uy, ux). From
            // (0,0) to (10,0) with w 2, an open line spans x 0 to 10 and y -1 to 1; a closed one
            // spans x -1 to 11. Offsets are taken before m is applied, so the stroke scales with
            // the object.
            int base = int(out->verts.size()) - c.vfirst;
            addVert(m.apply(a.x - ex - uy, a.y - ey + ux), col);
            addVert(m.apply(b.x + ex - uy, b.y + ey + ux), col);
            addVert(m.apply(b.x + ex + uy, b.y + ey - ux), col);
            addVert(m.apply(a.x - ex + uy, a.y - ey - ux), col);
            for (int k : {0, 1, 2, 0, 2, 3}) out->indices.push_back(base + k);
        }
        c.vcount = int(out->verts.size()) - c.vfirst;
        c.icount = int(out->indices.size()) - c.ifirst;
    }

    // Last step for images, sprites and texts: drops what is empty, outside the box or
    // transparent, then fills in the shared fields. The effect is only recorded here; the renderer
    // works it into the texture.
    void textured(DrawCmd c, const Affine& m, double alpha, const DisplayObject& o, const Bounds& box)
    {
        Bounds local = Bounds::of(c.l, c.t, c.w, c.h);
        if (c.w == 0 || c.h == 0 || !intersects(m.mapBox(local), box)) return;
        c.m = m;
        c.effect = o.effect();
        c.color = toSdl(o.fill, alpha);
        if (c.color.a == 0) return;
        out->cmds.push_back(c);
    }

    // The top list. While out differs from it a layer is being filled, so a cacheLayer object
    // inside another stays in the outer layer and layers never nest.
    DrawList* root = nullptr;

    void walk(const DisplayObject& o, const Affine& pm, double pa, int clip, const Bounds& box)
    {
        if (!o.isVisible) return;
        double alpha = pa * o.alpha;
        if (alpha <= 0) return;
        if (o.cacheLayer && out == root) {
            // Joins the layer right before it in paint order, or starts one.
            if (root->cmds.empty() || root->cmds.back().type != DrawCmd::Type::Layer) {
                DrawCmd c;
                c.type = DrawCmd::Type::Layer;
                c.clip = clip;
                c.layer = int(root->layers.size());
                root->layers.emplace_back();
                root->cmds.push_back(c);
            }
            // This pointer into root->layers holds because no layer is added while one is being
            // filled. Clip starts again at -1, as the layer has its own clips array; matrix and
            // alpha carry on, so its coordinates remain those of the stage.
            out = &root->layers[size_t(root->cmds.back().layer)];
            walkObject(o, pm, alpha, -1, box);
            out = root;
            return;
        }
        walkObject(o, pm, alpha, clip, box);
    }

    void walkObject(const DisplayObject& o, const Affine& pm, double alpha, int clip, const Bounds& box)
    {
        // The parent's matrix stands on the left, so the object's own transform is applied first.
        Affine m = pm * o.localMatrix();
        switch (o.kind()) {
        case DisplayKind::Group: {
            auto& g = static_cast<const Group&>(o);
            Bounds cbox = box;
            if (auto cl = g.clipBox()) {
                Bounds c = m.mapBox(*cl);
                // The culling box shrinks to the overlap with the outer one, so nested clips can
                // only narrow.
                cbox = {std::max(box.xMin, c.xMin), std::max(box.yMin, c.yMin), std::min(box.xMax, c.xMax),
                        std::min(box.yMax, c.yMax)};
                // Edges are rounded, not the size: 10.4 to 20.6 becomes x 10 and width 11, so two
                // clips sharing an edge meet without gap or overlap.
                SDL_Rect r{int(std::lround(cbox.xMin)), int(std::lround(cbox.yMin)), 0, 0};
                r.w = int(std::lround(cbox.xMax)) - r.x;
                r.h = int(std::lround(cbox.yMax)) - r.y;
                if (cbox.empty() || r.w <= 0 || r.h <= 0) return; // nothing of it shows
                out->clips.push_back(r);
                clip = int(out->clips.size()) - 1;
            }
            for (auto& c : g.children()) walk(*c, m, alpha, clip, cbox);
            break;
        }
        case DisplayKind::Rect:
        case DisplayKind::RoundedRect:
        case DisplayKind::Circle:
        case DisplayKind::Polygon: {
            auto& s = static_cast<const Shape&>(o);
            if (!intersects(m.mapBox(s.localBox()), box)) return;
            // The effect is applied to the colour itself, since shapes have no texture to carry
            // it. The fill goes first so that the stroke lies over it.
            s.outline(outline);
            Color fc = s.effect().apply(s.fill);
            fillPolygon(outline, s, m, toSdl(fc, alpha), clip);
            if (s.strokeWidth > 0) strokePolyline(outline, true, s.strokeWidth, m, toSdl(s.effect().apply(s.stroke), alpha), clip);
            break;
        }
        case DisplayKind::Line: {
            auto& l = static_cast<const Line&>(o);
            if (!intersects(m.mapBox(l.localBox()), box)) return;
            strokePolyline(l.points(), false, l.strokeWidth, m, toSdl(l.stroke, alpha), clip);
            break;
        }
        case DisplayKind::Image: {
            auto& im = static_cast<const Image&>(o);
            if (!im.data()) return;
            Bounds b = im.localBox();
            DrawCmd c;
            c.type = DrawCmd::Type::Image;
            c.clip = clip;
            c.l = float(b.xMin), c.t = float(b.yMin), c.w = float(b.width()), c.h = float(b.height());
            c.src = {im.srcX, im.srcY, im.srcW, im.srcH};
            c.image = im.data().get();
            // Stands for the picture in sameDrawing, which does not compare the pointer.
            c.content = im.data()->contentVersion();
            c.filter = im.filter();
            textured(c, m, alpha, o, box);
            break;
        }
        case DisplayKind::Sprite: {
            auto& sp = static_cast<const Sprite&>(o);
            const auto& sheet = sp.sheet();
            if (!sheet || !sheet->image() || sheet->numFrames() == 0) return;
            const SheetFrame& f = sheet->frame(sp.sheetFrame());
            Bounds b = sp.localBox();
            DrawCmd c;
            c.type = DrawCmd::Type::Image;
            c.clip = clip;
            // The frame sits at its source offset inside the sprite's box, so a frame smaller than
            // the sprite lands in its place.
            c.l = float(b.xMin + f.sourceX), c.t = float(b.yMin + f.sourceY), c.w = float(f.width), c.h = float(f.height);
            double px = sheet->pixelScaleX(), py = sheet->pixelScaleY();
            // Frame rectangles are in sheet units and become image pixels here: x 10 and width 5
            // at pixel scale 2 give 20 and 10.
            c.src = {int(std::lround(f.x * px)), int(std::lround(f.y * py)), int(std::lround(f.width * px)),
                     int(std::lround(f.height * py))};
            c.image = sheet->image().get();
            c.content = sheet->image()->contentVersion();
            c.filter = sheet->filter();
            textured(c, m, alpha, o, box);
            break;
        }
        case DisplayKind::Text: {
            auto& t = static_cast<const Text&>(o);
            const TextLayout& lay = *t.layout();
            if (lay.fontPath.empty()) return;
            Bounds b = t.localBox();
            DrawCmd c;
            c.type = DrawCmd::Type::Text;
            c.clip = clip;
            // Drawn at the pixel size of its raster, so text stays sharp.
            int tw = std::max(1, int(std::ceil(lay.width))), th = std::max(1, int(std::ceil(lay.height)));
            c.l = float(b.xMin), c.t = float(b.yMin), c.w = float(tw), c.h = float(th);
            c.src = {0, 0, tw, th};
            c.text = &lay;
            c.content = lay.serial;
            c.filter = Filter::Linear;
            // Also true for a layout without lines, so neither case makes a command.
            if (std::all_of(lay.lines.begin(), lay.lines.end(), [](auto& s) { return s.empty(); })) return;
            textured(c, m, alpha, o, box);
            break;
        }
        }
    }
};

} // namespace

// Starts with the identity matrix, full alpha, no clip and the content area as culling box. What
// out held before is discarded.
void buildDrawList(const Stage& stage, DrawList& out)
{
    out.clear();
    Builder b{&out, {}, {}};
    b.root = &out;
    Bounds screen{0, 0, stage.contentWidth(), stage.contentHeight()};
    b.walk(*stage.root(), Affine{}, 1.0, -1, screen);
}

} // namespace kv

namespace kv {

namespace {

// Compares by field because the image and text pointers must not count. They are not followed
// either, so a list kept from an earlier frame can be compared after its pictures are gone.
// Numbers must match exactly; the slightest move is a change.
bool sameCmd(const DrawCmd& a, const DrawCmd& b)
{
    return a.type == b.type && a.clip == b.clip && a.m.a == b.m.a && a.m.b == b.m.b && a.m.c == b.m.c &&
           a.m.d == b.m.d && a.m.tx == b.m.tx && a.m.ty == b.m.ty && a.l == b.l && a.t == b.t && a.w == b.w &&
           a.h == b.h && a.src.x == b.src.x && a.src.y == b.src.y && a.src.w == b.src.w && a.src.h == b.src.h &&
           a.content == b.content && a.filter == b.filter && a.effect == b.effect && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a && a.vfirst == b.vfirst &&
           a.vcount == b.vcount && a.ifirst == b.ifirst && a.icount == b.icount && a.layer == b.layer;
}

// Suits element types without padding, as the vertices, indices and rectangles compared here. The
// empty test keeps null pointers away from memcmp.
template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

} // namespace

bool sameDrawing(const DrawList& a, const DrawList& b)
{
    // The arrays are compared along with the commands because equal positions in them mean equal
    // drawing only when the contents agree too.
    if (a.cmds.size() != b.cmds.size() || !sameBytes(a.verts, b.verts) || !sameBytes(a.indices, b.indices) ||
        !sameBytes(a.clips, b.clips))
        return false;
    for (size_t i = 0; i < a.cmds.size(); ++i)
        if (!sameCmd(a.cmds[i], b.cmds[i])) return false;
    // Layers are compared in full, since a Layer command holds just an index.
    if (a.layers.size() != b.layers.size()) return false;
    for (size_t i = 0; i < a.layers.size(); ++i)
        if (!sameDrawing(a.layers[i], b.layers[i])) return false;
    return true;
}

} // namespace kv
