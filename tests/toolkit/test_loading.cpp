// The loading box: fades, the time-out notice and how it is dismissed, and which box a
// time-out belongs to.
#include "platform/display/Text.h"
#include "support/GameFixture.h"
#include "toolkit/ostrelLoading.h"

using namespace kv;

namespace {

class LoadingTest : public kvtest::GameFixture {
protected:
    Game& begin(const std::string& target = "linux")
    {
        return startPlaying(target);
    }
    OstrelLoading& loading() { return *game().ostrelLoading; }
    std::shared_ptr<OstrelLoading::Box> box() { return loading().loading_wnd(); }
    void run(double ms)
    {
        for (double t = 0; t < ms; t += 10) frames(1, 10);
    }
    void key(const std::string& name)
    {
        game().input().push(KeyEvent{KeyPhase::down, name, false});
        frames(1);
    }
    void touch(TouchPhase p, double x, double y)
    {
        game().input().push(TouchEvent{p, x, y, 0});
        frames(1);
    }
};

} // namespace

TEST_F(LoadingTest, BoxFadesInCoversTheScreenAndFadesOutBeforeItsActionRuns)
{
    begin();
    game().show_loading(); // 13 s, fade-in 500 ms
    ASSERT_TRUE(box());
    EXPECT_EQ(game().stage().root()->children().back(), box()->view) << "above mainGroup";
    EXPECT_EQ(box()->dtxt->text(), "Loading");
    run(250);
    EXPECT_GT(box()->view->alpha, 0);
    EXPECT_LT(box()->view->alpha, 0.5) << "quadratic ease-in";
    run(300);
    EXPECT_DOUBLE_EQ(box()->view->alpha, 1);

    int ran = 0;
    game().hide_loading([&] { ++ran; });
    EXPECT_TRUE(box()->closing);
    run(280);
    EXPECT_TRUE(box());
    EXPECT_EQ(ran, 0);
    run(40);
    EXPECT_FALSE(box());
    EXPECT_EQ(ran, 1);

    // Without a box nothing happens and the action does not run.
    game().hide_loading([&] { ++ran; });
    run(400);
    EXPECT_EQ(ran, 1);
}

TEST_F(LoadingTest, TimeOutTurnsTheBoxIntoANoticeThatATapOrAKeyCloses)
{
    struct Case {
        const char* name;
        const char* target;
        const char* hint;
        bool byKey;
    };
    const Case cases[] = {
        {"desktop, tap", "linux", "Tap to close", false},
        {"phone, key", "android", "Tap to close", true},
        {"console, key", "ouya", "Press any key to continue", true},
        {"console, a touch closes too", "ouya", "Press any key to continue", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        begin(c.target);
        game().show_loading(10000);
        run(9800);
        ASSERT_TRUE(box());
        EXPECT_FALSE(box()->notice);
        // Before the notice, keys and taps do nothing to the box.
        key("space");
        touch(TouchPhase::began, 300, 300);
        touch(TouchPhase::ended, 300, 300);
        EXPECT_FALSE(box()->closing);
        EXPECT_FALSE(box()->notice);
        run(200);
        ASSERT_TRUE(box()->notice);
        EXPECT_EQ(box()->dtxt->text(), "Error");
        ASSERT_TRUE(box()->second);
        EXPECT_EQ(box()->second->text(), c.hint);
        if (c.byKey) {
            key("a");
        } else {
            touch(TouchPhase::began, 300, 300);
            touch(TouchPhase::ended, 300, 300);
        }
        EXPECT_TRUE(box()->closing);
        run(320);
        EXPECT_FALSE(box());
    }
}

TEST_F(LoadingTest, ATimeOutBelongsToTheBoxItWasArmedFor)
{
    begin();
    // Hidden before its time-out: the time-out is gone with it.
    game().show_loading(1000);
    run(200);
    game().hide_loading();
    run(320);
    ASSERT_FALSE(box());
    game().show_loading(20000);
    run(2000);
    ASSERT_TRUE(box());
    EXPECT_FALSE(box()->notice) << "an old time-out never reaches a newer box";
    EXPECT_EQ(box()->dtxt->text(), "Loading");
    game().hide_loading();
    run(320);

    // ttl 0 never times out; the hide still fades it in 300 ms.
    game().show_loading(0);
    run(60000);
    ASSERT_TRUE(box());
    EXPECT_FALSE(box()->notice);
    game().hide_loading();
    run(320);
    EXPECT_FALSE(box());
}

TEST_F(LoadingTest, HideStopsAFadeInAndWorksAfterTheTimeOut)
{
    begin();
    game().show_loading(0, 1000);
    run(500);
    const double at = box()->view->alpha;
    ASSERT_GT(at, 0);
    game().hide_loading();
    double last = at;
    for (int i = 0; i < 28; ++i) {
        frames(1, 10);
        ASSERT_TRUE(box());
        EXPECT_LE(box()->view->alpha, last) << "the fade-in no longer pulls it up";
        last = box()->view->alpha;
    }
    run(40);
    EXPECT_FALSE(box());

    // hide_loading after the time-out has fired still closes the box and runs its action.
    int ran = 0;
    game().show_loading(300);
    run(320);
    ASSERT_TRUE(box()->notice);
    game().hide_loading([&] { ++ran; });
    run(320);
    EXPECT_FALSE(box());
    EXPECT_EQ(ran, 1);
}

TEST_F(LoadingTest, ASecondShowIsIgnoredAndTwoHidesRunBothActionsOnce)
{
    begin();
    game().show_loading(0, 0);
    auto first = box();
    game().show_loading(0, 0);
    EXPECT_EQ(box(), first);

    int a = 0, b = 0;
    game().hide_loading([&] { ++a; });
    run(100);
    // While it fades out a new box is not made ...
    game().show_loading(0, 0);
    EXPECT_EQ(box(), first);
    // ... and a second hide joins the same fade.
    game().hide_loading([&] { ++b; });
    run(300);
    EXPECT_FALSE(box());
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // The ignored show left nothing behind: a later hide finds no box.
    game().hide_loading([&] { ++b; });
    run(400);
    EXPECT_EQ(b, 1);

    // The old box is gone before the action runs, so an action that raises a new box gets one.
    game().show_loading(0, 0);
    auto old = box();
    game().hide_loading([&] { game().show_loading(0, 0); });
    run(320);
    ASSERT_TRUE(box());
    EXPECT_NE(box(), old);
    EXPECT_FALSE(box()->closing);
    EXPECT_FALSE(box()->view->isRemoved());
}
