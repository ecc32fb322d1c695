// The tutorial queue as a player meets it: the opening's speech boxes, the highlight over the
// control to tap (a dimmed screen with a hole over oblong rows, two turning glows over square
// buttons), steps completed by their targets, the rules other windows ask for, the switch, and
// the help sequences that windows start.
#include "core/mainFace.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "support/GameFixture.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/ostrelMsgs.h"
#include "toolkit/scrTutorial.h"
#include "toolkit/scrWnd.h"
#include "platform/render/Renderer.h"

#include <SDL.h>

using namespace kv;

namespace {

class Tutorial : public kvtest::GameFixture {
protected:
    ScrTutorial& tut() { return dynamic_cast<ScrTutorial&>(*game().tutorials); }
    std::string currentStep()
    {
        const TutorialStep* s = tut().current();
        return s ? s->step : std::string();
    }
    std::string boxText(const std::string& name)
    {
        auto box = tut().box();
        if (!box) return {};
        for (const auto& c : box->children()) {
            if (auto t = std::dynamic_pointer_cast<Text>(c); t && t->name == name) return t->text();
            if (auto g = std::dynamic_pointer_cast<Group>(c))
                for (const auto& cc : g->children())
                    if (auto t = std::dynamic_pointer_cast<Text>(cc); t && name == "title" && t->text().size())
                        return t->text();
        }
        return {};
    }
    void tapObj(const std::shared_ptr<DisplayObject>& obj, const std::string& what)
    {
        ASSERT_TRUE(obj) << what;
        ASSERT_TRUE(obj->visibleInTree()) << what;
        Point p = obj->localToContent(0, 0);
        tapAt(p.x, p.y);
    }
    void tapLink(const std::string& name)
    {
        auto it = game().links.find(name);
        ASSERT_NE(it, game().links.end()) << name;
        tapObj(it->second.lock(), name);
    }
    // A control another window would register: an oblong row (w != h) or a square button in the
    // window, with its name in `links`.
    std::shared_ptr<Group> control(Wnd* wnd, const std::string& name, double w, double h, double y,
                                   int* taps = nullptr)
    {
        auto g = Group::make();
        auto r = Rect::make(w, h);
        r->setFillColor(0.3f, 0.3f, 0.4f);
        g->insert(r);
        g->y = y;
        wnd->group()->insert(g);
        auto b = iniBtn(game(), g, w, h);
        b->act = [taps] {
            if (taps) ++*taps;
        };
        game().links[name] = g;
        return g;
    }
    bool highlightShown() { return tut().highlight() && tut().highlight()->isVisible; }
    Point highlightAt() { return tut().highlight()->localToContent(0, 0); }
};

} // namespace

