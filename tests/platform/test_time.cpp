/*
 * Drives kv::Runtime with a hand-moved clock and checks what timers, transitions, frame listeners
 * and sprites have done after each frame. Time stands still until step moves it, so the expected
 * values follow exactly from the milliseconds stepped. Callbacks run inside runFrame and write to
 * local logs and counters, which the tests then compare. Those locals are captured by reference,
 * so they must outlive the frames that run the callbacks.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/Runtime.h"
#include "platform/display/Shapes.h"

using namespace kv;

namespace {

struct TimeFixture : ::testing::Test {
    ManualClock clock;
    Runtime rt{clock};
    // Moves the clock and runs one frame.
    void step(double ms)
    {
        // The clock moves first so that the frame sees the new time; a large step is still a
        // single frame.
        clock.advance(ms);
        rt.runFrame();
    }
};

} // namespace

TEST_F(TimeFixture, TimersFireOnTimeRepeatAndCancel)
{
    int once = 0, rep = 0, three = 0;
    rt.timers.after(100, [&] { ++once; });
    TimerId r = rt.timers.every(50, [&] { ++rep; });
    rt.timers.every(30, [&] { ++three; }, 3);
    // The frame at 99 runs the repeat that was due at 50. The next stays due at 100 and is not
    // pushed back to 149, so one more millisecond brings rep to 2.
    step(99);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(rep, 1);
    step(1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(rep, 2);
    for (int i = 0; i < 10; ++i) step(30);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(three, 3);
    EXPECT_TRUE(rt.timers.cancel(r));
    EXPECT_FALSE(rt.timers.cancel(r));
    int before = rep;
    step(500);
    EXPECT_EQ(rep, before);
    // The single timer has fired, the limited one has used its 3 runs and r is cancelled, so none
    // is left.
    EXPECT_EQ(rt.timers.size(), 0u);
}

TEST_F(TimeFixture, TimerCallbacksMayCancelAndAddTimers)
{
    std::string log;
    // Captured by reference, because the ids are known only after the callbacks have been created.
    TimerId second = 0, self = 0;
    rt.timers.after(10, [&] {
        log += "a";
        rt.timers.cancel(second);                               // cancels one due in this same update
        rt.timers.after(0, [&] { log += "n"; });                // runs in a later update, not now
    });
    second = rt.timers.after(10, [&] { log += "b"; });
    self = rt.timers.every(10, [&] {
        log += "s";
        rt.timers.cancel(self);
    });
    step(10);
    EXPECT_EQ(log, "as");
    step(1);
    EXPECT_EQ(log, "asn");
    step(100);
    EXPECT_EQ(log, "asn");
}

TEST_F(TimeFixture, EasingsAtTheirKnownPoints)
{
    // Worked by hand, outQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and inOutQuad at 0.25 is 2 * 0.25 *
    // 0.25 = 0.125.
    struct Case { Easing e; double t, want; } cases[] = {
        {easing::linear, 0.25, 0.25},  {easing::inQuad, 0.5, 0.25},     {easing::outQuad, 0.5, 0.75},
        {easing::inOutQuad, 0.25, 0.125}, {easing::inOutQuad, 0.75, 0.875}, {easing::outCubic, 0.5, 0.875},
        {easing::inOutQuad, 1, 1},     {easing::outBack, 0, 0},         {easing::inOutSine, 0.5, 0.5},
    };
    for (auto& c : cases) EXPECT_NEAR(c.e(c.t), c.want, 1e-9) << c.t;
    EXPECT_EQ(easing::byName("outQuad"), easing::outQuad);
    EXPECT_EQ(easing::byName("nope"), easing::linear);
}

TEST_F(TimeFixture, TransitionsToFromDelayDeltaAndComplete)
{
    auto r = Rect::make(10, 10);
    int done = 0;
    rt.transitions.to(r, {{"x", 100}, {"alpha", 0}}, {.time = 200, .easing = easing::outQuad, .onComplete = [&] { ++done; }});
    step(100);
    // At half the time outQuad is 0.75 of the way: x has gone from 0 to 75 and alpha from 1 down
    // to 0.25.
    EXPECT_NEAR(r->x, 75, 1e-9);
    EXPECT_NEAR(r->alpha, 0.25, 1e-9);
    step(100);
    EXPECT_DOUBLE_EQ(r->x, 100);
    EXPECT_EQ(done, 1);
    step(100);
    EXPECT_EQ(done, 1);

    // Delay: nothing moves, and the start value is read when it begins (after x changed).
    rt.transitions.to(r, {{"y", 50}}, {.time = 100, .delay = 100, .delta = true});
    step(50);
    EXPECT_DOUBLE_EQ(r->y, 0);
    // Changed during the delay, so the transition starts from 10. With delta, 50 is a distance:
    // the end is 60 and halfway is 10 + 25 = 35.
    r->y = 10;
    step(50);
    step(50);
    EXPECT_DOUBLE_EQ(r->y, 35);
    step(50);
    EXPECT_DOUBLE_EQ(r->y, 60);

    // from: jumps to the given values and comes back.
    r->rotation = 90;
    rt.transitions.from(r, {{"rotation", 0}}, {.time = 100});
    // No frame has run since the call: from sets the start value at once and keeps the old 90 as
    // the end.
    EXPECT_DOUBLE_EQ(r->rotation, 0);
    step(50);
    EXPECT_DOUBLE_EQ(r->rotation, 45);
    step(50);
    EXPECT_DOUBLE_EQ(r->rotation, 90);
}

TEST_F(TimeFixture, CancelOneOrAllOfAnObject)
{
    auto a = Rect::make(1, 1), b = Rect::make(1, 1);
    bool completed = false;
    TransitionId ax = rt.transitions.to(a, {{"x", 100}}, {.time = 100, .onComplete = [&] { completed = true; }});
    rt.transitions.to(a, {{"y", 100}}, {.time = 100});
    rt.transitions.to(b, {{"x", 100}}, {.time = 100});
    step(50);
    // Stops x at 50 without running onComplete. The y transition goes on, so cancelAll below finds
    // one left to count.
    EXPECT_TRUE(rt.transitions.cancel(ax));
    EXPECT_FALSE(rt.transitions.cancel(ax));
    step(10);
    EXPECT_DOUBLE_EQ(a->x, 50);
    EXPECT_EQ(rt.transitions.cancelAll(a.get()), 1);
    step(100);
    EXPECT_DOUBLE_EQ(a->y, 60); // where the cancel left it
    EXPECT_DOUBLE_EQ(b->x, 100);
    EXPECT_FALSE(completed);
}

TEST_F(TimeFixture, RemovedOrDroppedTargetsEndQuietly)
{
    auto g = Group::make();
    auto r = Rect::make(1, 1);
    g->insert(r);
    bool completed = false;
    rt.transitions.to(r, {{"x", 100}}, {.time = 100, .onComplete = [&] { completed = true; }});
    std::weak_ptr<Rect> gone;
    {
        auto tmp = Rect::make(1, 1);
        gone = tmp;
        rt.transitions.to(tmp, {{"x", 100}}, {.time = 100, .onComplete = [&] { completed = true; }});
    }
    EXPECT_TRUE(gone.expired()); // held weakly
    step(50);
    // The test still holds r, so its transition ends because of the removal and not because the
    // object died; x stays at the halfway 50.
    g->removeSelf(); // removes r with its group
    step(100);
    EXPECT_FALSE(completed);
    EXPECT_DOUBLE_EQ(r->x, 50);
    EXPECT_EQ(rt.transitions.size(), 0u);
}

TEST_F(TimeFixture, EffectParametersAnimateAndChainsRestartFromOnComplete)
{
    auto img = Rect::make(1, 1);
    img->setEffect(EffectKind::Tint);
    rt.transitions.to(img, {{"fill.effect.hue.angle", 40}, {"fill.effect.saturate", 0}}, {.time = 100});
    step(50);
    // Halfway from 0 to 40 is 20, and halfway from 1 to 0 is 0.5.
    EXPECT_DOUBLE_EQ(*img->effectParam("hue.angle"), 20);
    EXPECT_DOUBLE_EQ(*img->effectParam("saturate"), 0.5);

    // An endless turn made of transitions that start the next one when they complete.
    std::weak_ptr<Rect> weak = img;
    int laps = 0;
    std::function<void()> spin = [&] {
        auto o = weak.lock();
        if (!o) return;
        rt.transitions.to(o, {{"rotation", 90}}, {.time = 100, .delta = true, .onComplete = [&] { ++laps; spin(); }});
    };
    spin();
    // Ten steps of 50 ms make five laps of 100 ms, and 5 * 90 = 450. A sixth lap has begun by
    // then; removeSelf has to end it, or laps would go on counting.
    for (int i = 0; i < 10; ++i) step(50);
    EXPECT_EQ(laps, 5);
    EXPECT_DOUBLE_EQ(img->rotation, 450);
    img->removeSelf();
    step(500);
    EXPECT_EQ(laps, 5);
}

TEST_F(TimeFixture, FrameListenersAddedOrRemovedWhileDispatched)
{
    std::string log;
    ListenerId b = 0, c = 0;
    rt.frameListeners.add([&](double) {
        log += "a";
        rt.frameListeners.remove(c); // not yet called this frame: skipped now
        // log holds one letter only in the first frame, so this listener is added once. It is
        // first called in the next frame, which gives ab and then aban.
        if (log.size() == 1) rt.frameListeners.add([&](double) { log += "n"; });
    });
    b = rt.frameListeners.add([&](double) {
        log += "b";
        rt.frameListeners.remove(b); // itself
    });
    c = rt.frameListeners.add([&](double) { log += "c"; });
    step(16);
    EXPECT_EQ(log, "ab");
    step(16);
    EXPECT_EQ(log, "aban");
    EXPECT_EQ(rt.frameListeners.size(), 2u);
}

TEST_F(TimeFixture, OneFrameRunsInTheFixedOrder)
{
    std::string log;
    rt.pollInput = [&] { log += "input "; };
    rt.pollNetwork = [&] { log += "network "; };
    rt.draw = [&] { log += "draw"; };
    // With no delay here and no duration below, both callbacks fall in the same frame and the log
    // shows the order of the stages.
    rt.timers.after(0, [&] { log += "timer "; });
    auto r = Rect::make(1, 1);
    rt.transitions.to(r, {{"x", 1}}, {.time = 0, .onComplete = [&] { log += "transition "; }});
    rt.frameListeners.add([&](double now) { log += "tick "; EXPECT_DOUBLE_EQ(now, 16); });
    step(16);
    EXPECT_EQ(log, "input network timer transition tick draw");
    EXPECT_EQ(rt.frameCount(), 1u);
}

TEST_F(TimeFixture, SpritesStartedInAFrameCountFromThatFrame)
{
    // A sprite needs a sheet; a one-pixel generated image is enough.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    auto sheet = ImageSheet::grid(ImageData::fromSurface(s, "strip"), 1, 1, 4);
    // Four frames over 400 ms, so each lasts 100 ms.
    auto sp = Sprite::make(sheet, {{"run", 1, 4, {}, 400, 0}}, rt.sprites.clock());
    step(1000);
    rt.frameListeners.add([&](double) {
        if (!sp->isPlaying()) sp->play();
    });
    step(16); // started in the tick of the frame at 1016
    step(100);
    // Counted from 1016, 100 ms is the start of frame 2, and 350 ms falls in frame 4. The 1000 ms
    // before play do not count.
    EXPECT_EQ(sp->frame(), 2);
    step(250);
    EXPECT_EQ(sp->frame(), 4);
}
