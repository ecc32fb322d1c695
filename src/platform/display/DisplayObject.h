#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/Effect.h"
#include "platform/display/Geometry.h"
#include "platform/time/Animatable.h"

namespace kv {

class Group;
class ImageData;

enum class DisplayKind : uint8_t { Group, Rect, RoundedRect, Circle, Polygon, Line, Image, Sprite, Text };

// A node of the retained display tree. Made only through the kinds' make() functions (always held
// by std::shared_ptr); a group owns its children, a child knows its parent weakly.
//
// An object is placed by its anchor point: x, y is where the point (anchorX, anchorY) of its box
// lies (0..1 across the box; 0.5, 0.5 is the centre). Rotation (degrees, clockwise on screen) and
// scale turn around that point. Groups have no box of their own; their origin is at x, y.
//
// removeSelf() detaches the object and marks it and every descendant removed. A removed object
// stays a valid handle: fields can still be written, queries answer from what is left, it can no
// longer be inserted anywhere, and its transitions end without completing.
class DisplayObject : public Animatable, public std::enable_shared_from_this<DisplayObject> {
public:
    // Property indices (getProp/setProp by name, transitions).
    enum Prop : int {
        PropX, PropY, PropRotation, PropXScale, PropYScale, PropAlpha, PropWidth, PropHeight,
        PropEffectIntensity, PropEffectHue, PropEffectSaturation, PropEffectBrightness,
        PropCount
    };

    ~DisplayObject() override = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    virtual DisplayKind kind() const = 0;

    double x = 0, y = 0;
    double rotation = 0;
    double xScale = 1, yScale = 1; // -1 mirrors
    double alpha = 1;
    bool isVisible = true;
    // Drawn, with what it holds and the marked objects right before it in paint order, into one
    // screen-sized texture that is copied while they stay the same: for large still pictures
    // (the background and its shade), so a frame pays one copy instead of their blending.
    bool cacheLayer = false;
    double anchorX = 0.5, anchorY = 0.5;
    std::string name; // free tag for lookups and debugging

    void setPosition(double nx, double ny) { x = nx; y = ny; }
    void setScale(double sx, double sy) { xScale = sx; yScale = sy; }

    // Unscaled size of the object's box. Setting it resizes shapes and stretches images; for
    // groups and texts it does nothing (their size follows their content).
    virtual double width() const { return 0; }
    virtual double height() const { return 0; }
    virtual void setWidth(double) {}
    virtual void setHeight(double) {}

    // Fill: shapes, images, sprites and texts have one (for images and texts the colour tints the
    // pixels); groups and lines have none and ignore these calls.
    virtual bool hasFill() const { return false; }
    Color fill;
    void setFillColor(float r, float g, float b, float a = 1) { fill = {r, g, b, a}; }
    const FillEffect& effect() const { return effect_; }
    // Sets the effect with its neutral parameters; false for an object without fill.
    bool setEffect(EffectKind k);
    void clearEffect() { effect_ = FillEffect{}; }
    // Named parameters of the current effect (see FillEffect); false when it has no such one.
    bool setEffectParam(std::string_view param, double v);
    bool setEffectParam(std::string_view node, std::string_view param, double v); // ("hue", "angle")
    std::optional<double> effectParam(std::string_view param) const { return effect_.param(param); }

    // Tree.
    std::shared_ptr<Group> parent() const { return parent_.lock(); }
    bool isRemoved() const { return removed_; }
    // Grows whenever a child joins or leaves this object's subtree, or a text in it is laid out
    // anew: caches of what a subtree measures (a list's height) compare it.
    uint64_t treeVersion() const { return treeVersion_; }
    // This object and every ancestor count a change.
    void treeChanged();
    void removeSelf();
    void toFront(); // on top of its siblings
    void toBack();  // below its siblings
    // Visible itself and through every ancestor, and not removed.
    bool visibleInTree() const;

    // Coordinates. Content coordinates are those of the root of the tree (the stage).
    Affine localMatrix() const { return Affine::trs(x, y, rotation, xScale, yScale); }
    Affine contentMatrix() const;
    Point localToContent(double lx, double ly) const;
    Point contentToLocal(double cx, double cy) const;
    // Screen-space box around everything the object draws.
    Bounds contentBounds() const;
    // The object's box in its own space (before its own transform); a group's is its children's.
    virtual Bounds localBox() const { return {}; }
    // True when the content point lies on the object, through every transform of the chain.
    bool hitTest(double cx, double cy) const;
    // Hit test in the object's own space (the point already mapped through its transforms).
    virtual bool hitLocal(double lx, double ly) const;

