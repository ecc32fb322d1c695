/*
 * Keeps the tree of drawn objects: parent links, stacking order, coordinate mapping, hit testing
 * and numbered access to properties. Groups own their children, which point back weakly; insert()
 * and removeSelf() both unlink through detach(), and structural changes raise a version number up
 * the parent chain. Points and boxes pass between local and content space through contentMatrix(),
 * and the search for an object under a point descends through the groups, undoing one local matrix
 * at each level.
 */
#include "platform/display/DisplayObject.h"

#include <algorithm>

#include "platform/display/Image.h"

namespace kv {

// ---- DisplayObject -------------------------------------------------------------------------

bool DisplayObject::setEffect(EffectKind k)
{
    // An object without a fill keeps its effect as it was; otherwise a newly made effect replaces
    // the old one along with its parameters.
    if (!hasFill()) return false;
    effect_ = FillEffect::make(k);
    return true;
}

bool DisplayObject::setEffectParam(std::string_view param, double v)
{
    return effect_.setParam(param, v);
}

bool DisplayObject::setEffectParam(std::string_view node, std::string_view param, double v)
{
    std::string full(node);
    full += '.';
    full += param;
    return effect_.setParam(full, v);
}

void DisplayObject::treeChanged()
{
    ++treeVersion_;
    // Ancestors are marked too, so that a change deep in the tree shows in the version of each
    // group above it.
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) ++p->treeVersion_;
}

void DisplayObject::removeSelf()
{
    // The parent may hold the last reference: stay alive until the marking is done.
    auto self = weak_from_this().lock();
    if (auto p = parent_.lock()) {
        p->detach(this);
        p->treeChanged();
    }
    parent_.reset();
    markRemoved();
}

void DisplayObject::toFront()
{
    auto p = parent_.lock();
    if (!p) return;
    auto& v = p->children_;
    auto it = std::find_if(v.begin(), v.end(), [this](auto& c) { return c.get() == this; });
    // Later children lie on top. Moving b in a, b, c, d gives a, c, d, b, so the others keep their
    // order.
    if (it != v.end()) std::rotate(it, it + 1, v.end());
}

void DisplayObject::toBack()
{
    auto p = parent_.lock();
    if (!p) return;
    auto& v = p->children_;
    auto it = std::find_if(v.begin(), v.end(), [this](auto& c) { return c.get() == this; });
    if (it != v.end()) std::rotate(v.begin(), it, it + 1);
}

bool DisplayObject::visibleInTree() const
{
    if (removed_) return false;
    // Climbs to the topmost parent without asking whether that is the stage's root, so a tree that
    // was never attached can count as visible. Alpha is not looked at.
    for (const DisplayObject* o = this; o;) {
        if (!o->isVisible) return false;
        auto p = o->parent_.lock();
        o = p.get();
    }
    return true;
}

Affine DisplayObject::contentMatrix() const
{
    Affine m = localMatrix();
    // Each parent goes on the left, so the child's own matrix is applied first: x 10 inside a
    // group at x 100 with scale 2 ends at 120.
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) m = p->localMatrix() * m;
    return m;
}

Point DisplayObject::localToContent(double lx, double ly) const
{
    return contentMatrix().apply(lx, ly);
}

Point DisplayObject::contentToLocal(double cx, double cy) const
{
    return contentMatrix().inverse().apply(cx, cy);
}

Bounds DisplayObject::contentBounds() const
{
    Bounds b = localBox();
    Affine m = contentMatrix();
    // An object without a box still has a place: the result is a zero-sized box where its origin
    // falls.
    if (b.empty()) {
        Point o = m.apply(0, 0);
        return {o.x, o.y, o.x, o.y};
    }
    return m.mapBox(b);
}

bool DisplayObject::hitTest(double cx, double cy) const
{
    // The object's own visibility and alpha and the clips of the groups above it play no part
    // here; objectAtLocal() checks such things for children on its way down.
    if (removed_) return false;
    Point p = contentToLocal(cx, cy);
    return hitLocal(p.x, p.y);
}

bool DisplayObject::hitLocal(double lx, double ly) const
{
    Bounds b = localBox();
    return !b.empty() && b.contains(lx, ly);
}

