// The guild window as a player sees it: the own card, the members, the view toggle, a member's
// card, the name edit, and a screenshot to look at.
#include "StandInFixture.h"

#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "online/guildScores.h"
#include "online/scrAvatars.h"
#include "online/scrGuild.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"

#include <gtest/gtest.h>

using kvserver::json;

namespace {

class GuildWindowTest : public kvtest::StandInFixture {
protected:
    void openGuild()
    {
        json s = json::object();
        const char* names[] = {"Member", "Ragna", "Ulric", "Member", "Sable", "Tomas"};
        for (int i = 0; i < 6; ++i)
            s["m" + std::to_string(i)] = {{"nick", names[i]}, {"scores", 90000 - i * 9000}, {"timestamp", i},
                                          {"avatar", i % 2 ? "image/unitsFaces/elf.png" : "image/arts/item_12.png"},
                                          {"castle_lvl", 3}, {"gold", 42000}};
        server.seed("guild", {{"scores", s}});
        startGame(onlineOptions());
        frames(40);
        json& l = game().login;
        l["nick"] = "Ann";
        l["rooster"] = json::array({{{"uid", "warrior"}, {"lvl", 4}, {"sparring", 2}}, {{"uid", "elf"}, {"lvl", 3}}});
        l["moneyTotal"] = 2500;
        l["castle_lvl"] = 2;
        l["stats_seconds"] = 1e12;
        game().guildmc->on();
        ASSERT_TRUE(settle());
        frames(2);
    }
    std::shared_ptr<kv::Group> rows() { return std::dynamic_pointer_cast<kv::Group>(find("rows")); }
    std::shared_ptr<kv::DisplayObject> find(const std::string& name, std::shared_ptr<kv::DisplayObject> from = {})
    {
        if (!from) from = game().guildmc->group();
        if (from->name == name) return from;
        if (auto g = std::dynamic_pointer_cast<kv::Group>(from))
            for (size_t i = 0; i < g->numChildren(); ++i)
                if (auto hit = find(name, g->child(i))) return hit;
        return nullptr;
    }
    // Rows of the players seeded into the database ("m0".."m5").
    size_t seededRows()
    {
        size_t n = 0;
        for (size_t i = 0; i < rows()->numChildren(); ++i) n += rows()->child(i)->name.rfind("member:m", 0) == 0;
        return n;
    }
    std::string nickOnCard()
    {
        auto t = std::dynamic_pointer_cast<kv::Text>(find("nick"));
        return t ? t->text() : "";
    }
    void tapObject(const std::shared_ptr<kv::DisplayObject>& o)
    {
        auto p = o->localToContent(0, 0);
        tapAt(p.x, p.y);
    }
};

} // namespace

TEST_F(GuildWindowTest, CardRowsToggleAndMemberCard)
{
    openGuild();
    EXPECT_EQ(nickOnCard(), "Ann");
    // Signed view: the two "Member" entries are hidden; all view shows them.
    ASSERT_TRUE(rows());
    EXPECT_EQ(seededRows(), 4u);  // our own record may or may not have been stored before the read
    game().guildScores->window()->toggleView();
    EXPECT_EQ(seededRows(), 6u);
    EXPECT_FALSE(game().guildScores->window()->signedView());
    // A tap on a member's row puts that member's card on top.
    frames(2);
    tapObject(find("member:m1"));
    EXPECT_EQ(nickOnCard(), "Ragna");
    auto ach = find("value:achievements");
    ASSERT_TRUE(ach);
}