    // Animatable: "x", "y", "rotation", "xScale", "yScale", "alpha", "width", "height" and the
    // effect parameters as "fill.effect.<param>" (e.g. "fill.effect.intensity", "fill.effect.hue.angle").
    int propIndex(std::string_view name) const override;
    double propAt(int index) const override;
    void setPropAt(int index, double value) override;
    bool animAlive() const override { return !removed_; }

protected:
    DisplayObject() = default;
    Bounds anchoredBox(double w, double h) const { return Bounds::of(-anchorX * w, -anchorY * h, w, h); }
    virtual void markRemoved() { removed_ = true; }

private:
    friend class Group;
    std::weak_ptr<Group> parent_;
    bool removed_ = false;
    uint64_t treeVersion_ = 0;
    FillEffect effect_;
};

class Group : public DisplayObject {
public:
    static std::shared_ptr<Group> make();
    // A group that clips its children to a w x h box centred on its origin.
    static std::shared_ptr<Group> makeContainer(double w, double h);

    DisplayKind kind() const override { return DisplayKind::Group; }

    // Puts the child on top (insert) or at a position counted from the bottom, 0 first (an index
    // past the end means on top). A child of another group moves here; a child of this group
    // moves to the new place. Refused (false) for a removed child or group, or a child that
    // would contain this group.
    bool insert(std::shared_ptr<DisplayObject> child);
    bool insert(size_t index, std::shared_ptr<DisplayObject> child);
    // Removes a child as its removeSelf() does; false when it is not a child of this group.
    bool remove(const std::shared_ptr<DisplayObject>& child);
    bool removeAt(size_t index);
    size_t numChildren() const { return children_.size(); }
    std::shared_ptr<DisplayObject> child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
    int indexOf(const DisplayObject* c) const;

    // Clipping in the group's own space: a rectangle, or the opaque area of a mask image whose
    // centre sits at (maskX, maskY) scaled by maskScaleX/Y. Both set: their intersection.
    void setClip(double left, double top, double w, double h) { clipRect_ = Bounds::of(left, top, w, h); }
    void clearClip() { clipRect_.reset(); }
    void setMask(std::shared_ptr<ImageData> mask) { mask_ = std::move(mask); }
    const std::shared_ptr<ImageData>& mask() const { return mask_; }
    double maskX = 0, maskY = 0, maskScaleX = 1, maskScaleY = 1;
    // The clip box in the group's space, if any (an empty box when nothing shows).
    std::optional<Bounds> clipBox() const;

    // The topmost visible object under a content point, through clips; null when none.
    std::shared_ptr<DisplayObject> objectAt(double cx, double cy) const;

    Bounds localBox() const override;
    double width() const override { return localBox().width(); }
    double height() const override { return localBox().height(); }
    bool hitLocal(double lx, double ly) const override;

protected:
    void markRemoved() override;

private:
    friend class DisplayObject;
    Group() = default;
    bool detach(const DisplayObject* c);
    std::shared_ptr<DisplayObject> objectAtLocal(double lx, double ly) const;

    std::vector<std::shared_ptr<DisplayObject>> children_;
    std::optional<Bounds> clipRect_;
    std::shared_ptr<ImageData> mask_;
};

// What the game draws: a root group and the content size (and the device's safe-area insets).
class Stage {
public:
    struct Insets { double top = 0, left = 0, bottom = 0, right = 0; };

    Stage(double contentWidth, double contentHeight);
    const std::shared_ptr<Group>& root() const { return root_; }
    double contentWidth() const { return w_; }
    double contentHeight() const { return h_; }
    void setContentSize(double w, double h) { w_ = w; h_ = h; }
    const Insets& safeArea() const { return insets_; }
    void setSafeArea(const Insets& i) { insets_ = i; }
    Color background{0, 0, 0, 1};

private:
    std::shared_ptr<Group> root_;
    double w_, h_;
    Insets insets_;
};

} // namespace kv