TEST_F(Tutorial, TheOpeningWalkThroughTheHeroesSteps)
{
    startPlaying();
    Game& g = game();
    // Twelve records, named by runs of their titles.
    std::vector<std::string> names;
    for (const auto& r : tut().queue().records()) names.push_back(r.s.step);
    EXPECT_EQ(names, (std::vector<std::string>{"welcome_1", "heroes_1", "heroes_2", "heroes_3", "quests_1",
                                               "quests_2", "quests_3", "crafting_1", "crafting_2", "crafting_3",
                                               "crafting_4", "inventory_1"}));
    ASSERT_TRUE(tut().online());
    EXPECT_EQ(currentStep(), "welcome_1");
    EXPECT_EQ(boxText("sentence"), g.get_txt("tutorial_vensik_welcome_1"));
    EXPECT_NE(boxText("sentence"), "tutorial_vensik_welcome_1") << "the sentence has an English text";
    // The square barrack button is ringed by two turning glows that sit on it.
    ASSERT_TRUE(highlightShown());
    EXPECT_EQ(tut().shapeKind(), "glows");
    auto bar = g.links["bot_barrack"].lock();
    Point b = bar->localToContent(0, 0), h = highlightAt();
    EXPECT_NEAR(h.x, b.x, 0.5);
    EXPECT_NEAR(h.y, b.y, 0.5);
    double r0 = tut().highlight()->child(0)->rotation;
    frames(30);
    EXPECT_NE(tut().highlight()->child(0)->rotation, r0) << "the glows turn";
    EXPECT_EQ(tut().highlight()->numChildren(), 2u) << "built once, not every frame";

    tapLink("bot_barrack");
    EXPECT_TRUE(g.roosmc->isVisible()) << "the button's own action runs first";
    EXPECT_EQ(currentStep(), "heroes_1");
    EXPECT_TRUE(js::truthy(g.login["unlocks"], "tutorial_welcome_1"));
    frames(2);
    // The oblong hire row stands in a clear hole of a dimmed screen.
    EXPECT_EQ(tut().shapeKind(), "hole");
    ASSERT_TRUE(highlightShown());
    Point row = g.links["barrak_hire"].lock()->localToContent(0, 0);
    EXPECT_NEAR(highlightAt().y, row.y, 0.5);
    // The dimming blocks no tap: other buttons work and the step stays.
    tapLink("bot_options");
    EXPECT_TRUE(g.custommc->isVisible());
    EXPECT_EQ(currentStep(), "heroes_1");
    tapLink("bot_options");
    tapLink("barrak_hire");
    EXPECT_TRUE(g.mercsmc->isVisible()) << "the hire row opens the tavern";
    EXPECT_EQ(currentStep(), "heroes_2");
    EXPECT_EQ(g.tutorials->getTutRule(), "skip_hire_confirmation");
    frames(2);
    ASSERT_TRUE(highlightShown());
    auto offer = g.links["hire_first_hero"].lock();
    ASSERT_TRUE(offer);
    EXPECT_NEAR(highlightAt().y, offer->localToContent(0, 0).y, 0.5) << "the watcher finds the offer by its name";
    tapLink("hire_first_hero");
    EXPECT_EQ(currentStep(), "heroes_3");
    EXPECT_EQ(g.login["rooster"].size(), 1u) << "hired at once, without the confirmation window";
    EXPECT_FALSE(g.confirmationmc->isVisible());
    tapLink("bot_quests");
    // The quests step waits at the first quest row until that row exists.
    EXPECT_EQ(currentStep(), "quests_1");
    EXPECT_EQ(g.tutorials->getTutRule(), "");
    frames(2);
    EXPECT_TRUE(tut().online());
    EXPECT_EQ(tut().queue().size(), 8u);
    // Done flags reach the file with the next save, not before.
    g.saveGame();
    frames(1);
    json unlocks = readSave()["unlocks"];
    for (const char* s : {"welcome_1", "heroes_1", "heroes_2", "heroes_3"})
        EXPECT_EQ(unlocks[std::string("tutorial_") + s], 1) << s;
}

TEST_F(Tutorial, TheBoxHidesOnATapWhileTheArmedTargetStillCompletesAndAResizeShowsItAgain)
{
    startPlaying();
    Game& g = game();
    ASSERT_EQ(currentStep(), "welcome_1");
    auto box = tut().box();
    tapObj(box, "box");
    EXPECT_FALSE(box->isVisible) << "a step with a target only hides";
    EXPECT_FALSE(tut().highlight());
    EXPECT_EQ(currentStep(), "welcome_1");
    g.stage().setContentSize(1024, 768);
    g.resizeHandler();
    ASSERT_TRUE(tut().box());
    EXPECT_TRUE(tut().box()->isVisible);
    EXPECT_EQ(currentStep(), "welcome_1");
    g.tutorials->hide();
    tapLink("bot_barrack");
    EXPECT_EQ(currentStep(), "heroes_1") << "the target stayed armed";
}

TEST_F(Tutorial, ALastStepWithoutTargetIsCompletedByTheBoxAndEmptiesTheQueue)
{
    json save = kvtest::finishedOpening({{"version", "0.895"}});
    save["unlocks"].erase("tutorial_inventory_1");
    writeSave(save);
    startPlaying();
    ASSERT_EQ(currentStep(), "inventory_1");
    EXPECT_FALSE(tut().highlight());
    tapObj(tut().box(), "box");
    EXPECT_TRUE(tut().empty());
    EXPECT_FALSE(tut().online());
    // Now a window's help plays at once, and a finished title plays again.
    TutorialStep a;
    a.title = "arena";
    EXPECT_TRUE(game().tutorials->startHelp({"arena"}, {a, a}));
    EXPECT_EQ(currentStep(), "arena_1");
}

