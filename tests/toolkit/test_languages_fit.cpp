// The town's windows in the languages with the longest words: every text a window draws stays
// inside the window's frame, and pictures of the windows are written for looking at them
// ($KV_SHOT_DIR when set). A translation that is too long shows up here as the window named,
// the text itself and how far it runs over.
#include "platform/display/Text.h"
#include "platform/render/Renderer.h"
#include "support/GameFixture.h"
#include "toolkit/ostrelLang.h"
#include "toolkit/scrWnd.h"

#include <cstdlib>
#include <functional>
#include <set>

using namespace kv;
namespace fs = std::filesystem;

namespace {

class LanguageFit : public kvtest::GameFixture {
protected:
    kvtest::TempDir shots{"kv-lang-shots"};

    // A town some way into the game, so the lists hold heroes, crafters and goods.
    Game& playIn(const std::string& id)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        json save = kvtest::finishedOpening({{"version", "0.895"}});
        save["money"] = 25000;
        save["diamonds"] = 120;
        save["castle_lvl"] = 3;
        save["rooster"] = json::array({
            {{"uid", "paladin"}, {"nick", "Bram"}, {"lvl", 12}, {"xp", 70}, {"hp", 140}, {"hpmax", 200}},
            {{"uid", "knightarcher"}, {"nick", "Ilse"}, {"lvl", 9}, {"xp", 22}, {"hp", 90}, {"hpmax", 90}},
            {{"uid", "gnome_sekira"}, {"nick", "Durin"}, {"lvl", 7}, {"xp", 5}, {"hp", 30}, {"hpmax", 120}},
            {{"uid", "mag_white"}, {"nick", "Aurelia"}, {"lvl", 15}, {"xp", 0}, {"hp", 75}, {"hpmax", 75}},
        });
        save["crafters"] = json::array({{{"tag", "druid"}, {"lvl", 3}, {"xp", 12}},
                                        {{"tag", "weaponsmith"}, {"lvl", 2}, {"xp", 4}},
                                        {{"tag", "manager"}, {"lvl", 1}, {"xp", 0}}});
        writeSave(save);
        writeDoc("lang.settings", json{{"current_id", id}}.dump());
        // A tall screen, so the long lists show most of their rows in the pictures.
        Game& g = startPlaying("linux", 1280, 1200);
        tutorialOff();
        achievementsEarned();
        frames(5);
        EXPECT_EQ(g.language->current_id.value_or(""), id);
        return g;
    }

    // Every visible text under the window, with its box in content space.
    void eachText(const std::shared_ptr<DisplayObject>& o, const std::function<void(const Text&)>& f)
    {
        if (!o || !o->isVisible) return;
        if (o->kind() == DisplayKind::Text) f(static_cast<const Text&>(*o));
        if (auto g = std::dynamic_pointer_cast<Group>(o))
            for (const auto& c : g->children()) eachText(c, f);
    }

    // Texts that reach past the window's frame (a pixel of slack for outlines).
    void expectInsideFrame(Wnd* w, const std::string& id)
    {
        const double half = game().layout.wndW / 2;
        const double left = w->group()->localToContent(-half, 0).x;
        const double right = w->group()->localToContent(half, 0).x;
        std::set<std::string> told; // an outlined text is drawn several times over
        eachText(w->group(), [&](const Text& t) {
            if (t.text().empty() || told.count(t.text())) return;
            Bounds b = t.contentBounds();
            if (b.empty()) return;
            if (b.xMin >= left - 1 && b.xMax <= right + 1) return;
            told.insert(t.text());
            ADD_FAILURE() << id << " " << w->name() << ": \"" << t.text() << "\" spans " << b.xMin << ".." << b.xMax
                << ", the frame " << left << ".." << right;
        });
    }

    // Opens the windows four at a time (one screen of columns), checks and photographs them.
    void checkWindows(const std::string& id)
    {
        Game& g = playIn(id);
        std::vector<Wnd*> wnds = {g.roosmc,   g.mercsmc,   g.questsmc,  g.craftersmc, g.invmc,
                                  g.custommc, g.goalsmc,   g.castlemc,  g.prestigemc, g.shortcutsmc,
                                  g.outlandmc, g.altarmc,  g.arenamc,   g.slavesmc,   g.guildmc,
                                  g.shopmc};
        wnds.erase(std::remove(wnds.begin(), wnds.end(), nullptr), wnds.end());
        ASSERT_GE(wnds.size(), 8u);
        auto renderer = Renderer::offscreen(int(g.layout.W), int(g.layout.H));
        ASSERT_TRUE(renderer);
        const auto dir = kvtest::shotDir(shots);
        for (size_t i = 0; i < wnds.size(); i += 4) {
            std::vector<Wnd*> shown;
            for (size_t k = i; k < wnds.size() && k < i + 4; ++k) {
                wnds[k]->on();
                shown.push_back(wnds[k]);
            }
            frames(40);
            for (Wnd* w : shown)
                if (w->isVisible()) expectInsideFrame(w, id);
            renderer->draw(g.stage());
            EXPECT_TRUE(renderer->savePNG((dir / ("lang_" + id + "_" + std::to_string(i / 4 + 1) + ".png")).string()));
            for (Wnd* w : shown) w->off(true);
            frames(40);
        }
    }
};

} // namespace

// German and Turkish have the longest words; every other language is checked the same way once
// its file is there.
class LanguageFitIn : public LanguageFit, public ::testing::WithParamInterface<const char*> {};

TEST_P(LanguageFitIn, WindowsKeepTheirTextsInsideTheFrame)
{
    const std::string id = GetParam();
    if (!fs::exists(kvtest::resourceDir() / "data" / ("lang_" + id + ".xml")))
        GTEST_SKIP() << "no texts for " << id << " yet";
    checkWindows(id);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageFitIn,
                         ::testing::Values("de", "tr", "en", "fr", "es", "pt", "it", "jp", "ko", "ru", "zh_cn",
                                           "zh_tw"),
                         [](const auto& info) { return std::string(info.param); });

// Texts the windows build from numbers (the selling rules' rows, the goals' heading) come from
// the language too, with the number in the placeholder's place.
TEST_F(LanguageFit, RowsBuiltFromNumbersSpeakTheLanguage)
{
    struct Case {
        const char* id;
        std::vector<std::string> rules, goals;
    } cases[] = {
        {"en", {"tier 1", "tier 4", "quality 1", "quality 4"}, {"under construction 05/2020"}},
        {"de", {"Stufe 1", "Stufe 4", "Qualität 1", "Qualität 4"}, {"im Aufbau 05/2020"}},
        {"jp", {"段階1", "段階4", "品質1", "品質4"}, {"工事中 05/2020"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Game& g = playIn(c.id);
        auto textsOf = [&](Wnd* w) {
            std::set<std::string> out;
            w->on();
            frames(5);
            eachText(w->group(), [&](const Text& t) { out.insert(t.text()); });
            w->off(true);
            frames(5);
            return out;
        };
        ASSERT_TRUE(g.rulesmc && g.goalsmc);
        const auto rules = textsOf(g.rulesmc), goals = textsOf(g.goalsmc);
        for (const auto& t : c.rules) EXPECT_TRUE(rules.count(t)) << t;
        for (const auto& t : c.goals) EXPECT_TRUE(goals.count(t)) << t;
    }
}