int DisplayObject::propIndex(std::string_view n) const
{
    // The position in this list is the returned index, so the order must match the Prop constants,
    // with the eight names ending right before PropEffectIntensity.
    static constexpr std::string_view names[] = {"x", "y", "rotation", "xScale", "yScale", "alpha", "width", "height"};
    for (int i = 0; i < PropEffectIntensity; ++i)
        if (n == names[i]) return i;
    constexpr std::string_view prefix = "fill.effect.";
    if (n.substr(0, prefix.size()) != prefix) return -1;
    n.remove_prefix(prefix.size());
    if (n == "intensity") return PropEffectIntensity;
    if (n == "hue.angle" || n == "hue") return PropEffectHue;
    if (n == "saturate.intensity" || n == "saturate" || n == "saturation") return PropEffectSaturation;
    if (n == "brightness.intensity" || n == "brightness") return PropEffectBrightness;
    return -1;
}

double DisplayObject::propAt(int i) const
{
    switch (i) {
    case PropX: return x;
    case PropY: return y;
    case PropRotation: return rotation;
    case PropXScale: return xScale;
    case PropYScale: return yScale;
    case PropAlpha: return alpha;
    case PropWidth: return width();
    case PropHeight: return height();
    // Intensity and brightness share one field: `brightness` for a tint, `intensity` otherwise.
    // setPropAt() must pick the same one, or a written value would not be read back.
    case PropEffectIntensity: return effect_.kind == EffectKind::Tint ? effect_.brightness : effect_.intensity;
    case PropEffectHue: return effect_.hueAngle;
    case PropEffectSaturation: return effect_.saturation;
    case PropEffectBrightness: return effect_.kind == EffectKind::Tint ? effect_.brightness : effect_.intensity;
    default: return 0;
    }
}

void DisplayObject::setPropAt(int i, double v)
{
    switch (i) {
    case PropX: x = v; break;
    case PropY: y = v; break;
    case PropRotation: rotation = v; break;
    case PropXScale: xScale = v; break;
    case PropYScale: yScale = v; break;
    case PropAlpha: alpha = std::clamp(v, 0.0, 1.0); break;
    case PropWidth: setWidth(v); break;
    case PropHeight: setHeight(v); break;
    case PropEffectIntensity:
    case PropEffectBrightness:
        if (effect_.kind == EffectKind::Tint) effect_.brightness = v;
        else effect_.intensity = v;
        break;
    case PropEffectHue: effect_.hueAngle = v; break;
    case PropEffectSaturation: effect_.saturation = v; break;
    default: break;
    }
}

// ---- Group ---------------------------------------------------------------------------------

std::shared_ptr<Group> Group::make()
{
    return std::shared_ptr<Group>(new Group());
}

std::shared_ptr<Group> Group::makeContainer(double w, double h)
{
    auto g = make();
    // Centred on the group's origin: 200 by 100 clips from (-100, -50) to (100, 50).
    g->setClip(-w / 2, -h / 2, w, h);
    return g;
}

bool Group::insert(std::shared_ptr<DisplayObject> child)
{
    return insert(children_.size() + 1, std::move(child));
}

bool Group::insert(size_t index, std::shared_ptr<DisplayObject> child)
{
    // Removal is final: a removed child or group is refused, so a new object has to be made
    // instead.
    if (!child || child.get() == this || child->isRemoved() || isRemoved()) return false;
    // A group cannot go inside its own subtree.
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (p.get() == child.get()) return false;
    if (auto old = child->parent_.lock()) old->detach(child.get());
    // Clamped after the detaching, which may have shortened this very list: appending a child that
    // a group of three already holds asks for 4 and gets 2, the end of the remaining two.
    index = std::min(index, children_.size());
    child->parent_ = std::static_pointer_cast<Group>(shared_from_this());
    children_.insert(children_.begin() + long(index), std::move(child));
    treeChanged();
    return true;
}

bool Group::remove(const std::shared_ptr<DisplayObject>& child)
{
    if (!child || child->parent_.lock().get() != this) return false;
    child->removeSelf();
    return true;
}

bool Group::removeAt(size_t index)
{
    if (index >= children_.size()) return false;
    auto c = children_[index];
    c->removeSelf();
    return true;
}

