// The altar as a player meets it: the executioner's cycle on the wall clock, the strike and the
// collection, the badge on the bottom menu, and the daily quiz row.
#include "battles/objUnit.h"
#include "battles/quendalArt.h"
#include "core/mainFace.h"
#include "platform/display/Text.h"
#include "platform/render/Renderer.h"
#include "support/GameFixture.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/scrAltar.h"

#include <SDL.h>

using namespace kv;

namespace {

// Plays the altar through its window: frames of half a second carry the cycle through its long
// waits, while taps and short frames test the strike. State 1 is the wait for the executioner, 2
// his wait for the tap, and 3 the time after it.
class Altar : public kvtest::GameFixture {
protected:
    ScrAltar& altar() { return *game().scrAltar; }
    int state() { return altar().cycle().state(); }
    // The save comes before the start, which reads it, and the window is opened last, once nothing
    // else should claim the taps.
    void open()
    {
        // The altar's building has its bottom-menu button.
        writeSave(kvtest::finishedOpening({{"version", "0.895"}, {"cnfg_bot_altar", true}}));
        startPlaying();
        tutorialOff();
        achievementsEarned();
        game().altarmc->on();
        frames(2);
    }
    // Seconds of play in steps of half a second.
    void play(double seconds) { frames(int(seconds * 2), 500); }
    void tapObj(const std::shared_ptr<DisplayObject>& obj)
    {
        ASSERT_TRUE(obj);
        // The tap goes to the object's own origin, not to the middle of its bounds.
        Point p = obj->localToContent(0, 0);
        tapAt(p.x, p.y);
    }
    // Plays on to the first frame of state 2.
    void untilWaiting()
    {
        // At most 400 steps make 200 s, well over the 120 s of state 1, so a cycle that stands
        // still fails the assert instead of looping for ever.
        for (int i = 0; i < 400 && state() != 2; ++i) frames(1, 500);
        ASSERT_EQ(state(), 2);
    }
};

} // namespace

TEST_F(Altar, TheCycleRunsOnItsTimesAndPaysNothingWithoutTaps)
{
    open();
    Game& g = game();
    EXPECT_EQ(state(), 1);
    const double left = std::stod(altar().secondsText()->text());
    // The frames run while opening may already have taken a second off the 120.
    EXPECT_TRUE(left == 119 || left == 120) << left;
    EXPECT_EQ(altar().stateText()->text(), g.get_txt("altar_state1"));
    EXPECT_FALSE(altar().executioner()->isVisible);
    // About 21 s are left after this, just above the limit, and the 2 s that follow bring it just
    // below.
    play(99);
    EXPECT_FALSE(altar().executioner()->isVisible) << "hidden while more than 20 s are left";
    play(2);
    EXPECT_TRUE(altar().executioner()->isVisible) << "walks in with 20 s left";
    const double x0 = altar().executioner()->x;
    play(5);
    EXPECT_LT(altar().executioner()->x, x0) << "coming closer";
    const double diamonds = g.getMat("diamonds");
    untilWaiting();
    EXPECT_TRUE(altar().badgeShown());
    EXPECT_EQ(altar().secondsText()->text(), "60");
    // One second more than the wait, so the state must have changed by itself.
    play(61);
    EXPECT_EQ(state(), 3) << "the executioner waits 60 s at most";
    EXPECT_FALSE(altar().badgeShown());
    // The fallback of -1 tells a missing count from a real 0.
    EXPECT_EQ(js::num(g.login, "sacrifices", -1), 0);
    EXPECT_EQ(g.getMat("diamonds"), diamonds);
    play(121);
    EXPECT_EQ(state(), 1);
    EXPECT_TRUE(altar().animal()->isVisible);
}

