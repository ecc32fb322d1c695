// The outland mode's rules on plain save records: pets, boss entries, sending, the daily tickets
// and gift, the zone reset and an expedition's numbers.
#include "battles/rules/outlandRules.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using json = nlohmann::json;
namespace ol = kv::outland;

// Materials and statistics kept in maps, as the game's primitives would.
struct World {
    // Public, so a test can set a stock and read a statistic directly. Reading an unknown key
    // through [] adds it with 0, which makes a material that was never set count as none held.
    std::map<std::string, double> mats, stats;
    ol::Services services()
    {
        // The functions capture this World by pointer, so it has to outlive the Services made from
        // it and must stay where it is.
        ol::Services s;
        s.addStat = [this](const std::string& k, double n) { stats[k] += n; };
        s.getMat = [this](const std::string& k) { return mats[k]; };
        s.addMat = [this](const std::string& k, double n) { mats[k] += n; };
        s.removeMat = [this](const std::string& k, double n) {
            // All or nothing: a stock that is too small is left as it was. Removing 0 succeeds
            // even from an empty stock, which is what lets a free rush go through.
            if (mats[k] < n) return false;
            mats[k] -= n;
            return true;
        };
        return s;
    }
};

TEST(OutlandCatalogue, ZonesQuestsAndPetsAgree)
{
    ASSERT_EQ(ol::zones().size(), 2u);
    EXPECT_EQ(ol::zones()[0]["tag"], "halloween");
    EXPECT_EQ(ol::zones()[0]["quests"].size(), 5u);
    EXPECT_EQ(ol::zones()[1]["quests"].size(), 6u);
    EXPECT_EQ(ol::petsData().size(), 11u);
    // Every quest pays 2 parts of a pet of its own zone; every pet is paid by exactly one quest.
    std::map<std::string, int> paid;
    // The loop also ties the two catalogues together: a quest whose loot names a pet of the other
    // zone fails on the group check.
    for (const json& z : ol::zones())
        for (const json& q : z["quests"]) {
            ASSERT_EQ(q["loot"].size(), 1u);
            const std::string pet = q["loot"].begin().key();
            EXPECT_EQ(ol::petsData()[pet]["group"], z["tag"]) << pet;
            EXPECT_EQ(q["loot"][pet], 2);
            EXPECT_EQ(q["enemies"][0]["base"], "vampire");
            EXPECT_EQ(q["enemies"][0]["uid"], q["ico"]);
            ++paid[pet];
        }
    // There are 5 + 6 = 11 quests with one pet each, so 11 different pets mean that no pet is paid
    // twice and none is left out.
    EXPECT_EQ(paid.size(), 11u);
    const json* last = ol::findZoneQuest("northpole", "highelf_evil_strong");
    ASSERT_TRUE(last);
    EXPECT_EQ((*last)["enemies"][0]["hp"], 50000);
    EXPECT_EQ((*last)["enemies"][0]["attrs"], json({{"dmgadd", 4}}));
    // A quest without extra attributes still carries an empty object, not null, so callers can
    // walk through it without a check.
    EXPECT_EQ((*ol::findZoneQuest("halloween", "vampire_old"))["enemies"][0]["attrs"], json::object());
    // The quest exists, but in the other zone; the search does not reach beyond the zone it is
    // given.
    EXPECT_EQ(ol::findZoneQuest("halloween", "elf_evil"), nullptr);
}