TEST_F(GuildWindowTest, CardValuesAndNameEdit)
{
    openGuild();
    const auto& rec = game().guildScores->lastRecord();
    auto* w = game().guildScores->window();
    EXPECT_EQ(w->cardValue(rec, "earnings", true), 2500);
    EXPECT_EQ(w->cardValue(rec, "power", true), 5);
    game().login["unlocks"]["ach_3"] = true;
    game().login["unlocks"]["ach_120"] = true;
    EXPECT_EQ(w->cardValue(rec, "achievements", true), 1);
    EXPECT_EQ(w->cardValue(rec, "achievements", false), 0);
    EXPECT_EQ(kv::GuildWindow::cardKeys().size(), 11u);

    // A tap on the own name opens the field; what is typed becomes the public name, cleaned.
    tapObject(find("nick"));
    ASSERT_TRUE(game().guildmc->nativetxt);
    EXPECT_EQ(game().guildmc->nativetxt->text(), "");
    game().guildmc->nativetxt->field().setText("Lady\x01 Ann of the " + std::string(40, 'x'));
    game().guildmc->nativetxt->field().endEditing();
    frames(1);
    std::string want = std::string("Lady Ann of the ") + std::string(8, 'x');
    EXPECT_EQ(game().login["nick"], want);
    EXPECT_EQ(nickOnCard(), want);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.snapshot("guild")["scores"][game().login["login_scores_id"].get<std::string>()]["nick"], want);
    // An empty name is a name too.
    tapObject(find("nick"));
    ASSERT_TRUE(game().guildmc->nativetxt);
    game().guildmc->nativetxt->field().endEditing();
    frames(1);
    EXPECT_EQ(game().login["nick"], "");
}

TEST_F(GuildWindowTest, Screenshot)
{
    kvtest::TempDir tmp("kv-shots");
    const std::string dir = kvtest::shotDir(tmp).string();
    openGuild();
    kv::HeadlessRunner runner(game(), 1280, 720);
    auto script = kv::parseScript("frames 30\nscreenshot " + dir + "/guild.png\n");
    for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
    EXPECT_EQ(kvtest::pngSize(dir + "/guild.png"), (std::pair<int, int>{1280, 720}));
}

TEST_F(GuildWindowTest, AvatarChooserOpensAtLevelFiveAndAnyItemQuality)
{
    openGuild();
    const auto& lists = game().heroes;
    ASSERT_FALSE(lists.empty());
    std::string a = lists.begin()->second.at(0), b = lists.begin()->second.at(1);
    json& l = game().login;
    // The last hero of type a in the barrack is below level 5, though an earlier one is not.
    l["rooster"] = json::array({{{"uid", a}, {"lvl", 7}}, {{"uid", b}, {"lvl", 5}}, {{"uid", a}, {"lvl", 2}}});
    l["unlocks"]["item_3"] = 1;
    l["unlocks"]["item_7"] = 5;
    l["unlocks"]["item_1000"] = 5;  // no such picture id
    auto* chooser = game().guildScores->chooser();
    ASSERT_TRUE(chooser);
    auto choices = chooser->choices();
    auto choice = [&](const std::string& path) -> const kv::AvatarChooser::Choice* {
        for (const auto& c : choices)
            if (c.path == path) return &c;
        return nullptr;
    };
    ASSERT_TRUE(choice("image/unitsFaces/" + a + ".png"));
    EXPECT_FALSE(choice("image/unitsFaces/" + a + ".png")->open);
    EXPECT_DOUBLE_EQ(choice("image/unitsFaces/" + a + ".png")->share, 0.4);
    EXPECT_TRUE(choice("image/unitsFaces/" + b + ".png")->open);
    ASSERT_TRUE(choice("image/arts/item_3.png"));
    EXPECT_TRUE(choice("image/arts/item_3.png")->open);
    EXPECT_DOUBLE_EQ(choice("image/arts/item_3.png")->share, 0.2);
    EXPECT_EQ(choice("image/arts/item_7.png")->quality, 5);
    EXPECT_EQ(choices.size(), 4u);

    // Opening the chooser closes the guild; a choice keeps the picture and brings the guild back.
    game().avatarmc->on();
    EXPECT_FALSE(game().guildmc->isVisible());
    frames(2);
    kvtest::TempDir tmp("kv-shots");
    const std::string dir = kvtest::shotDir(tmp).string();
    kv::HeadlessRunner runner(game(), 1280, 720);
    auto script = kv::parseScript("frames 30\nscreenshot " + dir + "/avatars.png\n");
    for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
    server.clearRequests();
    chooser->choose("image/arts/item_3.png");
    EXPECT_EQ(l["avatar"], "image/arts/item_3.png");
    EXPECT_FALSE(game().avatarmc->isVisible());
    EXPECT_TRUE(game().guildmc->isVisible());
    ASSERT_TRUE(settle());
    bool uploaded = false;
    for (const auto& r : server.requests()) uploaded = uploaded || r.body.find("image/arts/item_3.png") != std::string::npos;
    EXPECT_TRUE(uploaded);
}
