// Sequences built from sheet descriptors, and the action lengths the battle reads from them.
#include "battles/rules/ArtDescriptors.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace kv;

namespace {

// A descriptor whose frames carry the given names, in order.
std::string descriptorText(const std::vector<std::string>& names, int w = 342, int h = 342)
{
    nlohmann::json d{{"width", w}, {"height", h}, {"frames", nlohmann::json::array()}, {"names", nlohmann::json::object()}};
    for (size_t i = 0; i < names.size(); ++i) {
        d["frames"].push_back({{"x", int(i) * 10}, {"y", 0}, {"w", 10}, {"h", 10}});
        d["names"][names[i]] = int(i) + 1;
    }
    return d.dump();
}

std::vector<std::string> run(const std::string& prefix, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + "/Frame" + std::to_string(i));
    return out;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

ArtSequenceSet build(const std::string& atlas, const std::vector<std::string>& names)
{
    auto d = ArtDescriptor::parse(descriptorText(names));
    EXPECT_TRUE(d.has_value());
    return buildArtSequences(atlas, *d);
}

struct Want {
    std::string name;
    int start, count;
    double time;
    int loop;
};

void expectSeq(const ArtSequenceSet& set, const Want& w)
{
    const ArtSequence* s = set.find(w.name);
    ASSERT_NE(s, nullptr) << w.name;
    EXPECT_EQ(s->start, w.start) << w.name;
    EXPECT_EQ(s->count, w.count) << w.name;
    EXPECT_DOUBLE_EQ(s->time, w.time) << w.name;
    EXPECT_EQ(s->loopCount, w.loop) << w.name;
}

} // namespace

TEST(ArtDescriptors, TornadoBareRunsGetEverySide)
{
    auto set = build("tornado", {"tornado_death/Frame00", "tornado_death/Frame01", "tornado_death/Frame05",
                                 "tornado_go/Frame10", "tornado_go/Frame11", "tornado_go/Frame12", "tornado_go/Frame13"});
    expectSeq(set, {"death", 1, 3, 270, 1});
    expectSeq(set, {"go", 4, 4, 360, 0});
    for (const char* side : {"nw", "w", "sw", "s", "se", "e", "ne", "n"}) {
        expectSeq(set, {std::string("death_") + side, 1, 3, 270, 1});
        expectSeq(set, {std::string("go_") + side, 4, 4, 360, 0});
    }
    EXPECT_EQ(set.find("idle"), nullptr);
    EXPECT_EQ(set.find("reload"), nullptr); // a bare attack-less set derives no reload
    ASSERT_EQ(set.sequences.size(), 18u);
    // main run first, then its eight copies
    EXPECT_EQ(set.sequences[0].name, "death");
    EXPECT_EQ(set.sequences[1].name, "death_nw");
}

