#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"
#include "test_display_support.h"

using namespace kv;
using kvtest::near;
using kvtest::Rgba;

namespace {

constexpr Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// A 200 x 150 stage drawn offscreen with the software renderer.
struct RenderFixture : ::testing::Test {
    kvtest::ResDir res;
    ImageStore store{res.files};
    Stage stage{200, 150};
    std::unique_ptr<Renderer> renderer;
    SDL_Surface* shot = nullptr;

    void SetUp() override
    {
        renderer = Renderer::offscreen(200, 150);
        ASSERT_TRUE(renderer) << SDL_GetError();
        // Left half red, right half blue.
        res.png("image/halves.png", 20, 10, [](int x, int) { return x < 10 ? 0xFFFF0000u : 0xFF0000FFu; });
    }
    void TearDown() override
    {
        if (shot) SDL_FreeSurface(shot);
    }
    const std::shared_ptr<Group>& root() { return stage.root(); }
    void draw()
    {
        renderer->draw(stage);
        if (shot) SDL_FreeSurface(shot);
        shot = renderer->readPixels();
        ASSERT_TRUE(shot);
    }
    Rgba at(int x, int y) { return kvtest::pixelAt(shot, x, y); }
    std::shared_ptr<Rect> rect(double x, double y, double w, double h, Color c)
    {
        auto r = Rect::make(x, y, w, h);
        r->fill = c;
        root()->insert(r);
        return r;
    }
};

} // namespace

TEST_F(RenderFixture, ShapesLandWhereTheTreeSays)
{
    rect(50, 40, 40, 20, {1, 0, 0, 1});                 // x 30..70, y 30..50
    rect(150, 75, 60, 10, {0, 1, 0, 1})->rotation = 90;  // now upright: x 145..155, y 45..105
    auto c = Circle::make(100, 120, 15);
    c->fill = {0, 0, 1, 1};
    root()->insert(c);
    rect(20, 120, 20, 20, {1, 1, 1, 0.5f});              // half-transparent white over black
    auto g = Group::make();                             // through a mirrored, scaled group
    g->setPosition(100, 20);
    g->setScale(-2, 1);
    auto tick = Rect::make(5, 0, 5, 4);
    tick->fill = {1, 0, 0, 1};
    g->insert(tick);
    root()->insert(g);
    draw();

    EXPECT_TRUE(near(at(50, 40), kRed));
    EXPECT_TRUE(near(at(72, 40), kBlack));
    EXPECT_TRUE(near(at(150, 100), kGreen));
    EXPECT_TRUE(near(at(170, 75), kBlack));
    EXPECT_TRUE(near(at(100, 120), kBlue));
    EXPECT_TRUE(near(at(113, 133), kBlack)); // inside the circle's box, outside the circle
    EXPECT_TRUE(near(at(20, 120), {128, 128, 128, 255}));
    EXPECT_TRUE(near(at(90, 20), kRed));     // mirrored to the left of the group
    EXPECT_TRUE(near(at(110, 20), kBlack));
}

TEST_F(RenderFixture, ConcavePieIsFilledOnlyWhereItReaches)
{
    // Three quarters of a disc, from the centre through points every half degree.
    std::vector<Point> pts{{0, 0}};
    for (double a = 0; a < 270; a += 0.5) pts.push_back({40 * std::cos(a * M_PI / 180), 40 * std::sin(a * M_PI / 180)});
    auto pie = Polygon::make(pts);
    EXPECT_FALSE(pie->convex());
    pie->anchorX = pie->anchorY = 0;
    pie->setPosition(60, 35); // box corner: the centre lands at (100, 75)
    pie->setFillColor(1, 0, 0);
    root()->insert(pie);
    draw();
    EXPECT_TRUE(near(at(120, 95), kRed));   // first quarter (down right on screen)
    EXPECT_TRUE(near(at(80, 95), kRed));
    EXPECT_TRUE(near(at(80, 55), kRed));
    EXPECT_TRUE(near(at(120, 55), kBlack)); // the missing quarter
    EXPECT_TRUE(pie->hitTest(80, 55));
    EXPECT_FALSE(pie->hitTest(120, 55));
}