TEST_F(Altar, AStruckAnimalCountsAndOnlyTheAltarTapPays)
{
    open();
    Game& g = game();
    const double diamonds = g.getMat("diamonds");
    untilWaiting();
    // The altar does nothing before the strike.
    tapObj(altar().altarStone());
    EXPECT_EQ(state(), 2);
    tapObj(altar().animal());
    // The count rises when the attack has played out, not at the tap, so the frames give it time
    // to finish.
    frames(80);
    EXPECT_EQ(js::num(g.login, "sacrifices"), 1) << "counted when struck";
    // The animal is dead by now, so a second tap must not count again.
    tapObj(altar().animal());
    frames(80);
    EXPECT_EQ(js::num(g.login, "sacrifices"), 1) << "once";
    tapObj(altar().altarStone());
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(g.getMat("diamonds"), diamonds + 3);
    // The save on disk holds the reward as well, so quitting right after the tap does not lose it.
    EXPECT_EQ(readSave()["diamonds"], diamonds + 3);

    // Next round: struck but not collected before the time runs out pays nothing.
    play(122);
    ASSERT_EQ(state(), 1);
    untilWaiting();
    tapObj(altar().animal());
    frames(80);
    EXPECT_EQ(js::num(g.login, "sacrifices"), 2);
    // The wait runs out with the animal struck: the sacrifice stays counted, but the late tap on
    // the stone earns nothing.
    play(61);
    EXPECT_EQ(state(), 3);
    tapObj(altar().altarStone());
    EXPECT_EQ(g.getMat("diamonds"), diamonds + 3);
}

TEST_F(Altar, TheActorsAnimationEndsDriveTheStrike)
{
    open();
    Game& g = game();
    using Who = AltarScene::Who;
    objUnit& ex = altar().unit(Who::executioner);
    objUnit& animal = altar().unit(Who::animal);
    EXPECT_EQ(ex._type, "nasus");
    EXPECT_EQ(animal._type, "sheep");
    EXPECT_EQ(ex._gid, 2);
    EXPECT_EQ(animal._gid, 2);
    ASSERT_TRUE(ex._sprite_mc && animal._sprite_mc);
    untilWaiting();
    frames(2);
    EXPECT_EQ(ex._act, "idle");
    tapObj(altar().animal());
    EXPECT_EQ(ex._act, "attack");
    // The strike lands when the executioner's attack has played out, not before.
    int n = 0;
    for (; n < 200 && ex._act == "attack"; ++n) {
        EXPECT_EQ(js::num(g.login, "sacrifices"), 0) << "frame " << n;
        frames(1, 16);
    }
    EXPECT_EQ(js::num(g.login, "sacrifices"), 1);
    EXPECT_EQ(animal._act, "death");
    // Frames of 16 ms should add up to the attack's length: one of 800 ms takes 50 frames. The
    // slack of 40 ms is two and a half frames.
    EXPECT_NEAR(n * 16, g.game_art->descriptors().sequenceLength("nasus", "attack"), 40);
    // The altar pays only once the animal's death has played.
    n = 0;
    for (; n < 200 && animal.spritePlaying(); ++n) {
        EXPECT_FALSE(altar().cycle().altarTappable());
        frames(1, 16);
    }
    // More than three frames show that the death was really played and not skipped.
    EXPECT_GT(n, 3);
    // The cycle gets one more frame to notice that the animation has ended.
    frames(1);
    EXPECT_TRUE(altar().cycle().altarTappable());

    // Another animal id re-skins the actor; one the catalogue lacks shows the sheep.
    const auto sheep = animal._sprite_mc->sheet()->image();
    g.login["scrf_id"] = "fox";
    // The window is open, so this rebuilds it and reads the animal's id again.
    g.altarmc->ifRefresh();
    EXPECT_EQ(animal._sprite_mc->sheet()->image(), g.images().load("image/units/fox.png"));
    EXPECT_NE(animal._sprite_mc->sheet()->image(), sheep);
    EXPECT_TRUE(animal.spritePlaying());
    g.login["scrf_id"] = "no_such_animal";
    g.altarmc->ifRefresh();
    EXPECT_EQ(animal._sprite_mc->sheet()->image(), sheep);
}

