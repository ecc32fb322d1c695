// Drawing helpers: frames and their pieces, banners, bars, the pie, outlines, looks and motion.
#include "support/GameFixture.h"

#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "platform/render/Renderer.h"
#include "toolkit/injectScrGUI.h"

#include <SDL.h>

#include <cstdlib>
#include <set>

namespace kvtest {
namespace {

using kv::Bounds;
using kv::DisplayObject;
using kv::EffectKind;
using kv::Group;

// The box of a child in its parent's space.
Bounds boxOf(const std::shared_ptr<DisplayObject>& o)
{
    // The local matrix takes in position, scale and rotation, so mirrored and rotated pieces can
    // be compared by the area they cover. An edge turned by 90 degrees has its width and height
    // swapped here.
    return o->localMatrix().mapBox(o->localBox());
}

// The tolerance absorbs rounding from rotations; "what" names the case and piece in a failure.
void expectBox(const Bounds& b, double x0, double y0, double x1, double y1, const std::string& what)
{
    EXPECT_NEAR(b.xMin, x0, 1e-6) << what;
    EXPECT_NEAR(b.yMin, y0, 1e-6) << what;
    EXPECT_NEAR(b.xMax, x1, 1e-6) << what;
    EXPECT_NEAR(b.yMax, y1, 1e-6) << what;
}

// Gives each test a game with a fixed scale and an empty group on the stage to draw into, so that
// child counts and positions under root come from the test alone.
class DrawTest : public GameFixture {
protected:
    void SetUp() override
    {
        makeGame();
        // The expected sizes below are worked out for this scale, so it has to be set before
        // anything is drawn.
        game().layout.scale = 2;
        root = kv::Group::make();
        game().stage().root()->insert(root);
    }
    kv::Ostrel& o() { return game().ostrel; }
    // Size of a GUI picture of the build (the art generator's).
    std::pair<double, double> picture(const std::string& name)
    {
        // Sizes are read from the pictures themselves, so the tests hold when the art changes its
        // size.
        auto d = game().images().load(name);
        // An expectation and not an assertion, because an assertion returns without a value and
        // cannot stand in a function that returns one. A missing picture yields 0 x 0 and the
        // failure is still recorded.
        EXPECT_TRUE(d) << name << " is missing from the build's resources";
        return d ? std::make_pair(double(d->width()), double(d->height())) : std::make_pair(0.0, 0.0);
    }
    std::shared_ptr<Group> root;
};

// ---- Frames -------------------------------------------------------------------------------------

TEST_F(DrawTest, FramePiecesStandAtTheEdgesForSeveralSizes)
{
    struct Case {
        const char* kind;
        double w, h;
    } cases[] = {{"kv_1", 100, 60}, {"kv_1", 333.7, 91.9}, {"kv_2", 400, 180}, {"kv_5", 68, 68},
                 {"bg_3", 41, 240}, {"kv_btn1_green", 228, 60}};
    const double s = game().layout.scale;
    for (const auto& c : cases) {
        std::string k = c.kind, what = k + " " + std::to_string(c.w) + "x" + std::to_string(c.h);
        auto [ew, eh] = picture("image/gui/" + k + "_m.png");
        auto [cw0, ch0] = picture("image/gui/" + k + "_c.png");
        auto f = o().add_bg(root, k, c.w, c.h);
        // Sizes are rounded down first: 333.7 x 91.9 becomes 333 x 91. The edge thickness e is the
        // height of the "_m" picture times the scale, and the corners take their size from the
        // "_c" picture.
        const double w = std::floor(c.w), h = std::floor(c.h), e = eh * s, cw = cw0 * s, ch = ch0 * s;
        // The inner box is what the edges leave free; the edges are exactly as long as its sides,
        // so they do not run into the corners.
        const double iw = w - 2 * e, ih = h - 2 * e;
        EXPECT_EQ(f->w, w) << what;
        EXPECT_EQ(f->h, h) << what;
        // The same value as bw, since the side edges are the top picture turned by a quarter.
        EXPECT_EQ(f->bw, e) << what;
        EXPECT_EQ(f->bh, e) << what;
        EXPECT_EQ(f->view->parent(), root);
        EXPECT_EQ(f->view->x, 0);
        ASSERT_TRUE(f->top && f->bottom && f->left && f->right) << what;
        // Coordinates start at the centre of the frame, so a height of 60 runs from -30 to 30.
        expectBox(boxOf(f->top), -iw / 2, -h / 2, iw / 2, -h / 2 + e, what + " top");
        expectBox(boxOf(f->bottom), -iw / 2, h / 2 - e, iw / 2, h / 2, what + " bottom");
        expectBox(boxOf(f->left), -w / 2, -ih / 2, -w / 2 + e, ih / 2, what + " left");
        expectBox(boxOf(f->right), w / 2 - e, -ih / 2, w / 2, ih / 2, what + " right");
        // One edge picture serves four sides: flipped for the bottom, rotated for left and right.
        EXPECT_EQ(f->bottom->yScale, -1) << what;
        EXPECT_EQ(f->left->rotation, -90) << what;
        EXPECT_EQ(f->right->rotation, 90) << what;
        // Corners sit outside the inner box, mirrored into their corner.
        expectBox(boxOf(f->corners[0]), -iw / 2 - cw, -ih / 2 - ch, -iw / 2, -ih / 2, what + " top-left");
        expectBox(boxOf(f->corners[3]), iw / 2, ih / 2, iw / 2 + cw, ih / 2 + ch, what + " bottom-right");
        // One corner picture is mirrored by the signs of its scale. The order is top-left,
        // top-right, bottom-left, bottom-right.
        EXPECT_GT(f->corners[0]->xScale, 0);
        EXPECT_LT(f->corners[1]->xScale, 0);
        EXPECT_GT(f->corners[1]->yScale, 0);
        EXPECT_GT(f->corners[2]->xScale, 0);
        EXPECT_LT(f->corners[2]->yScale, 0);
        EXPECT_LT(f->corners[3]->xScale, 0);
        EXPECT_LT(f->corners[3]->yScale, 0);
        // The inside reaches one pixel under each edge and lies behind them.
        if (f->inside) {
            expectBox(boxOf(f->inside), -iw / 2 - 1, -ih / 2 - 1, iw / 2 + 1, ih / 2 + 1, what + " inside");
            EXPECT_EQ(f->view->indexOf(f->inside.get()), 0) << what;
        }
        // Takes the frame away again, so that the next case starts with an empty root.
        f->view->removeSelf();
    }
}

TEST_F(DrawTest, FrameWithoutRoomForEdgesKeepsItsCorners)
{
    const double e = picture("image/gui/kv_1_m.png").second * 2;
    // The inner width is 2e - 2e = 0, which drops top and bottom; the inner height is 3e - 2e = e,
    // so left and right stay.
    auto f = o().add_bg(root, "kv_1", e * 2, e * 3); // no inner width
    EXPECT_FALSE(f->top);
    EXPECT_FALSE(f->bottom);
    ASSERT_TRUE(f->left && f->right);
    for (auto& c : f->corners) EXPECT_TRUE(c);
    // Here both inner sizes would be negative. The edges are left out and the inside must stop at
    // 0 instead of taking a negative size.
    auto tiny = o().add_bg(root, "kv_1", 3, 3); // smaller than its corners
    EXPECT_FALSE(tiny->top || tiny->left);
    ASSERT_TRUE(tiny->inside);
    EXPECT_GE(tiny->inside->width(), 0);
    EXPECT_GE(tiny->inside->height(), 0);
}

TEST_F(DrawTest, InsideByFillArgument)
{
    struct Case {
        const char* kind;
        // Three states: no value means the caller said nothing, which differs from false for
        // "kv_1" and from true for "kv_5".
        std::optional<bool> fill;
        const char* want; // "image", "black" or "none"
    } cases[] = {
        {"kv_1", std::nullopt, "image"}, {"kv_1", true, "image"}, {"kv_1", false, "none"},
        {"kv_5", std::nullopt, "none"},  {"kv_5", true, "black"}, {"kv_5", false, "none"},
        {"no_such_kind", true, "black"}, {"no_such_kind", std::nullopt, "none"},
    };
    // A kind with an inside picture shows it unless fill is false. A kind without one gets a black
    // rectangle, and only when fill is true.
    for (const auto& c : cases) {
        std::string what = std::string(c.kind) + " fill " + (c.fill ? (*c.fill ? "true" : "false") : "absent");
        auto f = o().add_bg(root, c.kind, 120, 80, c.fill);
        std::string got = !f->inside                                           ? "none"
                          : f->inside->kind() == kv::DisplayKind::Image ? "image"
                                                                        : "black";
        EXPECT_EQ(got, c.want) << what;
        if (got == "black") {
            EXPECT_EQ(f->inside->fill, (kv::Color{0, 0, 0, 1})) << what;
            // The black inside fits the inner box exactly, without the extra pixel under the
            // edges. For "no_such_kind" bw is 0, so it is the full 120 wide.
            EXPECT_EQ(f->inside->width(), 120 - 2 * f->bw) << what;
        }
    }
    // A kind without pictures draws nothing else and does not fail.
    auto none = o().add_bg(root, "no_such_kind", 50, 50);
    EXPECT_EQ(none->bw, 0);
    EXPECT_EQ(none->view->numChildren(), 0u);
}

TEST_F(DrawTest, ResizeRebuildsUnderTheCallersContentAndKeepsCorners)
{
    auto f = o().add_bg(root, "kv_1", 100, 60);
    auto content = kv::Rect::make(10, 10);
    // Stands for what a caller puts into the frame. It must survive the resize and stay in front
    // of the rebuilt pieces.
    f->view->insert(content);
    // Kept to prove that the old pieces leave the display and are not merely covered by new ones.
    auto oldCorner = f->corners[0];
    auto oldInside = f->inside;
    root->insert(oldInside); // a window moves the inside out of its frame
    f->resize(240.9, 90.2);
    EXPECT_EQ(f->w, 240);
    EXPECT_EQ(f->h, 90);
    EXPECT_TRUE(oldCorner->isRemoved());
    EXPECT_TRUE(oldInside->isRemoved()) << "the old inside goes wherever it was";
    EXPECT_EQ(f->view->numChildren(), 10u); // inside, four edges, four corners, the content
    EXPECT_EQ(f->view->children().back(), content);
    const double cw = picture("image/gui/kv_1_c.png").first * 2;
    const double e = f->bw;
    Bounds tl = boxOf(f->corners[0]), br = boxOf(f->corners[3]);
    // The inner box starts at -120 + e, and the corner reaches its own width further to the left.
    EXPECT_NEAR(tl.xMin, -120 + e - cw, 1e-6);
    EXPECT_NEAR(br.xMax, 120 - e + cw, 1e-6);
    // The height of the bottom-right corner stands in for that of the top-left one, as both show
    // the same picture.
    EXPECT_NEAR(tl.yMin, -45 + e - (br.yMax - br.yMin), 1e-6);
    f->resize(100, 60); // and back: the same pieces as a new frame of that size
    auto g = o().add_bg(root, "kv_1", 100, 60);
    for (size_t i = 0; i < 4; ++i) {
        Bounds a = boxOf(f->corners[i]), b = boxOf(g->corners[i]);
        EXPECT_NEAR(a.xMin, b.xMin, 1e-9);
        EXPECT_NEAR(a.yMax, b.yMax, 1e-9);
    }
}

TEST_F(DrawTest, TitledFrameHasCoverAndBanner)
{
    auto f = o().add_bg_title(root, "bg_3", 300, 200, "Quest log", 2);
    ASSERT_TRUE(f->title && f->dtxt);
    EXPECT_EQ(f->dtxt->text(), "Quest log");
    // The top edge of a frame 200 high is at -100. The banner is raised above it by 1.5 graphic
    // pixels and then moved by the text offset of the options.
    EXPECT_DOUBLE_EQ(f->title->y, -100 - 1.5 * o().scaleGraphics + o().options_txt_offset);
    EXPECT_EQ(f->view->children().back(), f->title);
    // The banner is the last child and the cover lies directly beneath it, hence the index of the
    // last but one.
    auto cover = f->view->child(f->view->numChildren() - 2);
    EXPECT_EQ(cover->kind(), kv::DisplayKind::Rect);
    EXPECT_EQ(cover->width(), 300 - f->bw);
    EXPECT_EQ(cover->height(), 200 - f->bh);
    // With an empty title there is no banner at all, so callers have to check title and dtxt
    // before using them.
    auto untitled = o().add_bg_title(root, "bg_3", 300, 200, "", 2);
    EXPECT_FALSE(untitled->title);
    EXPECT_FALSE(untitled->dtxt);
}

TEST_F(DrawTest, TitledFrameCoverNeverGetsANegativeSize)
{
    // Drawn just to learn the edge thickness, from which the cases below are built.
    auto probe = o().add_bg_title(root, "bg_3", 300, 200, "", 2);
    const double e = probe->bw;
    ASSERT_GT(e, 0) << "the dialog frame has an edge";
    struct Case { double w, h, coverW, coverH; };
    // The cover measures the frame size less one edge, with 0 as the floor. A frame e - 1 wide
    // would give -1 and gets 0, while its height of 200 still gives 200 - e.
    const Case cases[] = {
        {0, 0, 0, 0},        {3, 3, 0, 0},         {e - 1, 200, 0, 200 - e},
        {300, e / 2, 300 - e, 0}, {e, e, 0, 0},    {-40, -10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        auto f = o().add_bg_title(root, "bg_3", c.w, c.h, "Tiny", 2);
        auto cover = f->view->child(f->view->numChildren() - 2);
        ASSERT_EQ(cover->kind(), kv::DisplayKind::Rect);
        EXPECT_EQ(cover->width(), c.coverW);
        EXPECT_EQ(cover->height(), c.coverH);
    }
}

TEST_F(DrawTest, TitleBannerStretchesToItsText)
{
    const double s = 2;
    auto b = o().add_title("Barracks", s);
    ASSERT_TRUE(b.view && b.dtxt);
    EXPECT_FALSE(b.view->parent()) << "the caller places it";
    // The text size is 20 times s: 40 here, and 80 for the default of 4 checked at the end.
    EXPECT_EQ(b.dtxt->size(), 40);
    EXPECT_EQ(b.dtxt->y, s);
    EXPECT_EQ(b.view->children().back(), b.dtxt);
    // The children are the middle, the left end, the right end and the text, in that order; the
    // indexes below rely on it.
    ASSERT_EQ(b.view->numChildren(), 4u);
    auto mid = b.view->child(0), left = b.view->child(1), right = b.view->child(2);
    // The middle is sized directly to the text plus 20 * s, which is 40 more here. Its height
    // grows by scale, so only the width follows the text.
    EXPECT_DOUBLE_EQ(mid->width(), b.dtxt->width() + 20 * s);
    EXPECT_EQ(mid->yScale, s);
    EXPECT_EQ(left->xScale, s);
    // The right end is the left picture mirrored.
    EXPECT_EQ(right->xScale, -s);
    // The ends touch the middle without a gap or an overlap, however long the text is.
    EXPECT_NEAR(boxOf(left).xMax, boxOf(mid).xMin, 1e-9);
    EXPECT_NEAR(boxOf(right).xMin, boxOf(mid).xMax, 1e-9);
    EXPECT_EQ(o().add_title("x").dtxt->size(), 80) << "s defaults to 4";
}

TEST_F(DrawTest, ChainLinksCoverTheLength)
{
    // Already there before the chains, to show that the last argument, 0, puts them beneath what
    // the parent holds.
    auto before = kv::Rect::make(1, 1);
    root->insert(before);
    // The height of one link on the display: the picture's height at half the graphics scale.
    const double lh = picture("image/gui/chain4.png").second * o().scaleGraphics / 2;
    // A length of 3.5 links needs 4, because the count is rounded up so that the chain leaves no
    // gap at its end.
    auto g = o().add_chains_h(root, "gui/chain4", 7, 10, lh * 3.5, 0);
    EXPECT_EQ(root->child(0), g);
    ASSERT_EQ(g->numChildren(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(g->child(i)->x, 7);
        // Links are placed by their centres, so the first is half a link below the start at 10,
        // and the next ones follow a full link apart.
        EXPECT_DOUBLE_EQ(g->child(i)->y, 10 + (0.5 + double(i)) * lh);
    }
    // No length or no picture still gives a group, an empty one, so the result can be used without
    // a null check.
    EXPECT_EQ(o().add_chains_h(root, "gui/chain4", 0, 0, 0)->numChildren(), 0u);
    EXPECT_EQ(o().add_chains_h(root, "gui/no_such_chain", 0, 0, 100)->numChildren(), 0u);
}

// ---- Progress bar and pie -------------------------------------------------------------------------

TEST_F(DrawTest, ProgressBarFillsFromTheLeft)
{
    auto [lw, lh] = picture("image/gui/kv_bar1_l.png");
    // The arguments after the width are the vertical scale and the red, green and blue of the
    // fill.
    auto bar = o().add_bar(root, "gui/kv_bar1", 200, 0.5, 0.1f, 0.8f, 0.2f);
    ASSERT_TRUE(bar->fill);
    EXPECT_EQ(bar->w, 200);
    EXPECT_EQ(bar->h, lh * 0.5);
    EXPECT_EQ(bar->p, 0.5);
    EXPECT_EQ(bar->view->child(0), bar->fill) << "the fill lies behind the pieces";
    // The fill is 6 narrower than the bar, 3 on either side, so it runs from -97 to 97.
    EXPECT_EQ(bar->fill->width(), 194);
    EXPECT_EQ(bar->fill->fill, (kv::Color{0.1f, 0.8f, 0.2f, 1}));
    // "shown" is the share that is drawn and "stored" is what p holds afterwards. They differ at
    // the low end: 0 is drawn as 0.0001, so that the scale does not become zero, and -2 stays in p
    // although it is drawn as 0.0001. Values that are not finite are stored as 0.
    struct Case {
        double p, shown, stored;
    } cases[] = {{0, 0.0001, 0}, {0.5, 0.5, 0.5}, {1, 1, 1}, {1.5, 1, 1}, {-2, 0.0001, -2},
                 {std::nan(""), 0.0001, 0}, {INFINITY, 0.0001, 0}};
    for (const auto& c : cases) {
        bar->refresh(c.p);
        EXPECT_EQ(bar->p, c.stored) << c.p;
        Bounds b = boxOf(bar->fill);
        // The left end stays put whatever the share, and the right end moves: at 0.5 it stands at
        // -97 + 97 = 0.
        EXPECT_NEAR(b.xMin, -97, 1e-9) << c.p;
        EXPECT_NEAR(b.xMax, -97 + 194 * c.shown, 1e-9) << c.p;
    }
    // The ends stand just outside the middle, together exactly w wide.
    Bounds m = boxOf(bar->view->child(1)), l = boxOf(bar->view->child(2)), r = boxOf(bar->view->child(3));
    EXPECT_NEAR(l.xMin, -100, 1e-9);
    EXPECT_NEAR(l.xMax, m.xMin, 1e-9);
    EXPECT_NEAR(m.xMax, r.xMin, 1e-9);
    EXPECT_NEAR(r.xMax, 100, 1e-9);
    EXPECT_NEAR(l.xMax - l.xMin, lw, 1e-9);
    bar->setFillColor(1, 0, 0);
    EXPECT_EQ(bar->fill->fill, (kv::Color{1, 0, 0, 1}));
}

TEST_F(DrawTest, NarrowAndEmptyBars)
{
    // The bar is too narrow for its end pictures, so each end is squeezed to half the width, 2.
    auto narrow = o().add_bar(root, "gui/kv_bar1", 4, std::nullopt, 1, 1, 1);
    Bounds l = boxOf(narrow->view->child(2)), r = boxOf(narrow->view->child(3));
    EXPECT_NEAR(l.xMax - l.xMin, 2, 1e-9);
    EXPECT_NEAR(r.xMax - r.xMin, 2, 1e-9);
    EXPECT_EQ(narrow->view->child(2)->yScale, game().layout.scale / 2) << "ys defaults to scale / 2";

    // Such a small width yields a bar without pieces, with w and h both set to 2. The calls below
    // must accept the missing fill, and p keeps its starting value of 0.5.
    auto empty = o().add_bar(root, "gui/kv_bar1", 0.005, 1, 1, 1, 1);
    EXPECT_EQ(empty->w, 2);
    EXPECT_EQ(empty->h, 2);
    EXPECT_FALSE(empty->fill);
    EXPECT_EQ(empty->view->numChildren(), 0u);
    empty->refresh(0.7);
    empty->setFillColor(1, 0, 0);
    EXPECT_EQ(empty->p, 0.5);

    auto gone = o().add_bar(root, "gui/kv_bar1", 100, 1, 1, 1, 1);
    gone->view->removeSelf();
    gone->refresh(1); // nothing to scale any more, and no failure
    // A full share would have set the scale to 1, so another value shows that refresh left the
    // removed bar alone.
    EXPECT_NE(gone->fill->xScale, 1);
}

TEST_F(DrawTest, PieRedrawsOnlyWhenTheShareChanges)
{
    // Set before the pie is made, because it places itself at the centre of the layout: 640 / 2 =
    // 320 and 360 / 2 = 180.
    game().layout.W = 640;
    game().layout.H = 360;
    auto pie = o().drawSector(root, 17, 19);
    EXPECT_EQ(pie->view->x, 320);
    EXPECT_EQ(pie->view->y, 180);
    // Making the pie draws it once, with half filled, so a refresh to 0.5 right after has nothing
    // to do.
    EXPECT_EQ(pie->draws, 1);
    EXPECT_EQ(pie->drawn, 0.5);
    ASSERT_EQ(pie->view->numChildren(), 2u);
    EXPECT_EQ(pie->view->child(0), pie->disc);
    EXPECT_EQ(pie->disc->fill, (kv::Color{124 / 255.f, 100 / 255.f, 67 / 255.f, 1}));
    pie->refresh(0.5);
    EXPECT_EQ(pie->draws, 1);
    // Held here so that its removal can still be checked once the pie has replaced it.
    auto first = pie->sector;
    pie->refresh(0.25);
    EXPECT_EQ(pie->draws, 2);
    EXPECT_TRUE(first->isRemoved());
    ASSERT_EQ(pie->view->numChildren(), 2u);
    const auto& v = pie->sector->vertices();
    // A share of 0.25 is 90 degrees, and in steps of half a degree that is 180 rim points, plus
    // the centre.
    EXPECT_EQ(v.size(), 1u + 180u); // the centre and 0, 0.5 ... 89.5 degrees
    // The first rim point lies at 0 degrees, a full radius of 17 to the right of the centre.
    EXPECT_NEAR(v[1].x, 17, 1e-9);
    EXPECT_NEAR(v.back().y, 17 * std::sin(89.5 * M_PI / 180), 1e-9);
    EXPECT_FLOAT_EQ(pie->sector->fill.r, 0.625f);
    std::vector<kv::Point> outline;
    pie->sector->outline(outline);
    // The first point of the polygon is the tip of the sector. It must land on the centre of the
    // pie although the bounds of the shape change with the share; otherwise the sector would drift
    // as it grows.
    auto centre = pie->sector->localMatrix().apply(outline[0].x, outline[0].y);
    EXPECT_NEAR(centre.x, 0, 1e-9);
    EXPECT_NEAR(centre.y, 0, 1e-9);
    // Clamped to 0.01 .. 1: shares outside draw the same as the limits.
    pie->refresh(5);
    EXPECT_EQ(pie->drawn, 1);
    pie->refresh(1);
    // The third draw was for 5, which counts as 1, so the call with 1 adds none. The comparison is
    // made on the clamped share, not on the argument.
    EXPECT_EQ(pie->draws, 3);
    pie->refresh(-3);
    EXPECT_EQ(pie->drawn, 0.01);
    // A share that is no number draws as the smallest, once.
    pie->refresh(std::nan(""));
    EXPECT_EQ(pie->drawn, 0.01);
    EXPECT_EQ(pie->draws, 4);
    // Once removed from the display it draws no more.
    pie->view->removeSelf();
    pie->refresh(0.7);
    EXPECT_EQ(pie->draws, 4);
}

// ---- Outlines -------------------------------------------------------------------------------------

std::set<std::pair<double, double>> offsetsOf(const std::vector<std::shared_ptr<DisplayObject>>& copies, double x,
                                              double y)
{
    // Distances of the copies from the point (x, y). As a set it ignores their order, and two
    // copies in one place would count once and so show up as a missing entry.
    std::set<std::pair<double, double>> out;
    for (auto& c : copies) out.insert({c->x - x, c->y - y});
    return out;
}

TEST_F(DrawTest, OutlineMakesEightCopiesAndOnlyWhenSomethingChanged)
{
    auto text = game().makeText("1234", 20);
    text->setPosition(50, 20);
    root->insert(text);
    root->insert(kv::Rect::make(5, 5)); // a sibling above it
    o().addOutline(text);
    auto copies = o().outlineCopies(text.get());
    ASSERT_EQ(copies.size(), 8u);
    std::set<std::pair<double, double>> around;
    // The eight neighbours of a pixel: the 3 x 3 square without its middle.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) around.insert({dx, dy});
    EXPECT_EQ(offsetsOf(copies, 50, 20), around);
    for (auto& c : copies) {
        EXPECT_EQ(c->fill, (kv::Color{0, 0, 0, 0.5f}));
        EXPECT_EQ(std::static_pointer_cast<kv::Text>(c)->text(), "1234");
        // The link works in both directions: from a copy one can get back to the text it belongs
        // to.
        EXPECT_EQ(o().outlineOf(c.get()), text);
    }
    // The text ends up in front even though the rectangle was inserted after it, because the
    // copies and then the text are brought to the top. Ten children are the 8 copies, the text and
    // the rectangle.
    EXPECT_EQ(root->children().back(), text);
    EXPECT_EQ(root->numChildren(), 10u);

    o().addOutline(text); // unchanged: nothing added, the same copies stay
    EXPECT_EQ(root->numChildren(), 10u);
    // Compares pointers, so copies that were rebuilt to look the same would fail here.
    EXPECT_EQ(o().outlineCopies(text.get()), copies);

    // The changes add up, one on top of the other. After each, a single call must replace the
    // eight old copies, and a total of 10 children shows that none of them were left behind.
    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"text", [&] { text->setText("12345"); }},
        {"size", [&] { text->setSize(24); }},
        {"place", [&] { text->setPosition(60, 20); }},
    };
    for (auto& ch : changes) {
        ch.apply();
        o().addOutline(text);
        auto now = o().outlineCopies(text.get());
        ASSERT_EQ(now.size(), 8u) << ch.what;
        EXPECT_TRUE(copies[0]->isRemoved()) << ch.what;
        EXPECT_EQ(root->numChildren(), 10u) << ch.what;
        // The new copies become the old ones for the next change.
        copies = now;
    }
    EXPECT_EQ(std::static_pointer_cast<kv::Text>(copies[0])->size(), 24);

    o().removeOutline(text);
    // What remains is the text itself and the rectangle.
    EXPECT_EQ(root->numChildren(), 2u);
    EXPECT_TRUE(o().outlineCopies(text.get()).empty());
}

TEST_F(DrawTest, OutlineOfScaledHiddenAndNeighbouringTexts)
{
    // The parent's scale would stretch the outline, so the offsets are divided by it: 1 / 2 = 0.5
    // across and 1 / 4 = 0.25 down.
    root->setScale(2, 4);
    auto a = game().makeText("A", 20);
    auto b = game().makeText("B", 20);
    // Hidden before the outline is made; the copies have to take this over, or an outline would
    // show without its text.
    a->isVisible = false;
    root->insert(a);
    root->insert(b);
    o().addOutline(a, kv::Color{1, 0, 0, 1});
    o().addOutline(b);
    auto ca = o().outlineCopies(a.get());
    ASSERT_EQ(ca.size(), 8u);
    for (auto& c : ca) {
        EXPECT_FALSE(c->isVisible);
        EXPECT_EQ(c->fill, (kv::Color{1, 0, 0, 1}));
        // One screen pixel in the scaled parent.
        EXPECT_TRUE(std::abs(c->x) == 0 || std::abs(c->x) == 0.5) << c->x;
        EXPECT_TRUE(std::abs(c->y) == 0 || std::abs(c->y) == 0.25) << c->y;
    }
    // Both texts share one parent, so removing by parent or by position would also hit the outline
    // of b.
    o().removeOutline(a);
    EXPECT_TRUE(o().outlineCopies(a.get()).empty());
    EXPECT_EQ(o().outlineCopies(b.get()).size(), 8u) << "a neighbour's outline stays";
    // Copies that someone else removed are drawn again by the next call.
    for (auto& c : o().outlineCopies(b.get())) c->removeSelf();
    o().addOutline(b);
    EXPECT_EQ(o().outlineCopies(b.get()).size(), 8u);
}

TEST_F(DrawTest, ImageOutlineAndGlow)
{
    auto img = o().pixelImage("image/gui/kv_plus.png");
    ASSERT_TRUE(img);
    img->setScale(2, 2);
    img->setPosition(30, 40);
    root->insert(img);
    // The path is given again because the copies are images loaded by name.
    o().addImgOutline(img, "image/gui/kv_plus.png");
    auto copies = o().outlineCopies(img.get());
    ASSERT_EQ(copies.size(), 8u);
    for (auto& c : copies) {
        EXPECT_EQ(c->fill, (kv::Color{0, 0, 0, 0.5f}));
        // The copies take the scale of the original, or the outline would not match its shape.
        EXPECT_EQ(c->xScale, 2);
        EXPECT_EQ(c->width(), img->width());
    }
    EXPECT_EQ(root->children().back(), img);
    o().removeOutline(img);
    EXPECT_EQ(root->numChildren(), 1u);

    // The glow is a group of its own: eight brightened copies around a plain picture, which comes
    // last and so lies in front.
    auto glow = o().add_glow_simple(root, "image/gui/kv_plus.png", kv::Color{0, 0, 0, 1});
    ASSERT_EQ(glow->numChildren(), 9u);
    auto centre = glow->children().back();
    EXPECT_EQ(centre->x, 0);
    EXPECT_EQ(centre->y, 0);
    EXPECT_EQ(centre->effect().kind, EffectKind::None);
    // Stops one short of the last child, the plain centre.
    for (size_t i = 0; i + 1 < 9; ++i) {
        auto c = glow->child(i);
        EXPECT_TRUE(c->x != 0 || c->y != 0);
        EXPECT_EQ(c->effect().kind, EffectKind::Brightness);
        EXPECT_DOUBLE_EQ(c->effect().intensity, 0.6);
        EXPECT_EQ(c->fill, (kv::Color{0, 0, 0, 1}));
    }
}

TEST_F(DrawTest, OutlinedTextKeepsItsCopiesInStep)
{
    // The last argument is the distance of the copies. There are four of them, left, right, above
    // and below, unlike the eight of addOutline.
    auto t = o().newOutlinedText(root, "+25 xp", 10, 20, game().fontMain, 18, kv::Color{1, 1, 0, 1},
                                 kv::Color{0, 0, 0, 1}, 2);
    EXPECT_EQ(t.view->x, 10);
    ASSERT_EQ(t.view->numChildren(), 5u);
    EXPECT_EQ(t.view->children().back(), t.text);
    // Measured from 0, 0 because the group carries the position and its children are placed
    // relative to it.
    EXPECT_EQ(offsetsOf({t.copies.begin(), t.copies.end()}, 0, 0),
              (std::set<std::pair<double, double>>{{2, 0}, {-2, 0}, {0, 2}, {0, -2}}));
    // Goes through the returned struct, which changes the text and its four copies together.
    t.setText("+30 xp");
    for (auto& c : t.copies) EXPECT_EQ(c->text(), "+30 xp");
    EXPECT_EQ(t.text->text(), "+30 xp");
}

// ---- Looks ----------------------------------------------------------------------------------------

TEST_F(DrawTest, GreyAndDisabledLooks)
{
    // Plate and label are direct children while the icon sits one group deeper, so the test can
    // tell a walk through the whole tree from one over the first level.
    auto button = kv::Group::make();
    auto plate = kv::Rect::make(40, 20);
    auto inner = kv::Group::make();
    auto icon = o().pixelImage("image/gui/kv_plus.png");
    auto label = game().makeText("OK", 12);
    inner->insert(icon);
    button->insert(plate);
    button->insert(inner);
    button->insert(label);
    root->insert(button);

    o().setGroupGray(button, true);
    // The casts give the three pointers one common type, which the braced list needs.
    for (auto* obj : {(DisplayObject*)plate.get(), (DisplayObject*)icon.get(), (DisplayObject*)label.get()})
        EXPECT_EQ(obj->effect().kind, EffectKind::Greyscale);
    o().setGroupGray(button, false);
    EXPECT_EQ(icon->effect().kind, EffectKind::None);
    o().setGroupGray(plate, true); // the object itself when it has a fill
    EXPECT_EQ(plate->effect().kind, EffectKind::Greyscale);
    o().setGroupGray(plate, false);

    // Un-greying leaves other looks alone (a hair tint).
    icon->setEffect(EffectKind::Tint);
    // Un-greying clears an effect only if it is the grey one.
    o().setGroupGray(button, false);
    EXPECT_EQ(icon->effect().kind, EffectKind::Tint);
    icon->clearEffect();

    kv::Btn btn;
    btn.obj = button;
    // Three things happen together: the button stops reacting, its pictures turn grey, and the
    // label passed in fades to 0.4. Enabling has to undo all three.
    o().setDisabled(btn, true, label);
    EXPECT_TRUE(btn.disabled.isAlways());
    EXPECT_EQ(icon->effect().kind, EffectKind::Greyscale);
    EXPECT_EQ(label->alpha, 0.4);
    o().setDisabled(btn, false, label);
    // disabled is a condition that is asked with two arguments, not a plain flag, so it is called
    // here to get its answer.
    EXPECT_FALSE(btn.disabled(0, 0));
    EXPECT_EQ(icon->effect().kind, EffectKind::None);
    EXPECT_EQ(label->alpha, 1);
    // Not the button itself.
    o().setDisabled(std::shared_ptr<DisplayObject>(plate), true);
    EXPECT_EQ(plate->effect().kind, EffectKind::None);
}

TEST_F(DrawTest, HoverBrightensTheBodyOrItsDirectChildren)
{
    auto button = kv::Group::make();
    auto plate = kv::Rect::make(40, 20);
    auto inner = kv::Group::make();
    auto deep = kv::Rect::make(4, 4);
    inner->insert(deep);
    button->insert(plate);
    button->insert(inner);
    root->insert(button);
    kv::Btn btn;
    btn.obj = button;
    o().addOverOutBrightness(btn);
    ASSERT_TRUE(btn.onOver && btn.onOut);
    // The handlers are called directly, as no pointer is simulated in this test.
    btn.onOver();
    EXPECT_EQ(plate->effect().kind, EffectKind::Brightness);
    EXPECT_DOUBLE_EQ(plate->effect().intensity, 0.1);
    EXPECT_EQ(deep->effect().kind, EffectKind::None) << "direct children only";
    btn.onOut();
    EXPECT_EQ(plate->effect().kind, EffectKind::None);

    // A second call replaces the handlers of the first, so the plate no longer brightens.
    o().addOverOutBrightness(btn, deep); // a body with a fill: itself
    btn.onOver();
    EXPECT_EQ(deep->effect().kind, EffectKind::Brightness);
    EXPECT_EQ(plate->effect().kind, EffectKind::None);
    btn.onOut();

    // A greyed button keeps its grey through hovering.
    o().setGroupGray(button, true);
    o().addOverOutBrightness(btn);
    // Leaving the button clears the brightness but must not clear a grey that was there before;
    // otherwise a disabled button would look active after one hover.
    btn.onOver();
    btn.onOut();
    EXPECT_EQ(plate->effect().kind, EffectKind::Greyscale);
}

// ---- Groups, visibility, filtering, motion ----------------------------------------------------------

TEST_F(DrawTest, GroupHelpers)
{
    auto list = kv::newGroup(root);
    EXPECT_EQ(root->children().back(), list);
    // An empty group has height 0, so layouts can ask without checking for children.
    EXPECT_EQ(kv::calcH(list), 0);
    auto row = kv::Rect::make(0, 100, 50, 20); // centred at y 100: bottom 110
    auto hidden = kv::Rect::make(0, 1000, 50, 20);
    hidden->isVisible = false;
    // Scaling grows the rectangle about its centre: half of 10 * 3 is 15, which puts the bottom at
    // 65.
    auto scaled = kv::Rect::make(0, 50, 10, 10);
    scaled->yScale = 3; // bottom 65
    list->insert(row);
    list->insert(hidden);
    list->insert(scaled);
    list->insert(kv::Group::make()); // no height
    // The result is the lowest bottom edge among the visible children, not the sum of their
    // heights: the larger of 110 and 65. The hidden one would have given 1010.
    EXPECT_DOUBLE_EQ(kv::calcH(list), 110);

    EXPECT_TRUE(kv::getVisible(row.get()));
    root->isVisible = false;
    // The row's own flag is still true; the answer takes the groups above it into account.
    EXPECT_FALSE(kv::getVisible(row.get()));
    root->isVisible = true;

    kv::cleanGroup(list);
    EXPECT_EQ(list->numChildren(), 0u);
    EXPECT_TRUE(row->isRemoved());
    kv::cleanGroup(row); // no children: left alone
    kv::transitionRemoveSelfHandler(list);
    EXPECT_TRUE(list->isRemoved());
    kv::transitionRemoveSelfHandler(list); // twice is harmless
    // The square of the distance, 3 * 3 + 4 * 4 = 25, with no root taken. Limits compared with it
    // have to be squared too.
    EXPECT_EQ(kv::get_dd({1, 2}, {4, 6}), 25);
    EXPECT_EQ(kv::get_dd_ex(0, 0, -3, 4), 25);
}

TEST_F(DrawTest, PixelArtSwitchesTheDefaultFilter)
{
    // The switch affects images made after it. The first image keeps Nearest although the default
    // goes back before the check.
    o().pixelArt(true);
    auto a = kv::Image::make(game().images(), "image/gui/kv_plus.png");
    o().pixelArt(false);
    auto b = kv::Image::make(game().images(), "image/gui/kv_plus.png");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->filter(), kv::Filter::Nearest);
    EXPECT_EQ(b->filter(), kv::Filter::Linear);
    // pixelImage gives Nearest whatever the current default is, and null for a picture that does
    // not exist.
    EXPECT_EQ(o().pixelImage("image/gui/kv_plus.png")->filter(), kv::Filter::Nearest);
    EXPECT_FALSE(o().pixelImage("image/gui/no_such.png"));
}

TEST_F(DrawTest, RotationRunsUntilTheObjectIsRemoved)
{
    auto glowImg = kv::Rect::make(10, 10);
    root->insert(glowImg);
    o().anirotation(glowImg, 50);
    for (int i = 0; i < 25; ++i) frames(5, 20); // 2.5 s
    // 50 degrees a second for 2.5 s make 125. One frame of 20 ms is one degree, so the tolerance
    // allows about three frames of difference.
    EXPECT_NEAR(glowImg->rotation, 125, 3);
    glowImg->removeSelf();
    frames(60, 20);
    // Nobody stops the rotation by hand. It has to notice the removal and end, or it would keep
    // running for an object that is gone.
    EXPECT_EQ(game().runtime().transitions.size(), 0u);
}

// ---- A look at every frame kind ---------------------------------------------------------------------

TEST_F(DrawTest, ScreenshotOfEveryFrameKind)
{
    const int W = 1280, H = 720;
    game().layout.W = W;
    game().layout.H = H;
    game().stage().setContentSize(W, H);
    const char* kinds[] = {"kv_1", "kv_2", "kv_3", "kv_4", "kv_5", "bg_3", "kv_brd1", "kv_brd2",
                           "kv_btn1_green", "kv_btn1_blue", "kv_btn1_red", "kv_btn1_violet", "kv_btn1_pink",
                           "kv_btn1_teal", "kv_btn1_yellow"};
    const double fw = 290, fh = 120;
    std::vector<std::shared_ptr<kv::Frame>> made;
    int i = 0;
    for (const char* k : kinds) {
        auto cell = kv::newGroup(root);
        // Cells run in rows of four, 313 apart across and 160 down. The sixth kind, i = 5, falls
        // in column 1 of row 1, at (483, 240).
        cell->setPosition(170 + (i % 4) * 313, 80 + (i / 4) * 160);
        auto f = o().add_bg(cell, k, fw, fh);
        auto banner = o().add_title(k, 1.5);
        banner.view->y = -fh / 2;
        cell->insert(banner.view);
        auto bar = o().add_bar(cell, i % 2 ? "gui/kv_bar2" : "gui/kv_bar1", fw - 60, 1, 0.85f, 0.2f, 0.15f);
        bar->view->y = 22;
        // The shares go through 0, 0.25, 0.5, 0.75 and 1 and start over, so the picture shows bars
        // at different fillings.
        bar->refresh(double(i % 5) / 4);
        auto label = game().makeText(std::to_string(int(bar->p * 100)) + " %", 20, 0, kv::TextAlign::Center);
        label->y = -12;
        cell->insert(label);
        o().addOutline(label);
        // Kept in the order of kinds, so that the pixel checks can name the kind that failed.
        made.push_back(f);
        ++i;
    }
    // A titled dialog frame, a pie and a glowing icon in the last cell.
    auto last = kv::newGroup(root);
    // The fifteen kinds take cells 0 to 14, which leaves column 3 of row 3 free.
    last->setPosition(170 + 3 * 313, 80 + 3 * 160);
    o().add_bg_title(last, "bg_3", fw, fh, "Dialog", 1.5);
    auto pie = o().drawSector(last, 34, 38);
    pie->view->setPosition(-80, 10);
    pie->refresh(0.7);
    auto icon = o().add_glow_simple(last, "image/gui/kv_plus.png", kv::Color{0, 0, 0, 1});
    icon->setPosition(60, 10);
    icon->setScale(2, 2);

    // The drawing calls above have run by now, so a machine without a video driver still exercises
    // them; it skips the pictures and the pixel checks.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    auto r = kv::Renderer::offscreen(W, H);
    ASSERT_TRUE(r);
    r->draw(game().stage());
    // Set this variable to keep the pictures in a folder of choice; without it they go to the
    // folder of the player's files.
    const char* dir = std::getenv("KV_SCREENSHOT_DIR");
    fs::path out = fs::path(dir ? dir : docs().string()) / "frames.png";
    ASSERT_TRUE(r->savePNG(out.string())) << out;
    std::cout << "frames screenshot: " << out << "\n";

    // Every frame has drawn its corners and edges (pixels that are not the black background).
    SDL_Surface* s = r->readPixels();
    ASSERT_TRUE(s);
    auto lit = [&](double x, double y) {
        // pitch is in bytes and the pointer steps by 4-byte pixels, so the pitch is divided by 4.
        // The mask leaves out the top byte, so a black pixel counts as unlit whatever that byte
        // holds.
        auto* px = static_cast<uint32_t*>(s->pixels) + int(y) * (s->pitch / 4) + int(x);
        return (*px & 0xFFFFFF) != 0;
    };
    for (size_t k = 0; k < made.size(); ++k) {
        auto c = made[k]->view->parent();
        // A frame is centred on its cell, and root is still unscaled at the origin, so cell
        // positions are screen pixels. The first frame starts at 170 - 145 = 25 and 80 - 60 = 20.
        double x0 = c->x - fw / 2, y0 = c->y - fh / 2;
        // The points lie two or three pixels inside the border, where the thin edge and corner
        // pictures are expected to have drawn.
        EXPECT_TRUE(lit(x0 + 2, y0 + fh / 2)) << kinds[k] << " left edge";
        EXPECT_TRUE(lit(x0 + fw - 3, y0 + fh - 3)) << kinds[k] << " bottom-right corner";
        EXPECT_TRUE(lit(x0 + fw / 2, y0 + fh - 2)) << kinds[k] << " bottom edge";
    }
    SDL_FreeSurface(s);

    // The first row three times as large, to look at the pixels of corners and ends.
    root->setScale(3, 3);
    // Set after the pixel checks, which rely on the unscaled positions. At three times the size
    // the first frame starts at 25 * 3 - 10 = 65 and 20 * 3 + 10 = 70.
    root->setPosition(-10, 10);
    r->draw(game().stage());
    ASSERT_TRUE(r->savePNG((out.parent_path() / "frames_zoom.png").string()));
}

} // namespace
} // namespace kvtest