TEST_F(Tutorial, APlayerResumesAtTheFirstStepNotDone)
{
    json save = kvtest::finishedOpening({{"version", "0.895"}});
    for (const char* s : {"crafting_2", "crafting_3", "crafting_4", "inventory_1"})
        save["unlocks"].erase(std::string("tutorial_") + s);
    writeSave(save);
    startPlaying();
    EXPECT_EQ(currentStep(), "crafting_2");
    EXPECT_FALSE(game().questsmc->isVisible()) << "the quests window does not greet under a speech box";
}

TEST_F(Tutorial, SwitchedOffNothingShowsAndNoRuleApplies)
{
    writeSave({{"version", "0.895"}, {"tutorial_bol", false}});
    startPlaying();
    Game& g = game();
    EXPECT_FALSE(tut().online());
    EXPECT_EQ(tut().queue().size(), 12u) << "nothing is dropped while off";
    g.resizeHandler();
    EXPECT_FALSE(tut().online());
    // The first record's rule would allow hires without confirmation; off, it does not.
    g.login["unlocks"]["tutorial_welcome_1"] = 1;
    g.login["unlocks"]["tutorial_heroes_1"] = 1;
    EXPECT_EQ(g.tutorials->getTutRule(), "");
    g.tutorials->step();
    EXPECT_EQ(tut().queue().size(), 12u);
    TutorialStep a;
    a.title = "slaves";
    EXPECT_FALSE(g.tutorials->startHelp({"slaves"}, {a}));
    ASSERT_FALSE(g.ostrelMsgs->toasts().empty());
    EXPECT_EQ(g.ostrelMsgs->toasts().back().text, g.get_txt("other_tutorial_in_progress"));
    EXPECT_EQ(tut().queue().size(), 12u) << "pushed only into an empty queue";
}

TEST_F(Tutorial, WaitForHighKeepsTheBoxHiddenUntilTheTargetShows)
{
    json save = kvtest::finishedOpening({{"version", "0.895"}});
    for (const char* s : {"quests_2", "quests_3", "crafting_1", "crafting_2", "crafting_3", "crafting_4", "inventory_1"})
        save["unlocks"].erase(std::string("tutorial_") + s);
    writeSave(save);
    startPlaying();
    Game& g = game();
    ASSERT_EQ(currentStep(), "quests_2");
    ASSERT_TRUE(tut().box());
    EXPECT_FALSE(tut().box()->isVisible);
    frames(5);
    EXPECT_FALSE(tut().box()->isVisible);
    // The quest-end window opens with its OK button.
    int oks = 0;
    auto ok = control(g.questend, "questEndOk", 160, 50, 400, &oks);
    g.questend->setVisible(false);
    frames(2);
    EXPECT_FALSE(tut().box()->isVisible) << "registered but hidden";
    g.questend->on();
    frames(2);
    EXPECT_TRUE(tut().box()->isVisible);
    EXPECT_TRUE(highlightShown());
    EXPECT_EQ(tut().shapeKind(), "hole");
    tapLink("questEndOk");
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(currentStep(), "quests_3");
    EXPECT_TRUE(tut().box()->isVisible) << "no wait rule on the next step";
}

TEST_F(Tutorial, AnArmedControlCompletesOnlyItsOwnStep)
{
    startPlaying();
    Game& g = game();
    // welcome_1 arms the barrack button; then another sequence takes over the queue's front.
    ASSERT_EQ(currentStep(), "welcome_1");
    auto& q = const_cast<TutorialQueue&>(tut().queue());
    TutorialStep other;
    other.title = "castle1";
    other.step = "castle1_1";
    other.high = "open_castle";
    q.records().push_front({other, 999});
    g.tutorials->step();
    ASSERT_EQ(currentStep(), "castle1_1");
    tapLink("bot_barrack");
    EXPECT_EQ(currentStep(), "castle1_1") << "a stale arming only disarms";
    EXPECT_FALSE(js::truthy(g.login["unlocks"], "tutorial_castle1_1"));
    // The skip control keeps its rule: its next tap completes whatever step is current.
    auto& front = const_cast<TutorialStep&>(q.records().front().s);
    front.skip = "bot_shortcuts";
    g.tutorials->redraw();
    tapLink("bot_shortcuts");
    EXPECT_TRUE(js::truthy(g.login["unlocks"], "tutorial_castle1_1"));
    EXPECT_EQ(currentStep(), "welcome_1") << "the stale tap completed nothing";
}