TEST_F(Altar, EveryStartBeginsWaitingWhateverTheSaveHeld)
{
    // The save claims a running wait with a length of 5 s, begun 500 s ago. The start must put all
    // of it back to state 1 with a full 120 s.
    writeSave({{"version", "0.895"}, {"altarstate", 2}, {"altar", startWall - 500}, {"altarmax", 5}});
    startGame();
    EXPECT_EQ(game().login["altarstate"], 1);
    EXPECT_EQ(game().login["altarmax"], 120);
    EXPECT_EQ(game().login["sacrifices"], 0);
    EXPECT_NEAR(altar().cycle().secondsLeft(game().getSeconds()), 120, 1);
}

TEST_F(Altar, TheQuizPaysByItsNumberInTheDayAndKeepsItsQuestion)
{
    open();
    Game& g = game();
    ASSERT_TRUE(altar().questionText());
    EXPECT_NE(g.login["ordinalDate"], nullptr) << "the local calendar day without a web server";
    // A copy, so later changes to the login cannot change what it is compared with.
    const json question = g.login["quiz"]["question"];
    // Closing and reopening, and a restart once saved, keep the open question.
    g.altarmc->off();
    g.altarmc->on();
    EXPECT_EQ(g.login["quiz"]["question"], question);
    g.saveGame();
    frames(1);
    restart(30);
    frames(40); // past the start cover
    tutorialOff();
    // The variable g was taken before the restart, so from here on the game is asked for afresh.
    game().altarmc->on();
    frames(2);
    EXPECT_EQ(game().login["quiz"]["question"], question);

    const double d0 = game().getMat("diamonds");
    // The right answer's button is named answer1; asking for a wrong one takes the first button
    // with another name. It returns right after the tap, because the tap may change the buttons
    // being looped over.
    auto tapAnswer = [&](bool right) {
        for (auto& b : altar().answerButtons())
            if ((b->name == "answer1") == right) return tapObj(b);
    };
    tapAnswer(false);
    // A wrong answer pays nothing but still uses up the day's first question, so the next right
    // one pays 2 and the third 3, which makes 5 in all.
    EXPECT_EQ(game().getMat("diamonds"), d0);
    EXPECT_NE(altar().questionText()->text().find(js::numberText(js::num(question, "r1"))), std::string::npos)
        << "the right answer is shown";
    for (auto& b : altar().answerButtons()) {
        auto btn = findBtn(game(), b.get());
        EXPECT_TRUE(btn && btn->disabled(0, 0)) << "answered buttons are inert";
    }
    // A tap on the row moves on from an answered question to the next.
    tapObj(altar().quizRow());
    tapAnswer(true);
    EXPECT_EQ(game().getMat("diamonds"), d0 + 2);
    tapObj(altar().quizRow());
    tapAnswer(true);
    EXPECT_EQ(game().getMat("diamonds"), d0 + 5);
    tapObj(altar().quizRow());
    EXPECT_TRUE(altar().answerButtons().empty()) << "three a day";
    EXPECT_EQ(game().login["quiz"]["count"], 3);
    // A new day brings new questions.
    game().login["ordinalDate"] = "1999-1";
    // Any date other than the stored one counts as a new day, and the refresh is what notices it.
    game().altarmc->ifRefresh();
    EXPECT_EQ(altar().answerButtons().size(), 3u);
}

TEST_F(Altar, Screenshot)
{
    // The last argument of 0 keeps a video driver that is already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    open();
    untilWaiting();
    frames(2);
    auto r = Renderer::offscreen(1280, 720);
    ASSERT_TRUE(r);
    r->draw(game().stage());
    kvtest::TempDir tmp;
    auto dir = kvtest::shotDir(tmp);
    ASSERT_TRUE(r->savePNG((dir / "altar.png").string()));
    EXPECT_EQ(kvtest::pngSize(dir / "altar.png"), std::make_pair(1280, 720));
}
