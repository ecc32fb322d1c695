// Offset files, perk files and the effects cut from an effect sheet.
#include "battles/rules/ArtFiles.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace kv;

namespace {
// The ASSERT leaves only this helper, before the end iterator is dereferenced; the calling test
// goes on with its next check.
void expectOffset(const ArtOffsets& d, const std::string& key, double x, double y)
{
    auto it = d.find(key);
    ASSERT_NE(it, d.end()) << key;
    EXPECT_DOUBLE_EQ(it->second.x, x) << key;
    EXPECT_DOUBLE_EQ(it->second.y, y) << key;
}
} // namespace

TEST(ArtFiles, OffsetFilesWithPaths)
{
    // The same text is loaded twice to show the last argument: with 0 the x offset becomes 0, with
    // 1 it is kept. y is negated and halved either way, so 40 gives -20 and -12 gives 6.
    ArtOffsets zero, one;
    const std::string text = "units/skelet/skelet_idle_sw:14,40;\nvampire_attack_sw:-6,-12;broken_entry;nonum:a,b";
    load_offsets(zero, text, 0);
    load_offsets(one, text, 1);
    expectOffset(zero, "skelet_idle_sw", 0, -20);
    expectOffset(one, "skelet_idle_sw", 14, -20);
    expectOffset(one, "vampire_attack_sw", -6, 6);
    // The file has no reload entry. It is derived from the attack with the same offset.
    expectOffset(one, "vampire_reload_sw", -6, 6);
    EXPECT_EQ(one.count("units/skelet/skelet_idle_sw"), 0u);
    // The three are the idle, the attack and its derived reload. Keys lose their folder part.
    EXPECT_EQ(one.size(), 3u); // the broken entries are skipped
}

TEST(ArtFiles, DerivedKeysAndReplacement)
{
    ArtOffsets d;
    // The amazon attack yields four keys: its own, the same for amazon2 and amazon3, and amazon's
    // reload. The mag_evil idle adds a pause beside itself, which makes six. Entries without a
    // colon are skipped.
    load_kavor_offsets(d, "ab;amazon_attack_sw:4,10;mag_evil_idle_s:2,2;x");
    expectOffset(d, "amazon_attack_sw", 4, -5);
    expectOffset(d, "amazon2_attack_sw", 4, -5);
    expectOffset(d, "amazon3_attack_sw", 4, -5);
    expectOffset(d, "amazon_reload_sw", 4, -5);
    // The derivations do not chain: the copy for amazon2 gets no reload of its own.
    EXPECT_EQ(d.count("amazon2_reload_sw"), 0u);
    expectOffset(d, "mag_evil_pause_s", 2, -1);
    EXPECT_EQ(d.count("ab"), 0u);
    EXPECT_EQ(d.size(), 6u);

    // a later entry replaces an earlier one, also under the derived keys
    load_offsets(d, "x/amazon_attack_sw:8,2", 1);
    expectOffset(d, "amazon_attack_sw", 8, -1);
    expectOffset(d, "amazon3_attack_sw", 8, -1);
    expectOffset(d, "amazon_reload_sw", 8, -1);
    // the bare-key file takes its keys as they stand, blanks included
    load_kavor_offsets(d, " lead_go_w:1,0");
    EXPECT_EQ(d.count(" lead_go_w"), 1u);
}