// One upgrade is tried per case. The cases show a need of 10 parts at level 0, 20 at level 1 and
// 150 at level 4, and none at level 5, the top.
TEST(OutlandPets, LevelsPartsAndNeeds)
{
    struct Case {
        double parts;
        double lvl;
        bool upgrades;
        double lvlAfter, partsAfter;
        // Empty at the top level, where there is nothing left to pay for.
        std::optional<double> needAfter;
    };
    const Case cases[] = {
        {7, 0, false, 0, 7, 10},          // short of the need: nothing changes
        {12, 0, true, 1, 2, 20},          // the need is spent, the rest stays
        {10, 0, true, 1, 0, 20},          // exactly the need
        {150, 4, true, 5, 0, std::nullopt},
        {500, 5, false, 5, 500, std::nullopt}, // the top: parts only grow
    };
    for (const Case& c : cases) {
        json login = {{"petparts", {{"fox", c.parts}}}, {"pets", {{"fox", c.lvl}}}};
        // An upgrade buys a single level and takes just its need: 12 parts at level 0 become level
        // 1 with 2 left, now measured against 20.
        EXPECT_EQ(ol::upgradePet(login, "fox"), c.upgrades) << c.parts;
        const ol::PetRow r = ol::petRow(login, "fox");
        EXPECT_EQ(r.lvl, c.lvlAfter) << c.parts;
        EXPECT_EQ(r.parts, c.partsAfter) << c.parts;
        EXPECT_EQ(r.need, c.needAfter) << c.parts;
    }
    EXPECT_EQ(ol::petString("fox", 3), "dmg_crit_c:3,dmg_crit_v:5");
    // Texts exist for levels 1 to 5 only; a pet not yet raised and a level past the top both give
    // nothing.
    EXPECT_EQ(ol::petString("fox", 0), std::nullopt);
    EXPECT_EQ(ol::petString("fox", 6), std::nullopt);
}

TEST(OutlandPets, PartsPrimitivesAndUnknownIds)
{
    json login = json::object();
    // Reading is enough to create the missing petparts object, as the next line checks; the same
    // goes for pets and the level.
    EXPECT_EQ(ol::getPetParts(login, "ram"), 0);
    EXPECT_TRUE(login["petparts"].is_object());
    EXPECT_EQ(ol::getPetLvl(login, "ram"), 0);
    EXPECT_TRUE(login["pets"].is_object());
    // The amount defaults to 1, so this and the next call add up to 5.
    ol::addPetParts(login, "ram");
    ol::addPetParts(login, "ram", 4);
    EXPECT_EQ(ol::getPetParts(login, "ram"), 5);
    // Asking for 6 of 5 parts takes none, not the 5 that are there.
    EXPECT_FALSE(ol::removePetParts(login, "ram", 6));
    EXPECT_EQ(ol::getPetParts(login, "ram"), 5);
    EXPECT_TRUE(ol::removePetParts(login, "ram", 5));
    EXPECT_TRUE(login["petparts"].contains("ram")) << "a pet keeps its key at 0";
    // Owned means having a key in petparts, even at 0 parts, so a pet whose parts are spent stays
    // listed.
    EXPECT_EQ(ol::ownedPets(login), std::vector<std::string>{"ram"});

    // Ids the catalogue does not know are neither granted nor listed; odd levels read in range.
    ol::addPetParts(login, "dragon", 10);
    EXPECT_FALSE(login["petparts"].contains("dragon"));
    login["petparts"]["unicorn"] = 3;
    EXPECT_EQ(ol::ownedPets(login), std::vector<std::string>{"ram"});
    // Levels out of range and a level saved as text: 9 reads as 5, -2 as 0 and "2" as 2.
    login["pets"] = {{"ram", 9}, {"fox", -2}, {"gull", "2"}};
    EXPECT_EQ(ol::getPetLvl(login, "ram"), 5);
    EXPECT_EQ(ol::getPetLvl(login, "fox"), 0);
    EXPECT_EQ(ol::getPetLvl(login, "gull"), 2);
    // Raising a pet at the top also writes the clamped level back, so the stored 9 becomes 5.
    ol::addPetLvl(login, "ram");
    EXPECT_EQ(login["pets"]["ram"], 5);
}