TEST_F(RenderFixture, ClipsKeepChildrenInsideAndNestedClipsIntersect)
{
    auto box = Group::makeContainer(40, 40); // x 80..120, y 55..95
    box->setPosition(100, 75);
    auto wide = Rect::make(0, 0, 200, 10);
    wide->fill = {1, 0, 0, 1};
    box->insert(wide);
    root()->insert(box);

    auto inner = Group::makeContainer(40, 40); // x 100..140 in content, cut to 100..120
    inner->setPosition(20, 15);
    auto bar = Rect::make(0, 0, 200, 6);
    bar->fill = {0, 1, 0, 1};
    inner->insert(bar);
    box->insert(inner);

    // A masked group: the white 10 x 10 middle of a 20 x 20 mask, scaled 2.
    res.png("image/masks/m.png", 20, 20, [](int x, int y) {
        return (x >= 5 && x < 15 && y >= 5 && y < 15) ? 0xFFFFFFFFu : 0xFF000000u;
    });
    auto masked = Group::make();
    masked->setPosition(40, 120);
    masked->setMask(store.load("image/masks/m.png"));
    masked->maskScaleX = masked->maskScaleY = 2; // x 30..50, y 110..130
    auto blob = Rect::make(0, 0, 60, 60);
    blob->fill = {0, 0, 1, 1};
    masked->insert(blob);
    root()->insert(masked);
    draw();

    EXPECT_TRUE(near(at(100, 75), kRed));
    EXPECT_TRUE(near(at(82, 75), kRed));
    EXPECT_TRUE(near(at(125, 75), kBlack));
    EXPECT_TRUE(near(at(50, 75), kBlack));
    EXPECT_TRUE(near(at(110, 90), kGreen));
    EXPECT_TRUE(near(at(125, 90), kBlack)); // inside the inner clip, outside the outer one
    EXPECT_TRUE(near(at(40, 120), kBlue));
    EXPECT_TRUE(near(at(54, 120), kBlack));
    EXPECT_TRUE(near(at(40, 106), kBlack));
}

TEST_F(RenderFixture, ImagesDrawNaturalStretchedMirroredAndTurned)
{
    store.setDefaultFilter(Filter::Nearest);
    auto a = Image::make(store, "image/halves.png");
    a->setPosition(40, 30); // x 30..50
    root()->insert(a);
    auto m = Image::make(store, "image/halves.png");
    m->setPosition(100, 30);
    m->xScale = -1;
    root()->insert(m);
    auto s = Image::make(store, "image/halves.png", 80, 20); // x 120..200, y 60..80
    s->setPosition(160, 70);
    root()->insert(s);
    auto t = Image::make(store, "image/halves.png");
    t->setPosition(40, 100);
    t->rotation = 180;
    root()->insert(t);
    draw();

    EXPECT_TRUE(near(at(33, 30), kRed));
    EXPECT_TRUE(near(at(47, 30), kBlue));
    EXPECT_TRUE(near(at(93, 30), kBlue));
    EXPECT_TRUE(near(at(107, 30), kRed));
    EXPECT_TRUE(near(at(125, 70), kRed));
    EXPECT_TRUE(near(at(195, 70), kBlue));
    EXPECT_TRUE(near(at(33, 100), kBlue));
    EXPECT_TRUE(near(at(47, 100), kRed));
}

