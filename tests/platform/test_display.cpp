#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/DisplayObject.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "test_display_support.h"

using namespace kv;

namespace {

void expectBounds(const Bounds& b, double x0, double y0, double x1, double y1)
{
    EXPECT_NEAR(b.xMin, x0, 1e-6);
    EXPECT_NEAR(b.yMin, y0, 1e-6);
    EXPECT_NEAR(b.xMax, x1, 1e-6);
    EXPECT_NEAR(b.yMax, y1, 1e-6);
}

} // namespace

TEST(DisplayTransform, ContentBoundsFollowAnchorsRotationAndParentScale)
{
    struct Case {
        const char* what;
        double ax, ay, rot, sx, sy;
        double x0, y0, x1, y1; // expected bounds of a 100 x 50 rect at (200, 100)
    } cases[] = {
        {"centred", 0.5, 0.5, 0, 1, 1, 150, 75, 250, 125},
        {"top-left anchor", 0, 0, 0, 1, 1, 200, 100, 300, 150},
        {"bottom-right anchor", 1, 1, 0, 1, 1, 100, 50, 200, 100},
        {"turned 90 about its centre", 0.5, 0.5, 90, 1, 1, 175, 50, 225, 150},
        {"turned 90 about its top-left", 0, 0, 90, 1, 1, 150, 100, 200, 200},
        {"mirrored about its left edge", 0, 0.5, 0, -1, 1, 100, 75, 200, 125},
        {"scaled 2 x 0.5", 0.5, 0.5, 0, 2, 0.5, 100, 87.5, 300, 112.5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Rect::make(200, 100, 100, 50);
        r->anchorX = c.ax;
        r->anchorY = c.ay;
        r->rotation = c.rot;
        r->setScale(c.sx, c.sy);
        expectBounds(r->contentBounds(), c.x0, c.y0, c.x1, c.y1);
    }

    // Through a parent that moves and scales.
    auto g = Group::make();
    g->setPosition(10, 20);
    g->setScale(2, 2);
    auto r = Rect::make(0, 0, 10, 10);
    g->insert(r);
    expectBounds(r->contentBounds(), 0, 10, 20, 30);
    expectBounds(g->contentBounds(), 0, 10, 20, 30);
    EXPECT_DOUBLE_EQ(g->width(), 10); // a group's size is in its own units
}

TEST(DisplayTransform, LocalAndContentCoordinatesRoundTripThroughTurnedMirroredChain)
{
    auto outer = Group::make();
    outer->setPosition(300, 200);
    outer->rotation = 30;
    auto inner = Group::make();
    inner->setPosition(-40, 15);
    inner->setScale(-1.5, 0.75);
    outer->insert(inner);
    auto leaf = Rect::make(5, 7, 20, 10);
    leaf->rotation = -70;
    inner->insert(leaf);

    Point c = leaf->localToContent(3, -4);
    Point back = leaf->contentToLocal(c.x, c.y);
    EXPECT_NEAR(back.x, 3, 1e-9);
    EXPECT_NEAR(back.y, -4, 1e-9);

    // A known case: a group turned 90 degrees maps its +x axis onto the screen's +y.
    auto g = Group::make();
    g->setPosition(100, 100);
    g->rotation = 90;
    auto probe = Rect::make(0, 0, 2, 2);
    g->insert(probe);
    Point p = probe->localToContent(10, 0);
    EXPECT_NEAR(p.x, 100, 1e-9);
    EXPECT_NEAR(p.y, 110, 1e-9);
}

TEST(DisplayHitTest, FollowsRotationScaleMirrorAndShape)
{
    // A 100 x 20 bar turned 45 degrees: the corner of its screen box is not on it.
    auto bar = Rect::make(100, 100, 100, 20);
    bar->rotation = 45;
    EXPECT_TRUE(bar->hitTest(100, 100));
    EXPECT_TRUE(bar->hitTest(130, 130)); // along its length, turned
    EXPECT_FALSE(bar->hitTest(130, 70));
    Bounds b = bar->contentBounds();
    EXPECT_TRUE(b.contains(140, 62));
    EXPECT_FALSE(bar->hitTest(140, 62));

    // Left-anchored rect mirrored by its group: it now reaches to the left.
    auto g = Group::make();
    g->setPosition(200, 50);
    g->xScale = -1;
    auto r = Rect::make(0, 0, 40, 10);
    r->anchorX = 0;
    g->insert(r);
    EXPECT_TRUE(r->hitTest(170, 50));
    EXPECT_FALSE(r->hitTest(230, 50));

    // Scaled up by the parent: hits grow with it.
    auto big = Group::make();
    big->setScale(3, 3);
    auto small = Rect::make(10, 10, 4, 4);
    big->insert(small);
    EXPECT_TRUE(small->hitTest(35, 35));
    EXPECT_FALSE(small->hitTest(22, 22));

    // Circles hit by radius, not by box; concave polygons not in their notch.
    auto c = Circle::make(50, 50, 10);
    EXPECT_TRUE(c->hitTest(57, 57));
    EXPECT_FALSE(c->hitTest(59, 59));
    auto ell = Polygon::make({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
    ell->anchorX = ell->anchorY = 0;
    EXPECT_TRUE(ell->hitTest(5, 15));
    EXPECT_FALSE(ell->hitTest(15, 15));
    EXPECT_FALSE(ell->convex());
}

TEST(DisplayTree, InsertOrderFrontBackAndReparent)
{
    auto g = Group::make();
    auto a = Rect::make(1, 1), b = Rect::make(1, 1), c = Rect::make(1, 1);
    a->name = "a", b->name = "b", c->name = "c";
    auto order = [&](const std::shared_ptr<Group>& grp) {
        std::string s;
        for (auto& ch : grp->children()) s += ch->name;
        return s;
    };
    g->insert(a);
    g->insert(b);
    g->insert(0, c);
    EXPECT_EQ(order(g), "cab");
    g->insert(99, Rect::make(1, 1)); // past the end: on top
    EXPECT_EQ(g->numChildren(), 4u);
    g->removeAt(3);
    c->toFront();
    EXPECT_EQ(order(g), "abc");
    c->toBack();
    EXPECT_EQ(order(g), "cab");
    g->insert(c); // already a child: moves to the top
    EXPECT_EQ(order(g), "abc");
    EXPECT_EQ(g->child(1), b);
    EXPECT_EQ(g->child(7), nullptr);

    auto other = Group::make();
    other->insert(b);
    EXPECT_EQ(order(g), "ac");
    EXPECT_EQ(b->parent(), other);
    EXPECT_FALSE(b->isRemoved());

    // A group cannot go into its own subtree.
    g->insert(other);
    EXPECT_FALSE(other->insert(g));
    EXPECT_FALSE(g->insert(g));
    EXPECT_EQ(g->parent(), nullptr);
}

TEST(DisplayTree, RemovedHandlesStaySafe)
{
    auto root = Group::make();
    auto panel = Group::make();
    root->insert(panel);
    auto inner = Group::make();
    panel->insert(inner);
    auto leaf = Rect::make(10, 10, 4, 4);
    inner->insert(leaf);

    panel->removeSelf();
    EXPECT_TRUE(panel->isRemoved());
    EXPECT_TRUE(inner->isRemoved());
    EXPECT_TRUE(leaf->isRemoved());
    EXPECT_EQ(root->numChildren(), 0u);
    EXPECT_EQ(panel->parent(), nullptr);
    EXPECT_FALSE(leaf->visibleInTree());
    EXPECT_FALSE(leaf->hitTest(10, 10));
    EXPECT_EQ(root->objectAt(10, 10), nullptr);

    // Writing and asking is harmless; putting it back is refused.
    leaf->x = 50;
    leaf->setFillColor(1, 0, 0);
    leaf->removeSelf();
    panel->removeSelf();
    EXPECT_NO_FATAL_FAILURE(leaf->contentBounds());
    EXPECT_FALSE(root->insert(panel));
    EXPECT_FALSE(root->insert(leaf));
    EXPECT_FALSE(panel->insert(Rect::make(1, 1)));
    EXPECT_FALSE(leaf->animAlive());

    // Removing through the group, and the last reference going with it.
    auto g = Group::make();
    std::weak_ptr<DisplayObject> weak;
    {
        auto r = Rect::make(1, 1);
        weak = r;
        g->insert(r);
    }
    EXPECT_TRUE(g->remove(g->child(0)));
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(g->remove(Rect::make(1, 1)));
}

TEST(DisplayTree, ObjectAtFindsTopmostVisibleThroughClips)
{
    auto root = Group::make();
    auto back = Rect::make(50, 50, 100, 100);
    back->name = "back";
    auto front = Rect::make(50, 50, 20, 20);
    front->name = "front";
    root->insert(back);
    root->insert(front);
    EXPECT_EQ(root->objectAt(50, 50)->name, "front");
    EXPECT_EQ(root->objectAt(20, 20)->name, "back");
    front->isVisible = false;
    EXPECT_EQ(root->objectAt(50, 50)->name, "back");
    front->isVisible = true;
    front->alpha = 0;
    EXPECT_EQ(root->objectAt(50, 50)->name, "back");

    auto box = Group::makeContainer(40, 40);
    box->setPosition(200, 200);
    auto wide = Rect::make(0, 0, 200, 10);
    wide->name = "wide";
    box->insert(wide);
    root->insert(box);
    EXPECT_EQ(root->objectAt(210, 200)->name, "wide");
    EXPECT_EQ(root->objectAt(260, 200), nullptr); // on the rect, outside the clip
    EXPECT_DOUBLE_EQ(box->width(), 40);          // the clip bounds what it shows
}

TEST(DisplayProps, NamedPropertiesAndEffectParameters)
{
    auto r = Rect::make(10, 20);
    EXPECT_TRUE(r->setProp("x", 5));
    EXPECT_TRUE(r->setProp("width", 30));
    EXPECT_TRUE(r->setProp("alpha", 3)); // kept within 0..1
    EXPECT_DOUBLE_EQ(r->x, 5);
    EXPECT_DOUBLE_EQ(r->width(), 30);
    EXPECT_DOUBLE_EQ(r->alpha, 1);
    EXPECT_FALSE(r->setProp("colour", 1));
    EXPECT_EQ(r->propIndex("fill.effect.nothing"), -1);

    EXPECT_FALSE(r->setEffectParam("intensity", 0.5)); // no effect yet
    ASSERT_TRUE(r->setEffect(EffectKind::Tint));
    EXPECT_TRUE(r->setEffectParam("hue", "angle", 12));
    EXPECT_TRUE(r->setEffectParam("saturate.intensity", 0.4));
    EXPECT_TRUE(r->setProp("fill.effect.brightness.intensity", 0.25));
    EXPECT_DOUBLE_EQ(*r->effectParam("hue.angle"), 12);
    EXPECT_DOUBLE_EQ(r->getProp("fill.effect.saturate"), 0.4);
    EXPECT_DOUBLE_EQ(*r->effectParam("brightness"), 0.25);
    EXPECT_FALSE(r->setEffectParam("intensity", 1)); // a brightness parameter, not a tint one

    ASSERT_TRUE(r->setEffect(EffectKind::Brightness));
    EXPECT_TRUE(r->setProp("fill.effect.intensity", -0.5));
    EXPECT_DOUBLE_EQ(*r->effectParam("intensity"), -0.5);

    EXPECT_FALSE(Group::make()->setEffect(EffectKind::Greyscale)); // groups have no fill
}

TEST(DisplayEffect, ColourMathOfTheFillEffects)
{
    Color red{1, 0, 0, 1};
    Color grey = FillEffect::make(EffectKind::Greyscale).apply(red);
    EXPECT_NEAR(grey.r, 0.2125, 1e-3);
    EXPECT_NEAR(grey.g, grey.r, 1e-6);
    EXPECT_NEAR(grey.b, grey.r, 1e-6);

    FillEffect br = FillEffect::make(EffectKind::Brightness);
    br.intensity = 0.5;
    Color lit = br.apply({0.2f, 0.6f, 0.9f, 0.5f});
    EXPECT_NEAR(lit.r, 0.7, 1e-6);
    EXPECT_NEAR(lit.b, 1.0, 1e-6); // clamped
    EXPECT_FLOAT_EQ(lit.a, 0.5f);  // alpha untouched

    // The neutral tint leaves colours as they are; a low saturation nearly greys them.
    FillEffect t = FillEffect::make(EffectKind::Tint);
    Color c{0.8f, 0.3f, 0.1f, 1};
    Color same = t.apply(c);
    EXPECT_NEAR(same.r, c.r, 2e-3);
    EXPECT_NEAR(same.g, c.g, 2e-3);
    EXPECT_NEAR(same.b, c.b, 2e-3);
    t.saturation = 0.2;
    Color dull = t.apply(c);
    EXPECT_LT(dull.r - dull.b, 0.25 * (c.r - c.b));
    // A hue turn moves red towards green, and a full turn comes back.
    t.saturation = 1;
    t.hueAngle = 120;
    Color turned = t.apply(red);
    EXPECT_GT(turned.g, turned.r);
    t.hueAngle = 360;
    EXPECT_NEAR(t.apply(red).r, 1, 2e-3);
    EXPECT_EQ(t.key(), FillEffect::make(EffectKind::Tint).key());
}

TEST(DisplayImage, LoadsThroughFilesStretchesAndExistsWithoutLoading)
{
    kvtest::ResDir res;
    res.solid("image/a.png", 12, 8, 0xFFFF0000);
    ImageStore store(res.files);
    EXPECT_TRUE(Image::exists(store, "image/a.png"));
    EXPECT_EQ(store.size(), 0u); // asked, not loaded
    EXPECT_FALSE(Image::exists(store, "image/none.png"));
    EXPECT_FALSE(Image::exists(store, "../outside.png"));

    auto natural = Image::make(store, "image/a.png");
    ASSERT_TRUE(natural);
    EXPECT_DOUBLE_EQ(natural->width(), 12);
    EXPECT_DOUBLE_EQ(natural->height(), 8);
    EXPECT_EQ(natural->filter(), Filter::Linear);

    store.setDefaultFilter(Filter::Nearest);
    auto stretched = Image::make(store, "image/a.png", 30, 20);
    EXPECT_DOUBLE_EQ(stretched->width(), 30);
    EXPECT_EQ(stretched->filter(), Filter::Nearest);
    EXPECT_EQ(stretched->data(), natural->data()); // decoded once
    EXPECT_EQ(Image::make(store, "image/none.png"), nullptr);
}

TEST(DisplayImage, APrefetchedPictureIsTheOneTheLoadGets)
{
    kvtest::ResDir res;
    res.solid("image/big.png", 64, 32, 0xFF00FF00);
    ImageStore store(res.files);
    store.prefetch("image/big.png");
    store.prefetch("image/big.png"); // asked twice: decoded once
    store.prefetch("image/none.png");
    store.prefetch("../outside.png");
    auto d = store.load("image/big.png");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width(), 64);
    EXPECT_EQ(kvtest::pixelAt(d->surface(), 3, 3).g, 255);
    EXPECT_EQ(store.load("image/big.png"), d);
    EXPECT_EQ(store.load("image/none.png"), nullptr);
    // A prefetch nobody loads is waited for when the store goes.
    store.prefetch("image/late.png");
    res.solid("image/late.png", 8, 8, 0xFFFFFFFF);
    store.prefetch("image/late.png");
}

TEST(DisplayMask, OpaqueAreaOfTheMaskImageClipsScaled)
{
    kvtest::ResDir res;
    // 100 x 100, white 80 x 60 in the middle of a black ground.
    res.png("image/masks/rect100.png", 100, 100, [](int x, int y) {
        return (x >= 10 && x < 90 && y >= 20 && y < 80) ? 0xFFFFFFFFu : 0xFF000000u;
    });
    ImageStore store(res.files);
    auto g = Group::make();
    g->setMask(store.load("image/masks/rect100.png"));
    g->maskX = 5;
    g->maskY = 100;
    g->maskScaleX = 2;
    g->maskScaleY = 0.5;
    auto box = g->clipBox();
    ASSERT_TRUE(box);
    expectBounds(*box, 5 - 80, 100 - 15, 5 + 80, 100 + 15);

    // With a clip rectangle as well, both clip.
    g->setClip(0, 0, 1000, 1000);
    expectBounds(*g->clipBox(), 0, 85, 85, 115);
}