// Two expeditions against the same boss share one entry in quests, so a wound dealt by one is seen
// by the other.
TEST(OutlandBoss, SharedPoolAndNegativeHp)
{
    json login = {{"quests", {{"1", {{"p", 0}}}}}, {"rooster", json::array({{{"act", "rest"}}, {{"act", "rest"}}})}};
    World w;
    const json& zone = ol::zones()[0];
    const json& quest = zone["quests"][0];
    json& a = ol::sentParty(login, {&login["rooster"][0]}, quest, zone, 1000, w.services());
    // The second sending may grow the outlands list and move its records, which would leave the
    // reference a dangling. The id survives that, and the record is looked up again by it below.
    const int64_t aId = a["id"];
    json& b = ol::sentParty(login, {&login["rooster"][1]}, quest, zone, 2000, w.services());
    json* ea = ol::getOutlandEntry(login, (*ol::getSaveObj(login, aId)));
    json* eb = ol::getOutlandEntry(login, b);
    ASSERT_TRUE(ea);
    EXPECT_EQ(ea, eb);
    // Each sending counts one try on the shared entry, while the enemies are set up only once.
    EXPECT_EQ((*ea)["tryes"], 2);
    EXPECT_EQ((*ea)["enemies"], json::array({{{"hp", 8000}, {"hpmax", 8000}}}));
    // Town quests live in the same object under numeric keys and must come through untouched.
    EXPECT_EQ(login["quests"]["1"], json({{"p", 0}}));
    EXPECT_EQ(w.stats["halloween_sent"], 2);

    (*eb)["enemies"][0]["hp"] = 2000;
    // 2000 of 8000 hit points. The value is written through one pointer and read through the
    // other, which shows the pool is shared.
    EXPECT_DOUBLE_EQ(ol::bossHp(*ea).share(), 0.25);
    (*eb)["enemies"][0]["hp"] = -350;
    // The last blow may take the stored value below zero. Readers go through bossHp, which reports
    // 0 remaining and a share of 0 instead of a negative bar.
    EXPECT_TRUE(ol::bossHp(*ea).dead());
    EXPECT_EQ(ol::bossHp(*ea).remaining, 0);
    EXPECT_EQ(ol::bossHp(*ea).share(), 0);
    EXPECT_TRUE(ol::anyBossDead(login, "halloween"));
    EXPECT_FALSE(ol::anyBossDead(login, "northpole"));
}

TEST(OutlandSend, RecordAndHeroes)
{
    json login = {{"rooster", json::array({{{"act", "rest"}, {"uid", "a"}}, {{"act", "rest"}, {"uid", "b"}}})}};
    World w;
    const json& zone = ol::zones()[1];
    const json& quest = zone["quests"][2];
    // The empty slot is skipped and uses up no position. The order is that of the list passed in,
    // not of the roster: roster hero 1 gets qposition 0 and hero 0 gets 1.
    json& rec = ol::sentParty(login, {&login["rooster"][1], nullptr, &login["rooster"][0]}, quest, zone, 500,
                              w.services());
    EXPECT_EQ(rec["id"], 1);
    EXPECT_EQ(rec["oid"], "northpolehighelf_evil");
    EXPECT_EQ(rec["state"], "walking");
    // The finish is the sending time of 500 plus a walk of 28800 seconds.
    EXPECT_EQ(rec["ftime"], 500 + 28800);
    EXPECT_EQ(rec["lvl"], 1);
    EXPECT_EQ(login["rooster"][1]["qposition"], 0);
    EXPECT_EQ(login["rooster"][0]["qposition"], 1);
    EXPECT_EQ(login["rooster"][0]["act"], "outland");
    EXPECT_EQ(login["rooster"][0]["questId"], 1);
    EXPECT_EQ(login["rooster"][0]["zone"], "northpole");
}

// Ids run from 1 to 99999 and start over, passing those still listed. With 99998 used last and
// 99999, 1 and 2 listed, the search wraps and settles on 3; a negative counter starts again at 1.
TEST(OutlandSend, IdsWrapAndSkipListedOnes)
{
    struct Case {
        json last;
        json listed;
        int64_t expected;
    };
    const Case cases[] = {
        {nullptr, json::array(), 1},
        {41, json::array(), 42},
        {99999, json::array(), 1},
        {99999, json::array({{{"id", 1}}}), 2},
        {99998, json::array({{{"id", 99999}}, {{"id", 1}}, {{"id", 2}}}), 3},
        {-5, json::array(), 1},
    };
    for (const Case& c : cases) {
        json login = {{"outlands", c.listed}};
        // A null case stands for a save that has never sent anyone, so the key is left out
        // altogether.
        if (!c.last.is_null()) login["outlandsI"] = c.last;
        EXPECT_EQ(ol::nextExpeditionId(login), c.expected) << c.last << c.listed;
        // The id handed out is also stored as the last one used, so the next search starts behind
        // it.
        EXPECT_EQ(login["outlandsI"], c.expected);
    }
}

