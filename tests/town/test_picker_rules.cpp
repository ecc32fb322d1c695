// The hero picker's rules: what each drops, where the reading stops, the cost callback's reach and
// the candidate list.
#include "town/HeroPickerRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kv::json;
using kv::PickerRule;

TEST(PickerRules, EachRuleOnItsOwn)
{
    // Each hero differs in what some rule looks at. The one marked slave has no class, which shows
    // how rules treat a missing field.
    const json rest = {{"act", "rest"}, {"class", 1}, {"addon", "dmg:10"}};
    const json caster = {{"act", "rest"}, {"class", 3}};
    const json questing = {{"act", "quest"}, {"class", 2}};
    const json away = {{"act", "outland"}, {"class", 1}};
    const json castle = {{"act", "sparring"}, {"class", 1}};
    const json slave = {{"act", "rest"}, {"slave", true}, {"dwarf", true}};
    struct Case {
        const char* what;
        PickerRule rule;
        // Pointers, so the comparison is about which heroes stayed and in what order, not about
        // equal contents.
        std::vector<const json*> kept;
    };
    const std::vector<const json*> all = {&rest, &caster, &questing, &away, &castle, &slave};
    // The attr_not rows keep the heroes whose field equals the given value: class 1 keeps three
    // and drops the class 2, the class 3 and the one without a class. casters_not drops classes 1
    // and 2 and keeps class 3 and a missing class. A null hero and an unknown rule drop nobody.
    const Case cases[] = {
        {"rest", PickerRule::rule("rest"), {&rest, &caster, &slave}},
        {"not_in_quest", PickerRule::rule("not_in_quest"), {&rest, &caster, &castle, &slave}},
        {"not_slave", PickerRule::rule("not_slave"), {&rest, &caster, &questing, &away, &castle}},
        {"casters_not", PickerRule::rule("casters_not"), {&caster, &slave}},
        {"attr_not dwarf", PickerRule::attrNot("dwarf", true), {&slave}},
        {"attr_not slave", PickerRule::attrNot("slave", true), {&slave}},
        {"attr_not class", PickerRule::attrNot("class", 1), {&rest, &away, &castle}},
        {"exclude_addon", PickerRule::excludeAddon({"dmg:10", "hp:5"}), {&caster, &questing, &away, &castle, &slave}},
        {"hero", PickerRule::heroRule(&castle), {&rest, &caster, &questing, &away, &slave}},
        {"an empty party slot", PickerRule::heroRule(nullptr), all},
        {"an unknown rule", PickerRule::rule("sleeping"), all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const json*> kept;
        // One rule per reading, so no earlier rule can end it and hide the result.
        for (const json* h : all)
            if (kv::readPickerRules({c.rule}, *h).keep) kept.push_back(h);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(PickerRules, ADroppingRuleEndsTheReadingButExcludeAddonDoesNot)
{
    const json questing = {{"act", "quest"}};
    const json perk = {{"act", "rest"}, {"addon", "dmg:10"}};
    auto cost = [](const json&) { return 7.0; };
    // The order matters: exclude_addon stands before the rule that ends the reading, and the flag
    // and the cost stand after it.
    const kv::PickerRules rules = {PickerRule::excludeAddon({"dmg:10"}), PickerRule::rule("rest"),
                                   PickerRule::rule("procced_if_one"), PickerRule::cost(cost)};
    // The questing hero has no perk, passes the first rule and is dropped by "rest", so the last
    // two rules are never reached.
    auto q = kv::readPickerRules(rules, questing);
    EXPECT_FALSE(q.keep);
    EXPECT_FALSE(q.proccedIfOne);
    EXPECT_FALSE(q.costcallback);
    // The resting hero is dropped by its perk at once, yet the reading goes on and still picks up
    // the flag and the callback.
    auto p = kv::readPickerRules(rules, perk);
    EXPECT_FALSE(p.keep);
    EXPECT_TRUE(p.proccedIfOne);
    ASSERT_TRUE(p.costcallback);
    EXPECT_EQ(p.costcallback(perk), 7);
}

TEST(PickerRules, TheCostCallbackHoldsFromItsRowOn)
{
    // The callback comes after a rule that drops slaves: a slave's reading never reaches it, but a
    // callback found for an earlier hero stays in force for the rows after.
    const json free = {{"act", "rest"}};
    const json slave = {{"act", "rest"}, {"slave", true}};
    const kv::PickerRules rules = {PickerRule::rule("not_slave"), PickerRule::cost([](const json&) { return 1.0; })};
    auto first = kv::readPickerRules(rules, slave);
    EXPECT_FALSE(first.costcallback);
    // The callback in force is handed in by the caller and comes back in the result; a loop over
    // the roster has to pass it from one hero to the next.
    auto second = kv::readPickerRules(rules, free, first.costcallback);
    ASSERT_TRUE(second.costcallback);
    const kv::PickerRules onlyNotSlave = {PickerRule::rule("not_slave")};
    // These rules hold no cost at all, so the callback in the result can have come only from the
    // argument.
    auto later = kv::readPickerRules(onlyNotSlave, free, second.costcallback);
    EXPECT_TRUE(later.costcallback);
}

TEST(PickerRules, CandidatesFromTheRosterOrTheFirstRulesList)
{
    json login = {{"rooster", json::array({{{"nick", "A"}}})}};
    // The addresses are compared: the answer is the roster inside login itself, not a copy of it.
    EXPECT_EQ(kv::pickerCandidates({PickerRule::rule("rest")}, login), &login["rooster"]);
    kv::PickerRules offers = {PickerRule::listRule(json::array({{{"nick", "B"}}, {{"nick", "C"}}}))};
    json* c = kv::pickerCandidates(offers, login);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), 2u);
    // Only as the first rule.
    kv::PickerRules late = {PickerRule::rule("rest"), PickerRule::listRule(json::array())};
    // The list in second place is ignored, even though it is empty and the roster is not.
    EXPECT_EQ(kv::pickerCandidates(late, login), &login["rooster"]);
    json none = json::object();
    // Without rules and without a roster the answer is null, so a caller has to check before
    // reading it.
    EXPECT_EQ(kv::pickerCandidates({}, none), nullptr);
}

} // namespace
