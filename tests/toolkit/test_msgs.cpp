// Toasts: how long they stay, how repeats make way, how the stack closes up, and that they
// stand above everything.
#include "platform/display/Text.h"
#include "support/GameFixture.h"
#include "toolkit/modalBox.h"
#include "toolkit/ostrelMsgs.h"

using namespace kv;

namespace {

class ToastTest : public kvtest::GameFixture {
protected:
    void SetUp() override
    {
        startGame();
        frames(40);
    }
    OstrelMsgs& msgs() { return *game().ostrelMsgs; }
    // Runs 10 ms frames until `ms` have passed since `since` (the moment the toasts were shown).
    void until(double since, double ms)
    {
        while (game().getTimer() - since < ms) frames(1, 10);
    }
    const OstrelMsgs::Toast* find(const std::string& text, int nth = 0)
    {
        for (const auto& t : msgs().toasts())
            if (t.text == text && nth-- == 0) return &t;
        return nullptr;
    }
};

} // namespace

TEST_F(ToastTest, EachToastStaysLongerTheMoreAreListedAndFadesOverOneAndAHalfSeconds)
{
    const double t0 = game().getTimer();
    game().show_msg("first");
    game().show_msg("second");
    game().show_msg("third");
    const char* names[] = {"first", "second", "third"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(names[k]);
        const double life = 7000 + 100 * k;
        until(t0, life - 10);
        ASSERT_TRUE(find(names[k]));
        EXPECT_DOUBLE_EQ(find(names[k])->alpha, 1);
        until(t0, life + 20);
        ASSERT_TRUE(find(names[k]));
        EXPECT_LT(find(names[k])->alpha, 1);
        EXPECT_GT(find(names[k])->alpha, 0.95);
    }
    // Positions close up as the older ones go: the first is gone after 8.5 s.
    until(t0, 8490);
    EXPECT_TRUE(find("first"));
    until(t0, 8510);
    EXPECT_FALSE(find("first"));
    ASSERT_TRUE(find("second"));
    EXPECT_DOUBLE_EQ(find("second")->view->y, 0);
    EXPECT_DOUBLE_EQ(find("third")->view->y, 32);
    until(t0, 8710);
    EXPECT_TRUE(msgs().toasts().empty());
    EXPECT_FALSE(msgs().running()) << "no frame work without toasts";
}

TEST_F(ToastTest, RepeatedTextMakesTheOlderCopyFadeAtOnceTwiceAsFast)
{
    const double t0 = game().getTimer();
    game().show_msg("Not enough diamonds");
    game().show_msg("Not enough diamonds");
    ASSERT_EQ(msgs().toasts().size(), 2u);
    const auto* older = &msgs().toasts()[0];
    EXPECT_EQ(older->speed, 2);
    EXPECT_LT(older->ttl, 0);
    until(t0, 300);
    ASSERT_EQ(msgs().toasts().size(), 2u);
    EXPECT_LT(msgs().toasts()[0].alpha, 0.65);
    // The newer one stands below the fading one ...
    EXPECT_DOUBLE_EQ(msgs().toasts()[1].view->y, 32);
    EXPECT_DOUBLE_EQ(msgs().toasts()[1].alpha, 1);
    until(t0, 740);
    EXPECT_EQ(msgs().toasts().size(), 2u);
    until(t0, 760);
    ASSERT_EQ(msgs().toasts().size(), 1u);
    // ... then moves up, and lives its own 7.1 s.
    EXPECT_DOUBLE_EQ(msgs().toasts()[0].view->y, 0);
    until(t0, 7090);
    EXPECT_DOUBLE_EQ(msgs().toasts()[0].alpha, 1);
    until(t0, 7120);
    EXPECT_LT(msgs().toasts()[0].alpha, 1);

    // Every further repeat doubles the speed of the copies already listed again.
    game().show_msg("Not enough diamonds");
    game().show_msg("Not enough diamonds");
    ASSERT_EQ(msgs().toasts().size(), 3u);
    EXPECT_EQ(msgs().toasts()[0].speed, 4);
    EXPECT_EQ(msgs().toasts()[1].speed, 2);
    EXPECT_EQ(msgs().toasts()[2].speed, 1);
    EXPECT_DOUBLE_EQ(msgs().toasts()[2].ttl, 7000 + 100 * 2);
}

TEST_F(ToastTest, TheStackStandsAboveEverythingJustBelowTheTopEdge)
{
    game().show_loading(0, 0);
    auto box = game().modalBox->showSquareWnd("Title", {"line"});
    game().show_msg("hello");
    const auto& root = game().stage().root();
    EXPECT_EQ(root->children().back(), msgs().view());
    EXPECT_DOUBLE_EQ(msgs().view()->y, 12 * game().layout.scale);
    const auto& t = msgs().toasts().back();
    EXPECT_DOUBLE_EQ(t.view->x, game().layout._W / 2);
    EXPECT_EQ(t.label->text(), "hello");
    EXPECT_DOUBLE_EQ(t.label->size(), 10 * game().ostrel.scaleGraphics);
    // Shown as it is: markup in an outside text stays plain characters.
    game().show_msg("%y%Bob%y%");
    EXPECT_EQ(msgs().toasts().back().label->text(), "%y%Bob%y%");
}