// The first visit on a new server day tops the zone's tickets up to 4: 1 becomes 4, while 6 stays
// 6. Without a server day nothing is refilled and no gift is due.
TEST(OutlandDaily, TicketsAndGiftByServerDay)
{
    struct Case {
        json day;        // ordinalDate of the save, null: not known yet
        json stored;     // the zone's refill and gift day
        double tickets;
        double ticketsAfter;
        bool giftDue;
    };
    const Case cases[] = {
        {nullptr, nullptr, 1, 1, false},       // no server day: no refill, no gift
        {nullptr, "2026-360", 0, 0, false},
        {"2026-361", nullptr, 1, 4, true},     // first visit
        {"2026-361", "2026-360", 1, 4, true},  // new day
        {"2026-361", "2026-360", 4, 4, true},
        {"2026-361", "2026-360", 6, 6, true},  // more than the daily count stays
        {"2026-361", "2026-361", 0, 0, false}, // same day
    };
    for (const Case& c : cases) {
        json login = json::object();
        if (!c.day.is_null()) login["ordinalDate"] = c.day;
        if (!c.stored.is_null()) {
            // The refill and the gift remember their days under separate keys, so that taking one
            // does not use up the other.
            login["tickets_halloween_date"] = c.stored;
            login["tickets_halloween_gift"] = c.stored;
        }
        World w;
        w.mats["tickets_halloween"] = c.tickets;
        ol::applyDailyTickets(login, "halloween", w.services());
        EXPECT_EQ(w.mats["tickets_halloween"], c.ticketsAfter) << c.day << c.stored << c.tickets;
        // The day is noted even when the stock was already full, so spending those tickets later
        // does not bring a second refill that day.
        if (!c.day.is_null()) EXPECT_EQ(login["tickets_halloween_date"], c.day);
        // Checked after the refill, which shows that the refill leaves the gift still to be taken.
        EXPECT_EQ(ol::giftDue(login, "halloween"), c.giftDue) << c.day << c.stored;
        // A second visit the same day never refills again.
        w.mats["tickets_halloween"] = 0;
        ol::applyDailyTickets(login, "halloween", w.services());
        EXPECT_EQ(w.mats["tickets_halloween"], 0);
    }
}

TEST(OutlandDaily, GiftOncePerDayForAPetOfTheZone)
{
    json login = {{"ordinalDate", "2026-361"}};
    World w;
    // A refused choice does not use up the day's gift, since the next call succeeds.
    EXPECT_FALSE(ol::takeGift(login, "halloween", "penguin", w.services())) << "a pet of the other zone";
    EXPECT_TRUE(ol::takeGift(login, "halloween", "sheep", w.services()));
    EXPECT_EQ(login["petparts"]["sheep"], 2);
    EXPECT_EQ(w.stats["halloween_gift"], 1);
    EXPECT_FALSE(ol::takeGift(login, "halloween", "sheep", w.services()));
    // The gift day is kept per zone, so halloween's gift leaves the one of northpole waiting.
    EXPECT_TRUE(ol::giftDue(login, "northpole"));
    login["ordinalDate"] = "2026-362";
    EXPECT_TRUE(ol::takeGift(login, "halloween", "sheep", w.services()));
    EXPECT_EQ(login["petparts"]["sheep"], 4);

    // The badge: tickets of both zones and one per due gift.
    w.mats["tickets_halloween"] = 2;
    w.mats["tickets_northpole"] = 3;
    // On this day the halloween gift is already taken, so only northpole adds one to the five
    // tickets.
    EXPECT_EQ(ol::badgeCount(login, w.services()), 2 + 3 + 1);
    // Without a server day no gift is due, and the badge falls back to the tickets alone.
    login.erase("ordinalDate");
    EXPECT_EQ(ol::badgeCount(login, w.services()), 5);
}