TEST_F(RenderFixture, EffectsChangeThePixelsAndTheirCopiesAreCached)
{
    auto grey = Image::make(store, "image/halves.png");
    grey->setPosition(40, 30);
    grey->setEffect(EffectKind::Greyscale);
    root()->insert(grey);
    auto bright = Image::make(store, "image/halves.png");
    bright->setPosition(40, 60);
    bright->setEffect(EffectKind::Brightness);
    bright->setEffectParam("intensity", 0.5);
    root()->insert(bright);
    auto tinted = Image::make(store, "image/halves.png");
    tinted->setPosition(40, 90);
    tinted->setEffect(EffectKind::Tint); // neutral: unchanged
    root()->insert(tinted);
    auto shaded = rect(100, 30, 10, 10, {1, 0, 0, 1}); // shapes take effects on their colour
    shaded->setEffect(EffectKind::Greyscale);
    rect(100, 90, 30, 20, {1, 1, 1, 1});
    auto black = Image::make(store, "image/halves.png"); // a black fill makes a half-dark silhouette
    black->setPosition(100, 90);
    black->setFillColor(0, 0, 0, 0.5f);
    root()->insert(black);
    draw();

    EXPECT_TRUE(near(at(33, 30), {54, 54, 54, 255}));
    EXPECT_TRUE(near(at(33, 60), {255, 128, 128, 255}));
    EXPECT_TRUE(near(at(47, 90), kBlue));
    EXPECT_TRUE(near(at(100, 30), {54, 54, 54, 255}));
    EXPECT_TRUE(near(at(95, 90), {128, 128, 128, 255}));
    EXPECT_TRUE(near(at(112, 90), {255, 255, 255, 255}));
    int first = renderer->frameStats().textureUploads;
    EXPECT_EQ(first, 4); // plain, greyscale, brightness and neutral tint copies

    draw();
    EXPECT_EQ(renderer->frameStats().textureUploads, 0);
    bright->setEffectParam("intensity", 0.25);
    draw();
    EXPECT_EQ(renderer->frameStats().textureUploads, 1);
    EXPECT_TRUE(near(at(33, 60), {255, 64, 64, 255}));
}

TEST_F(RenderFixture, TextIsRasterisedOnceAndTintedByItsFill)
{
    auto fonts = std::make_shared<FontTable>();
    if (fonts->resolve("sans").empty()) GTEST_SKIP() << "no font on this machine";
    auto t = Text::make(fonts, "HHHH", "sans", 30);
    t->setPosition(100, 75);
    t->setFillColor(1, 0, 0);
    root()->insert(t);
    draw();
    EXPECT_EQ(renderer->frameStats().textRasterisations, 1);
    Bounds b = t->contentBounds();
    int redPixels = 0, other = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            Rgba p = at(x, y);
            if (p.r > 128 && p.g < 60) {
                ++redPixels;
                if (!b.contains(x, y)) ++other;
            }
        }
    EXPECT_GT(redPixels, 50);
    EXPECT_EQ(other, 0);

    for (int i = 0; i < 3; ++i) {
        t->x += 1; // moving does not rasterise again
        draw();
        EXPECT_EQ(renderer->frameStats().textRasterisations, 0);
        EXPECT_EQ(renderer->frameStats().textureUploads, 0);
    }
    t->setText("HH");
    draw();
    EXPECT_EQ(renderer->frameStats().textRasterisations, 1);
}

TEST_F(RenderFixture, TrimmedSpriteFrameSitsAtItsSourceOffset)
{
    res.solid("image/units/s.png", 10, 10, 0xFF00FF00);
    // The 10 x 10 green picture is the trimmed part of a 40 x 40 frame, 30 pixels in.
    auto sheet = ImageSheet::make(store.load("image/units/s.png"), {{0, 0, 10, 10, 30, 30, 40, 40}});
    auto sp = Sprite::make(sheet, {});
    sp->setPosition(100, 75); // box x 80..120: the picture at 110..120
    root()->insert(sp);
    draw();
    EXPECT_TRUE(near(at(115, 90), kGreen));
    EXPECT_TRUE(near(at(100, 75), kBlack));
    sp->xScale = -1; // mirrored about x 100: the picture at 80..90
    draw();
    EXPECT_TRUE(near(at(85, 90), kGreen));
    EXPECT_TRUE(near(at(115, 90), kBlack));
}

