#include <gtest/gtest.h>

#include "platform/display/Image.h"
#include "platform/time/SpriteAnimator.h"
#include "test_display_support.h"

using namespace kv;

namespace {

// A 4 x 2 grid of 10 x 10 cells, and a sprite on the animator's clock.
struct SpriteFixture : ::testing::Test {
    kvtest::ResDir res;
    ImageStore store{res.files};
    SpriteAnimator anim;
    std::shared_ptr<ImageSheet> sheet;

    void SetUp() override
    {
        res.solid("image/units/grid.png", 40, 20, 0xFF808080);
        sheet = ImageSheet::grid(store.load("image/units/grid.png"), 10, 10, 8);
        ASSERT_TRUE(sheet);
    }
    std::shared_ptr<Sprite> make(std::vector<SpriteSequence> seqs)
    {
        return Sprite::make(sheet, std::move(seqs), anim.clock());
    }
    void at(double ms) { anim.update(ms); }
};

} // namespace

TEST_F(SpriteFixture, GridFramesAreCutRowByRow)
{
    EXPECT_EQ(sheet->numFrames(), 8);
    EXPECT_EQ(sheet->frame(1).x, 0);
    EXPECT_EQ(sheet->frame(4).x, 30);
    EXPECT_EQ(sheet->frame(5).x, 0);
    EXPECT_EQ(sheet->frame(5).y, 10);
}

TEST_F(SpriteFixture, FramesFollowTheClockAndLoopCountEndsTheRun)
{
    // Frames 3..6, 400 ms a pass (100 ms a frame), played twice.
    auto s = make({{"walk", 3, 4, {}, 400, 2}});
    at(1000);
    s->play();
    struct Step { double t; int frame; bool playing; } steps[] = {
        {1000, 1, true}, {1099, 1, true}, {1100, 2, true}, {1350, 4, true},
        {1400, 1, true}, {1799, 4, true}, {1800, 4, false}, {5000, 4, false},
    };
    for (auto& st : steps) {
        at(st.t);
        EXPECT_EQ(s->frame(), st.frame) << "at " << st.t;
        EXPECT_EQ(s->isPlaying(), st.playing) << "at " << st.t;
    }
    EXPECT_EQ(s->sheetFrame(), 6);
    // Playing a finished run starts it from its first frame.
    s->play();
    EXPECT_EQ(s->frame(), 1);
    at(5100);
    EXPECT_EQ(s->frame(), 2);
}

TEST_F(SpriteFixture, NamedSequencesExplicitFramesPauseAndForever)
{
    auto s = make({{"idle", 1, 2, {}, 200, 0}, {"hit", 1, 1, {8, 2, 5}, 300, 1}});
    EXPECT_EQ(s->sequence(), "idle"); // the first one to begin with
    EXPECT_FALSE(s->isPlaying());
    at(0);
    s->play();
    at(10000); // forever: still going after many passes
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->frame(), 1);

    EXPECT_FALSE(s->setSequence("nothing"));
    EXPECT_EQ(s->sequence(), "idle");
    ASSERT_TRUE(s->setSequence("hit"));
    EXPECT_EQ(s->numFrames(), 3);
    EXPECT_EQ(s->sheetFrame(), 8);
    s->play();
    at(10150);
    EXPECT_EQ(s->sheetFrame(), 2);
    s->pause();
    at(10900);
    EXPECT_EQ(s->sheetFrame(), 2); // paused: no change
    s->play();
    at(11000);
    EXPECT_EQ(s->sheetFrame(), 5);
    at(11100);
    EXPECT_FALSE(s->isPlaying());

    // Removed sprites are no longer advanced or kept.
    size_t before = anim.size();
    s->removeSelf();
    at(12000);
    EXPECT_EQ(anim.size(), before - 1);
}

TEST_F(SpriteFixture, TrimmedFramesKeepTheirSourceBoxAndMirror)
{
    res.solid("image/units/trim.png", 64, 64, 0xFFFFFFFF);
    std::vector<SheetFrame> frames = {{0, 0, 20, 30, 6, 4, 40, 50}, {20, 0, 10, 10}};
    auto ts = ImageSheet::make(store.load("image/units/trim.png"), frames);
    auto s = Sprite::make(ts, {{"a", 1, 2, {}, 200, 0}});
    EXPECT_DOUBLE_EQ(s->width(), 40); // the untrimmed size
    EXPECT_DOUBLE_EQ(s->height(), 50);
    s->setPosition(100, 100);
    Bounds b = s->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 80);
    EXPECT_DOUBLE_EQ(b.yMax, 125);
    s->xScale = -1;
    EXPECT_TRUE(s->hitTest(85, 100));
    s->setFrame(2);
    EXPECT_DOUBLE_EQ(s->width(), 10);

    // Without a clock the sprite moves only when told.
    s->setFrame(1);
    s->play();
    s->advance(500);
    s->advance(650);
    EXPECT_EQ(s->frame(), 2);
}