int Group::indexOf(const DisplayObject* c) const
{
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == c) return int(i);
    return -1;
}

// Only unlinks. insert() uses it to move a child, so marking as removed is left to removeSelf().
bool Group::detach(const DisplayObject* c)
{
    auto it = std::find_if(children_.begin(), children_.end(), [c](auto& o) { return o.get() == c; });
    if (it == children_.end()) return false;
    // Keep the child alive until its parent link is cleared: the caller may hold the last reference.
    auto keep = *it;
    children_.erase(it);
    keep->parent_.reset();
    return true;
}

void Group::markRemoved()
{
    DisplayObject::markRemoved();
    // The whole subtree is marked although its inner links stay, so insert() refuses its members
    // as well.
    for (auto& c : children_) c->markRemoved();
}

std::optional<Bounds> Group::clipBox() const
{
    std::optional<Bounds> box = clipRect_;
    if (mask_) {
        Bounds a = mask_->opaqueArea();
        Bounds m;
        if (!a.empty()) {
            // Mask pixels count from a corner, but the mask is placed by its centre: with width
            // 64, scale 2 and maskX 0, an opaque area from 16 to 48 covers -32 to 32.
            double cx = mask_->width() / 2.0, cy = mask_->height() / 2.0;
            m.add(maskX + (a.xMin - cx) * maskScaleX, maskY + (a.yMin - cy) * maskScaleY);
            m.add(maskX + (a.xMax - cx) * maskScaleX, maskY + (a.yMax - cy) * maskScaleY);
        }
        // A fully transparent mask must let nothing through, so it yields an inverted box; no box
        // at all would mean no clipping.
        if (m.empty()) m = Bounds{0, 0, -1, -1};
        if (box) {
            Bounds r{std::max(box->xMin, m.xMin), std::max(box->yMin, m.yMin), std::min(box->xMax, m.xMax),
                     std::min(box->yMax, m.yMax)};
            box = r;
        } else {
            box = m;
        }
    }
    return box;
}

Bounds Group::localBox() const
{
    Bounds b;
    // Hidden children count as well, and a leaf without a box adds its origin as a point.
    for (auto& c : children_) {
        Bounds cb = c->localBox();
        Affine m = c->localMatrix();
        if (cb.empty()) {
            if (c->kind() == DisplayKind::Group) continue; // an empty group adds nothing
            Point o = m.apply(0, 0);
            b.add(o.x, o.y);
        } else {
            b.add(m.mapBox(cb));
        }
    }
    if (auto clip = clipBox(); clip && !b.empty()) {
        b = {std::max(b.xMin, clip->xMin), std::max(b.yMin, clip->yMin), std::min(b.xMax, clip->xMax),
             std::min(b.yMax, clip->yMax)};
    }
    return b;
}

bool Group::hitLocal(double lx, double ly) const
{
    // Only a hit on a child counts, so gaps between the children do not belong to the group even
    // though its box covers them.
    return objectAtLocal(lx, ly) != nullptr;
}

std::shared_ptr<DisplayObject> Group::objectAtLocal(double lx, double ly) const
{
    if (auto clip = clipBox(); clip && !clip->contains(lx, ly)) return nullptr;
    // Goes from the last child, which lies on top, to the first. Groups are searched but not
    // returned themselves, so a hit is a leaf.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        const auto& c = *it;
        if (!c->isVisible || c->alpha <= 0) continue;
        Point p = c->localMatrix().inverse().apply(lx, ly);
        if (c->kind() == DisplayKind::Group) {
            if (auto hit = static_cast<const Group&>(*c).objectAtLocal(p.x, p.y)) return hit;
        } else if (c->hitLocal(p.x, p.y)) {
            return c;
        }
    }
    return nullptr;
}

std::shared_ptr<DisplayObject> Group::objectAt(double cx, double cy) const
{
    if (isRemoved()) return nullptr;
    // The group's own transform: map the point into its space first.
    Point p = contentToLocal(cx, cy);
    return objectAtLocal(p.x, p.y);
}

// ---- Stage ---------------------------------------------------------------------------------

Stage::Stage(double contentWidth, double contentHeight)
    : root_(Group::make()), w_(contentWidth), h_(contentHeight)
{
}

} // namespace kv