TEST(ArtDescriptors, ReloadAndPauseRules)
{
    struct Case {
        const char* atlas;
        std::vector<std::string> names;
        std::vector<Want> want;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        // a pause is shown 1.9 times slower and plays once
        {"skelet", run("skelet_pause_sw", 5), {{"pause_sw", 1, 5, 855, 1}}, {"reload_sw"}},
        // an attack's first frame is its reload
        {"skelet", concat({run("skelet_idle_sw", 16), run("skelet_attack_sw", 8)}),
         {{"attack_sw", 17, 8, 720, 1}, {"reload_sw", 17, 1, 90, 1}, {"idle_sw", 1, 16, 1440, 1}}, {}},
        // a flyer reloads with its idle, repeating; its attack gives none
        {"genie", concat({run("genie_idle_s", 4), run("genie_attack_s", 3)}),
         {{"idle_s", 1, 4, 360, 1}, {"reload_s", 1, 4, 360, 0}, {"attack_s", 5, 3, 270, 1}}, {}},
        // medusa reloads with the first frame of her walk; attacks give nothing
        {"medusa", concat({run("medusa_go_w", 6), run("medusa_attack_w", 4)}),
         {{"go_w", 1, 6, 540, 0}, {"reload_w", 1, 1, 90, 0}}, {}},
        // a bare attack gets its side copies and no reload
        {"orc", run("orc_attack", 5), {{"attack_ne", 1, 5, 450, 1}, {"attack_se", 1, 5, 450, 1}}, {"reload", "reload_se"}},
        // a frame name without the atlas prefix keeps its whole run name
        {"orc", run("other_idle_w", 2), {{"other_idle_w", 1, 2, 180, 1}}, {"idle_w"}},
        // walking repeats, "going" too
        {"airgolem", run("airgolem_going_sw", 3), {{"going_sw", 1, 3, 270, 0}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atlas + std::string(" ") + c.names.front());
        auto set = build(c.atlas, c.names);
        for (const auto& w : c.want) expectSeq(set, w);
        for (const auto& a : c.absent) EXPECT_EQ(set.find(a), nullptr) << a;
    }
    // medusa's attack really has no reload: the only reload is the walk's
    auto medusa = build("medusa", concat({run("medusa_go_w", 6), run("medusa_attack_w", 4)}));
    int reloads = 0;
    for (const auto& s : medusa.sequences) reloads += s.name.rfind("reload", 0) == 0;
    EXPECT_EQ(reloads, 1);
}

TEST(ArtDescriptors, FlagsFromRunNames)
{
    auto a = build("elf", concat({run("elf_super_attack_se", 2), run("elf_idle_sw", 2)}));
    EXPECT_TRUE(a.super_attack);
    EXPECT_FALSE(a.muzic);
    auto b = build("elf", run("elf_muz_sw", 3));
    EXPECT_TRUE(b.muzic);
    EXPECT_FALSE(b.super_attack);
    auto c = build("elf", run("elf_muzzle_sw", 3));
    EXPECT_FALSE(c.muzic);
}

TEST(ArtDescriptors, GridActorRows)
{
    auto set = buildGridSequences("dummy");
    for (const char* side : {"nw", "w", "sw", "s", "se", "e", "ne", "n"}) {
        std::string s = side;
        expectSeq(set, {"idle_" + s, 1, 4, 360, 1});
        expectSeq(set, {"struck_" + s, 13, 4, 360, 1});
        expectSeq(set, {"attack_" + s, 17, 4, 360, 1});
        expectSeq(set, {"reload_" + s, 17, 1, 90, 1});
        expectSeq(set, {"go_" + s, 33, 4, 360, 0});
        expectSeq(set, {"enter_" + s, 45, 4, 360, 1});
        expectSeq(set, {"death_" + s, 49, 4, 360, 1});
    }
    EXPECT_TRUE(set.super_attack);
}

TEST(ArtDescriptors, SequenceLengthsAndBrokenFiles)
{
    std::vector<std::string> logged;
    ArtDescriptors d;
    d.setLog([&](const std::string& l) { logged.push_back(l); });
    ASSERT_TRUE(d.addDescriptor("skelet", descriptorText(concat({run("skelet_idle_sw", 4), run("skelet_attack_sw", 7),
                                                                run("skelet_pause_sw", 2)}))));
    EXPECT_DOUBLE_EQ(d.sequenceLength("skelet", "attack_sw"), 630);
    EXPECT_DOUBLE_EQ(d.sequenceLength("skelet", "attack"), 630); // the battle side by default
    EXPECT_DOUBLE_EQ(d.sequenceLength("skelet", "idle"), 360);
    EXPECT_DOUBLE_EQ(d.sequenceLength("skelet", "pause_sw"), 342);
    EXPECT_DOUBLE_EQ(d.sequenceLength("skelet", "death"), 0);
    EXPECT_DOUBLE_EQ(d.sequenceLength("dummy", "attack"), 360);
    EXPECT_TRUE(logged.empty());

    // a skin on a reused atlas reads that atlas's descriptor
    ASSERT_TRUE(d.addDescriptor("vampire", descriptorText(run("vampire_attack_sw", 5))));
    EXPECT_DOUBLE_EQ(d.sequenceLength("vampire_red", "attack"), 450);

    // broken or missing descriptors: a line in the log, no sequences, length 0
    EXPECT_FALSE(d.addDescriptor("zombe", "{\"frames\": 3"));
    EXPECT_EQ(d.sequences("zombe"), nullptr);
    EXPECT_DOUBLE_EQ(d.sequenceLength("zombe", "attack"), 0);
    EXPECT_EQ(d.sequences("nobody"), nullptr);
    EXPECT_EQ(d.sequences("../etc"), nullptr);
    EXPECT_EQ(logged.size(), 2u);
    // asked again, a missing descriptor is not read (or logged) twice
    EXPECT_EQ(d.sequences("nobody"), nullptr);
    EXPECT_EQ(logged.size(), 2u);
}

TEST(ArtDescriptors, ParseRejectsWrongShapes)
{
    for (const char* text : {"", "[]", "{}", "{\"frames\": {}}", "{\"frames\": [1]}", "not json"})
        EXPECT_FALSE(ArtDescriptor::parse(text).has_value()) << text;
    auto d = ArtDescriptor::parse(R"({"width":5,"frames":[{"x":1,"y":2,"w":3,"h":4,"sx":1,"sy":1,"sw":9,"sh":9}],
                                      "names":{"a_b/0":1,"outside":7,"bad":"x"}})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->names, std::vector<std::string>{"a_b/0"});
    EXPECT_EQ(d->frames[0].sourceW, 9);
    EXPECT_DOUBLE_EQ(d->width, 5);
}
