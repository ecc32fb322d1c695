// A fight on a quest row drawn frame after frame: once its words and digits have been seen, new
// damage numbers cost neither a text rasterisation nor a texture upload.
#include "battles/scrQuests.h"
#include "platform/render/Renderer.h"
#include "toolkit/scrWnd.h"
#include "town/HeroTestHelpers.h"

using namespace kv;

namespace {

class QuestFightDraw : public kvtest::HeroesFixture {};

TEST_F(QuestFightDraw, ASteadyFightFrameDrawsFromCachedPixels)
{
    // A hero too tough to fall and an enemy too tough to fall quickly: the fight lasts.
    writeSave(kvtest::finishedOpening(json{
        {"version", "0.895"},
        {"rooster", json::array({heroRec("warrior", "Ann", startWall - 500,
                                         {{"act", "quest"}, {"quest", "Quest 20"}, {"lvl", 40}, {"hp", 100000},
                                          {"addon", "hp:100000,armor:200"}})})},
        {"quests", {{"20", {{"p", 0}, {"stime", startWall - 4000}, {"ftime", startWall - 1}, {"state", "walking"}}}}}}));
    startPlaying();
    tutorialOff();
    Game& g = game();
    if (!g.questsmc->isVisible()) g.questsmc->on();
    QuestRow& row = *g.scrQuests->row(19);
    auto r = Renderer::offscreen(1280, 720);
    auto step = [&] {
        advance(16);
        g.frame();
        r->draw(g.stage());
    };
    for (int i = 0; i < 60; ++i) step();
    ASSERT_EQ((*g.questSave(19))["state"], "battle");
    ASSERT_NE(row.engine(), nullptr);
    const battle::BattleUnit& unit = row.engine()->units().front();
    // Every word the fight floats, and every digit, seen once.
    std::vector<std::string> words = {"0123456789", "+5", g.get_txt("burn") + ": 1", g.get_txt("protect"),
                                      g.get_txt("dodge") + "!", g.get_txt("block") + "!", g.get_txt("shield") + "!",
                                      "7!", g.get_txt("poison")};
    for (const auto& w : words) row.floatingText(unit, w);
    for (int i = 0; i < 10; ++i) step();

    const RenderStats before = r->totalStats();
    for (int i = 0; i < 90; ++i) {
        // Numbers never floated before, as a long fight makes them.
        row.floatingText(unit, std::to_string(1000 + 37 * i) + "!");
        row.floatingText(unit, g.get_txt("burn") + ": " + std::to_string(400 + 13 * i));
        step();
    }
    ASSERT_EQ((*g.questSave(19))["state"], "battle") << "the fight ran all along";
    EXPECT_EQ(r->totalStats().textRasterisations - before.textRasterisations, 0);
    EXPECT_EQ(r->totalStats().textureUploads - before.textureUploads, 0);
}

} // namespace