TEST(ArtFiles, PerkLines)
{
    std::vector<std::string> toasts;
    PerkList p;
    p.toast = [&](const std::string& t) { toasts.push_back(t); };
    // Fields are separated by tabs: name, parameters, levels, class and an optional requirement.
    // The comment line and the line with two fields are skipped, so four of the six lines add a
    // perk.
    p.load_perks("Iron Skin\tarmor:10\t3/6/9\t1\n"
                 "-- a comment\tdmg:5\t1\t1\n"
                 "Sharp Eye\tdmg_crit_c:5\t2/4\t2\tbow\r\n"
                 "Two\tfields\n"
                 "Rock's `Fist\tdmg:4\t5\t1\n"
                 "Iron Skin\tarmor:20\t4\t1\n");
    ASSERT_EQ(p.perks.size(), 3u);
    // The id is the name in lower case with blanks turned into underscores; the quote and the
    // backtick in Rock's `Fist are dropped. Sharp Eye comes first because the replaced Iron Skin
    // was removed and its successor appended at the end.
    EXPECT_EQ(p.perks[0].id, "sharp_eye");
    // The carriage return before the line break must not end up in the requirement.
    EXPECT_EQ(p.perks[0].req, std::optional<std::string>("bow"));
    EXPECT_EQ(p.perks[0].lvls_arr, (std::vector<std::string>{"2", "4"}));
    // The lowest level is the first of the list 2/4.
    EXPECT_DOUBLE_EQ(p.perks[0].min_lvl, 2);
    EXPECT_EQ(p.perks[1].id, "rocks_fist");
    EXPECT_EQ(p.perks[2].id, "iron_skin");
    EXPECT_EQ(p.perks[2].prms, "armor:20");
    // uid counts additions and not the perks present: Iron Skin is the fourth one added though
    // three remain.
    EXPECT_EQ(p.perks[2].uid, 4);
    EXPECT_EQ(toasts, std::vector<std::string>{"Perk iron_skin was changed to +armor:20"});

    // another class keeps the earlier entry; class 0 replaces every class
    p.addPerk("Iron Skin", "armor:1", "1", "2", std::nullopt);
    EXPECT_EQ(p.perks.size(), 4u);
    p.addPerk("Iron Skin", "armor:2", "1", "0", std::nullopt);
    EXPECT_EQ(p.perks.size(), 3u);
    // One toast came from the file. Class 0 then replaces the entries of class 1 and class 2 with
    // a toast for each, so 4 - 2 + 1 = 3 perks remain.
    EXPECT_EQ(toasts.size(), 3u);
    EXPECT_EQ(p.perks.back().prms, "armor:2");
}

TEST(ArtFiles, EffectsOfASheet)
{
    nlohmann::json d{{"frames", nlohmann::json::array()}, {"names", nlohmann::json::object()}};
    // n runs on across the runs and is both the one-based frame index and the name's suffix, so
    // the second levelup run does not overwrite the names of the first.
    int n = 0;
    for (const auto& [name, count] : std::vector<std::pair<std::string, int>>{
             {"gfx_all_levelup", 3}, {"stun_stars", 4}, {"gfx_all_wind", 2}, {"gfx_all_levelup", 1}}) {
        for (int i = 0; i < count; ++i) {
            d["frames"].push_back({{"x", 0}, {"y", 0}, {"w", 4}, {"h", 4}});
            ++n;
            d["names"][name + "/" + std::to_string(n)] = n;
        }
    }
    auto desc = ArtDescriptor::parse(d.dump());
    ASSERT_TRUE(desc);
    auto fx = buildEffects("gfx_all", *desc);
    ASSERT_EQ(fx.size(), 4u);
    // The sheet's own prefix is cut from the id; stun_stars has none and keeps its name.
    EXPECT_EQ(fx[0].id, "levelup");
    EXPECT_DOUBLE_EQ(fx[0].time, 270);
    EXPECT_EQ(fx[0].loopCount, 1);
    EXPECT_EQ(fx[1].id, "stun_stars");
    EXPECT_EQ(fx[1].start, 4);
    // The time per frame differs by effect: levelup 270 / 3 = 90, stun_stars 320 / 4 = 80, wind
    // 240 / 2 = 120.
    EXPECT_DOUBLE_EQ(fx[1].time, 320);
    EXPECT_EQ(fx[1].loopCount, 0);
    EXPECT_DOUBLE_EQ(fx[2].time, 240);
    EXPECT_EQ(fx[2].loopCount, 0);
    // Runs of one name that are not adjacent stay separate effects. Frames 1-3, 4-7 and 8-9 come
    // before, so this one starts at 10.
    EXPECT_EQ(fx[3].start, 10);
    EXPECT_EQ(effectFixes().size(), 12u);
}