TEST(OutlandReset, RefusedBusyOrWithoutTicket)
{
    // Keys made only of digits are town quests; the other two are boss entries, one per zone. A
    // reset has to tell them apart by the key.
    const json entries = {{"1", {{"p", 3}}},
                          {"40", {{"p", 0}}},
                          {"halloweenvampire_old", {{"tryes", 1}, {"enemies", {{{"hp", 0}, {"hpmax", 8000}}}}}},
                          {"northpoleelf_evil", {{"tryes", 1}, {"enemies", {{{"hp", 10}, {"hpmax", 8000}}}}}}};
    struct Case {
        json outlands;
        double tickets;
        ol::ResetResult result;
    };
    // An expedition still on the list refuses the reset even when its fight is over, because it
    // has not been collected.
    const Case cases[] = {
        {json::array({{{"id", 1}, {"state", "end"}}}), 1, ol::ResetResult::Refused},
        {json::array(), 0, ol::ResetResult::NoTicket},
        {json::array(), 1, ol::ResetResult::Done},
    };
    for (const Case& c : cases) {
        json login = {{"quests", entries}, {"outlands", c.outlands}};
        World w;
        w.mats["tickets_northpole"] = c.tickets;
        // The northpole boss still has 10 hit points, so the zone that pays need not have a dead
        // boss. The ticket comes from this zone, although the bosses of both are cleared.
        EXPECT_EQ(ol::zoneReset(login, "northpole", w.services()), c.result);
        const bool done = c.result == ol::ResetResult::Done;
        // Only a finished reset costs a ticket; both refusals leave the stock as it was.
        EXPECT_EQ(w.mats["tickets_northpole"], done ? c.tickets - 1 : c.tickets);
        EXPECT_EQ(w.stats["tickets_northpole_reset"], done ? 1 : 0);
        // Both zones' bosses go; the town quests stay.
        EXPECT_EQ(login["quests"].size(), done ? 2u : 4u);
        EXPECT_EQ(login["quests"]["1"], json({{"p", 3}}));
    }
}

TEST(OutlandExpedition, RushPricesExperienceAndTimes)
{
    // One diamond for each full 20 seconds left: 28800 gives 1440, 40 gives 2 and 19 gives 0. A
    // finish already past costs nothing.
    EXPECT_EQ(ol::rushPrice(28800, 0), 1440);
    EXPECT_EQ(ol::rushPrice(1019, 1000), 0);
    EXPECT_EQ(ol::rushPrice(0, 1000), 0);
    EXPECT_EQ(ol::rushPrice(40, 0), 2);
    EXPECT_EQ(ol::timeLeft(10, 20), 0);
    // 3e10 does not fit into 32 bits, so a narrower type in between would spoil the result.
    EXPECT_EQ(ol::timeLeft(3e10, 0), 3e10) << "64-bit times";

    // The three values fit 10 * sqrt(lvl + 1), rounded up to a tenth: level 1 gives 14.142, so
    // 14.2, while level 3 gives exactly 20.
    EXPECT_DOUBLE_EQ(ol::expeditionXp(1), 14.2);
    EXPECT_DOUBLE_EQ(ol::expeditionXp(0), 10);
    EXPECT_DOUBLE_EQ(ol::expeditionXp(3), 20) << "an exact tenth stays itself";
    struct Case {
        double xp, exp, expected;
    };
    // The second number is a bonus in percent and the result is rounded up to a tenth: 14.2 * 1.3
    // = 18.46 gives 18.5, and 0.7 * 1.1 = 0.77 gives 0.8. An exact tenth such as 0.1 must not be
    // pushed up by binary rounding error.
    const Case cases[] = {{14.2, 0, 14.2}, {14.2, 30, 18.5}, {14.2, 50, 21.3}, {0, 30, 0}, {0.1, 0, 0.1}, {0.7, 10, 0.8}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ol::heroXp(c.xp, c.exp), c.expected) << c.xp << " " << c.exp;
}