TEST_F(RenderFixture, ScreenshotRoundTripsThroughPng)
{
    stage.background = {0, 0, 1, 1};
    rect(10, 10, 10, 10, {1, 1, 0, 1});
    draw();
    auto file = (res.path / "shot.png").string();
    ASSERT_TRUE(renderer->savePNG(file));
    SDL_Surface* back = IMG_Load(file.c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->w, 200);
    EXPECT_TRUE(near(kvtest::pixelAt(back, 10, 10), {255, 255, 0, 255}, 2));
    EXPECT_TRUE(near(kvtest::pixelAt(back, 100, 100), kBlue, 2));
    SDL_FreeSurface(back);
}

TEST(WindowRenderer, DrawsIntoAWindowAndReadsItBack)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("t", 0, 0, 160, 120, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(w) << SDL_GetError();
    {
        auto r = Renderer::forWindow(w, false);
        ASSERT_TRUE(r) << SDL_GetError();
        Stage stage(160, 120);
        auto rc = Rect::make(80, 60, 20, 20);
        rc->setFillColor(0, 1, 0);
        stage.root()->insert(rc);
        r->draw(stage);
        SDL_Surface* s = r->readPixels();
        ASSERT_TRUE(s);
        EXPECT_TRUE(near(kvtest::pixelAt(s, 80, 60), kGreen));
        EXPECT_TRUE(near(kvtest::pixelAt(s, 10, 10), kBlack));
        SDL_FreeSurface(s);
        r->present();
    }
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(DrawList, LeavesOutWhatCannotShowAndNeedsNoRenderer)
{
    Stage stage(100, 100);
    auto add = [&](double x, double y) {
        auto r = Rect::make(x, y, 10, 10);
        stage.root()->insert(r);
        return r;
    };
    add(50, 50);
    add(500, 50);                // off screen
    add(50, 50)->isVisible = false;
    add(50, 50)->alpha = 0;
    auto clipped = Group::makeContainer(10, 10);
    clipped->setPosition(20, 20);
    stage.root()->insert(clipped);
    auto far = Rect::make(40, 0, 10, 10); // outside its group's clip
    clipped->insert(far);
    auto hidden = Group::make();
    hidden->isVisible = false;
    hidden->insert(Rect::make(50, 50, 10, 10));
    stage.root()->insert(hidden);

    DrawList list;
    buildDrawList(stage, list);
    ASSERT_EQ(list.cmds.size(), 1u);    // one geometry step for the one rect that shows
    EXPECT_EQ(list.cmds[0].icount, 6);  // two triangles
    EXPECT_EQ(list.clips.size(), 1u);
}

TEST_F(RenderFixture, AFrameThatWouldLookTheSameIsNotDrawnAgain)
{
    auto fonts = std::make_shared<FontTable>();
    auto r = rect(50, 50, 20, 20, Color{1, 0, 0, 1});
    auto img = Image::make(store.load("image/halves.png"));
    img->setPosition(120, 80);
    root()->insert(img);
    auto t = Text::make(fonts, "Idle", "sans", 20);
    t->setPosition(100, 120);
    root()->insert(t);
    EXPECT_TRUE(renderer->drawIfChanged(stage));
    EXPECT_FALSE(renderer->drawIfChanged(stage)) << "nothing changed";
    EXPECT_EQ(renderer->skippedFrames(), 1u);

    // Every kind of change draws again, once.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a moved shape", [&] { r->x += 1; }},
        {"a new colour", [&] { r->fill = Color{0, 1, 0, 1}; }},
        {"a fading picture", [&] { img->alpha = 0.5; }},
        {"another part of the picture", [&] { img->srcX = 2, img->srcW = 5, img->srcH = 10; }},
        {"a picture redrawn in place", [&] { img->data()->changed(); }},
        {"a new text of the same length", [&] { t->setText("Busy"); }},
        {"a hidden object", [&] { r->isVisible = false; }},
        {"the background", [&] { stage.background = Color{0.2f, 0.2f, 0.2f, 1}; }},
        {"a window expose", [&] { renderer->invalidate(); }},
        {"a plain draw in between", [&] { renderer->draw(stage); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_TRUE(renderer->drawIfChanged(stage)) << what;
        EXPECT_FALSE(renderer->drawIfChanged(stage)) << what << ", twice";
    }
    // What was skipped is what shows.
    shot = renderer->readPixels();
    ASSERT_TRUE(shot);
    EXPECT_EQ(at(10, 10).r, 51);
}

TEST(DrawList, ColoursRoundToTheNearestStepAndOddValuesStayInRange)
{
    struct Case {
        float value;
        double alpha;
        Uint8 channel, alphaOut;
    } cases[] = {
        {0, 1, 0, 255}, {1, 1, 255, 255}, {0.5f, 1, 128, 255}, {0.2f, 0.5, 51, 128},
        {-1, 1, 0, 255}, {2, 1, 255, 255}, {NAN, 1, 0, 255}, {1, 0.001, 255, 0},
    };
    for (const auto& c : cases) {
        Stage stage(100, 100);
        auto r = Rect::make(50, 50, 10, 10);
        r->fill = Color{c.value, c.value, c.value, 1};
        r->alpha = c.alpha;
        stage.root()->insert(r);
        DrawList list;
        buildDrawList(stage, list);
        if (c.alphaOut == 0) {
            EXPECT_TRUE(list.verts.empty()) << c.value << " " << c.alpha;
            continue;
        }
        ASSERT_FALSE(list.verts.empty()) << c.value;
        EXPECT_EQ(list.verts[0].color.r, c.channel) << c.value;
        EXPECT_EQ(list.verts[0].color.a, c.alphaOut) << c.alpha;
    }
}

TEST_F(RenderFixture, StillLayersAreDrawnOnceAndLookAsIfDrawnStraight)
{
    auto bg = Image::make(store.load("image/halves.png"));
    bg->setPosition(100, 75);
    bg->setScale(10, 15);
    auto shade = rect(100, 75, 200, 150, Color{0.2f, 0.2f, 0.2f, 1});
    shade->alpha = 0.8;
    root()->insert(0, bg);
    auto mover = rect(20, 20, 10, 10, Color{0, 1, 0, 1});
    auto straight = [&] {
        // The same scene drawn without the layer, by a renderer of its own.
        auto plain = Renderer::offscreen(200, 150);
        bg->cacheLayer = shade->cacheLayer = false;
        plain->draw(stage);
        bg->cacheLayer = shade->cacheLayer = true;
        return plain->readPixels();
    };
    bg->cacheLayer = shade->cacheLayer = true;
    for (int frame = 0; frame < 4; ++frame) {
        mover->x = 20 + 30 * frame;
        draw();
        EXPECT_EQ(renderer->frameStats().layerRedraws, frame == 0 ? 1 : 0) << frame;
        SDL_Surface* want = straight();
        int worst = 0;
        for (int y = 0; y < 150; y += 3)
            for (int x = 0; x < 200; x += 3) {
                Rgba a = at(x, y), b = kvtest::pixelAt(want, x, y);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        SDL_FreeSurface(want);
        EXPECT_LE(worst, 2) << frame;
    }
    // A change inside the layer draws it afresh, once.
    shade->alpha = 0.5;
    draw();
    EXPECT_EQ(renderer->frameStats().layerRedraws, 1);
    draw();
    EXPECT_EQ(renderer->frameStats().layerRedraws, 0);
    ASSERT_TRUE(renderer->resizeOffscreen(200, 150));
    draw();
    EXPECT_EQ(renderer->frameStats().layerRedraws, 1);
}