TEST_F(Tutorial, AnOddAdvisorFaceTakesNoRoomInTheBox)
{
    startPlaying();
    Game& g = game();
    EXPECT_GT(tut().faceWidth(), 0);
    for (json id : {json(2.5), json("x/../y"), json(-3), json(5000), json::object()}) {
        g.login["face_id"] = id;
        g.tutorials->redraw();
        EXPECT_EQ(tut().faceWidth(), 0) << id.dump();
        ASSERT_TRUE(tut().online());
    }
    // A save's odd numbers become the defaults when it is read.
    writeSave({{"version", "0.895"}, {"face_id", 7.5}, {"bg_id", "../x"}});
    restart(10);
    EXPECT_EQ(game().login["face_id"], 6);
    EXPECT_EQ(game().login["bg_id"], 1);
}

TEST_F(Tutorial, ScreenshotOfABoxWithAHole)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    startPlaying();
    Game& g = game();
    // The barrack's hire row, as the barrack draws it: a row frame with its label.
    auto row = Group::make();
    g.ostrel.add_bg(row, "kv_2", g.rows.rowW(), g.rows.rowH(), true);
    auto label = g.makeText("Hire", 24 * g.layout.scale, 0, TextAlign::Center);
    row->insert(label);
    row->y = g.layout.wndTitleY + g.layout.wndTitleD + g.layout.wndItemH / 2;
    g.roosmc->group()->insert(row);
    iniBtn(g, row, g.rows.rowW(), g.rows.rowH())->act = [] {};
    g.links["barrak_hire"] = row;
    tapLink("bot_barrack");
    frames(3);
    ASSERT_EQ(tut().shapeKind(), "hole");
    auto r = Renderer::offscreen(1280, 720);
    ASSERT_TRUE(r);
    r->draw(g.stage());
    kvtest::TempDir tmp;
    auto dir = kvtest::shotDir(tmp);
    ASSERT_TRUE(r->savePNG((dir / "tutorial.png").string()));
    SDL_Surface* px = r->readPixels();
    ASSERT_TRUE(px);
    auto lum = [&](Point p) {
        uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(px->pixels) + int(p.y) * px->pitch)[int(p.x)];
        return int((v >> 16) & 255) + int((v >> 8) & 255) + int(v & 255);
    };
    // Inside the hole the row is as bright as ever; beside it the screen is dimmed.
    Point c = row->localToContent(0, 0);
    Point inside{c.x - g.rows.rowW() / 2 + 12, c.y};
    Point outside{c.x + g.layout.wndW, c.y};
    int in = lum(inside), out = lum(outside);
    SDL_FreeSurface(px);
    tut().hide();
    r->draw(g.stage());
    px = r->readPixels();
    int outUndimmed = lum(outside);
    SDL_FreeSurface(px);
    EXPECT_GT(in, 0);
    EXPECT_LT(out, outUndimmed) << "dimmed beside the hole";
}

TEST_F(Tutorial, TheCraftingStepsFollowTheirControlsToTheLastBox)
{
    json save = kvtest::finishedOpening({{"version", "0.895"}});
    for (const char* s : {"crafting_1", "crafting_2", "crafting_3", "crafting_4", "inventory_1"})
        save["unlocks"].erase(std::string("tutorial_") + s);
    save["unlocks"]["crafters"] = true;
    writeSave(save);
    startPlaying();
    Game& g = game();
    ASSERT_EQ(currentStep(), "crafting_1");
    tapLink("bot_crafters");
    EXPECT_TRUE(g.craftersmc->isVisible());
    ASSERT_EQ(currentStep(), "crafting_2");
    // Each window registers its rows under the names the steps follow.
    const std::pair<const char*, const char*> steps[] = {
        {"crafters_druid", "crafting_3"}, {"order_410", "crafting_4"}, {"crafters_complete_druid", "inventory_1"}};
    double y = 250;
    for (const auto& [name, next] : steps) {
        control(g.craftersmc, name, 280, 90, y += 100);
        frames(2);
        EXPECT_TRUE(highlightShown()) << name;
        tapLink(name);
        EXPECT_EQ(currentStep(), next);
    }
    tapObj(tut().box(), "box");
    EXPECT_TRUE(tut().empty());
    EXPECT_FALSE(tut().online());
}