TEST(OutlandPrestige, DropsExpeditionsAndFreesTheirHeroes)
{
    // Town quests and expeditions number themselves separately, so all four heroes can carry
    // questId 4. The zone field is what marks a hero as belonging to an expedition.
    json login = {{"outlands", json::array({{{"id", 4}}})},
                  {"rooster", json::array({{{"act", "outland"}, {"questId", 4}, {"zone", "halloween"}},
                                           {{"act", "done"}, {"questId", 4}},  // a town quest's hero
                                           {{"act", "done"}, {"questId", 4}, {"zone", "halloween"}},
                                           {{"act", "quest"}, {"questId", 4}}})}};
    ol::dropExpeditions(login);
    EXPECT_TRUE(login["outlands"].empty());
    EXPECT_EQ(login["rooster"][0]["act"], "rest");
    // The zone has to go along with the act, or the hero would be taken for an expedition's hero
    // on a later town quest.
    EXPECT_FALSE(login["rooster"][0].contains("zone"));
    EXPECT_EQ(login["rooster"][1]["act"], "done");
    EXPECT_EQ(login["rooster"][2]["act"], "rest");
    EXPECT_EQ(login["rooster"][3]["act"], "quest");
}

} // namespace

namespace {

// A walking expedition of two heroes against the first halloween boss, sent at second 1000.
struct Trip {
    World w;
    json login = {{"rooster", json::array({{{"act", "rest"}, {"xp", 0}, {"exp", 30}, {"uid", "b"}},
                                           {{"act", "rest"}, {"xp", 5}, {"uid", "a"}},
                                           {{"act", "rest"}, {"uid", "c"}}})}};
    // Points into login, which sentParty fills. A copied Trip would still point into the first
    // one, so use it in place.
    json* rec = nullptr;
    Trip()
    {
        const json& zone = ol::zones()[0];
        // Hero "a" is sent ahead of "b", the reverse of their roster order, so a test can tell
        // sending order from roster order. Hero "c" stays behind.
        rec = &ol::sentParty(login, {&login["rooster"][1], &login["rooster"][0]}, zone["quests"][0], zone, 1000,
                             w.services());
    }
    // With true the search also finds heroes already marked done, which the collection needs after
    // the fight has ended.
    std::vector<json*> party() { return ol::expeditionParty(login, *rec, true); }
};

TEST(OutlandExpedition, PartyInSendingOrder)
{
    Trip t;
    auto party = t.party();
    ASSERT_EQ(party.size(), 2u);
    EXPECT_EQ((*party[0])["uid"], "a");
    EXPECT_EQ((*party[1])["uid"], "b");
    // Without the flag a hero marked done is passed over, which leaves one of the two.
    t.login["rooster"][1]["act"] = "done";
    EXPECT_EQ(ol::expeditionParty(t.login, *t.rec).size(), 1u) << "restore takes walking heroes only";
}

TEST(OutlandExpedition, RushesWithTicketOrDiamonds)
{
    {
        Trip t;
        // Without a ticket the rush is refused and the progress stays at 0.
        EXPECT_FALSE(ol::ticketRush(*t.rec, t.w.services()));
        EXPECT_EQ((*t.rec)["p"], 0);
        t.w.mats["tickets_halloween"] = 1;
        EXPECT_TRUE(ol::ticketRush(*t.rec, t.w.services()));
        EXPECT_EQ(t.w.mats["tickets_halloween"], 0);
        EXPECT_EQ((*t.rec)["p"], 100);
        EXPECT_EQ((*t.rec)["ftime"], 0);
        EXPECT_FALSE(t.rec->contains("rushed"));
    }
    struct Case {
        double now, diamonds;
        bool rushed;
        double price;
    };
    const Case cases[] = {
        {1000, 1439, false, 1440}, // 28800 s left: 1440 diamonds
        {1000, 1440, true, 1440},
        {1000 + 28800 - 19, 0, true, 0}, // under 20 s left: free
    };
    for (const Case& c : cases) {
        Trip t;
        t.w.mats["diamonds"] = c.diamonds;
        EXPECT_EQ(ol::diamondRush(*t.rec, c.now, t.w.services()), c.rushed) << c.now << " " << c.diamonds;
        // The price leaves the stock only if the rush went through; with 1439 diamonds against
        // 1440 nothing is taken.
        EXPECT_EQ(t.w.mats["diamonds"], c.rushed ? c.diamonds - c.price : c.diamonds);
        if (c.rushed) {
            EXPECT_EQ((*t.rec)["rushed"], c.price);
            EXPECT_LT((*t.rec)["ftime"].get<double>(), c.now - 1e10);
        } else {
            EXPECT_EQ((*t.rec)["p"], 0);
        }
    }
}

TEST(OutlandExpedition, WinPaysLootAndExperienceOnce)
{
    Trip t;
    auto party = t.party();
    // Completing settles the result: state, experience, the win count and the heroes' act. The
    // loot and the heroes' own experience wait for the collection.
    ol::completeExpedition(*t.rec, true, party, t.w.services());
    EXPECT_EQ((*t.rec)["state"], "end");
    EXPECT_DOUBLE_EQ((*t.rec)["xp"].get<double>(), 14.2);
    EXPECT_EQ(t.login["rooster"][0]["act"], "done");
    EXPECT_EQ(t.w.stats["halloween_win"], 1);
    ASSERT_TRUE(ol::collectExpedition(t.login, *t.rec, t.party(), t.w.services()));
    EXPECT_EQ(t.login["petparts"]["rabbit"], 2);
    EXPECT_EQ(t.w.mats["diamonds"], 1);
    // Hero "b" has a bonus of 30 percent, so 14.2 * 1.3 = 18.46 becomes 18.5. Hero "a" has no exp
    // field and gets the plain 14.2 on top of his 5.
    EXPECT_DOUBLE_EQ(t.login["rooster"][0]["xp"].get<double>(), 18.5);
    EXPECT_DOUBLE_EQ(t.login["rooster"][1]["xp"].get<double>(), 5 + 14.2);
    EXPECT_EQ(t.login["rooster"][0]["act"], "rest");
    EXPECT_EQ(t.login["rooster"][2].value("xp", 0.0), 0) << "a hero of no party";
    // The collection marks the record instead of erasing it here, so the pointer can still be read
    // afterwards.
    EXPECT_TRUE((*t.rec)["dead"].get<bool>());
}

TEST(OutlandExpedition, LossOrRestartPaysNoExperience)
{
    {
        Trip t;
        json* entry = ol::getOutlandEntry(t.login, *t.rec);
        (*entry)["enemies"][0]["hp"] = 4321;
        // Collecting is refused until the state is end, so a walking party can neither be paid nor
        // sent home.
        EXPECT_FALSE(ol::collectExpedition(t.login, *t.rec, t.party(), t.w.services())) << "still walking";
        ol::completeExpedition(*t.rec, false, t.party(), t.w.services());
        EXPECT_EQ((*t.rec)["xp"], 0);
        ASSERT_TRUE(ol::collectExpedition(t.login, *t.rec, t.party(), t.w.services()));
        // After a loss not even an empty petparts object is created.
        EXPECT_FALSE(t.login.contains("petparts"));
        EXPECT_EQ(t.w.mats["diamonds"], 0);
        EXPECT_EQ(t.login["rooster"][1]["xp"], 5);
        EXPECT_EQ(t.login["rooster"][1]["act"], "rest");
        EXPECT_EQ((*entry)["enemies"][0]["hp"], 4321) << "the boss keeps its wounds";
    }
    {
        // Ended before a restart: the row has no party, the loot is still paid.
        Trip t;
        ol::completeExpedition(*t.rec, true, t.party(), t.w.services());
        // An empty party is allowed: the parts go to the account and are paid as usual, while the
        // experience has no hero to go to and hero "a" keeps his 5.
        ASSERT_TRUE(ol::collectExpedition(t.login, *t.rec, {}, t.w.services()));
        EXPECT_EQ(t.login["petparts"]["rabbit"], 2);
        EXPECT_EQ(t.login["rooster"][1]["xp"], 5);
    }
}

} // namespace
