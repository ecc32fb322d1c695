// Battle logs: keys by kind and record, temporary keys, once-only notes, clearing.
#include "battles/rules/BattleLog.h"
#include "battles/rules/LogText.h"
#include "battles/rules/QuestCatalogue.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

using kv::battle::BattleLogs;
using kv::battle::json;
using kv::battle::LogKind;

// A login with two outland records, one with a number for its id and one with text. It is linked
// before a test looks up a quest, because quest(i) dereferences the pointer it gets without a
// check.
struct LogKit {
    json login;
    std::vector<std::string> console;
    BattleLogs logs{[this](const std::string& s) { console.push_back(s); }};
    LogKit()
    {
        login = {{"outlands", json::array({{{"id", 3}}, {{"id", "x9"}}})}};
        kv::battle::linkQuestSaves(login);
    }
    json& quest(int i) { return *kv::battle::questSaveRecord(login, i); }
    json& outland(size_t i) { return login["outlands"][i]; }
};

TEST(BattleLog, KeysByWhereTheRecordLives)
{
    LogKit k;
    EXPECT_EQ(k.logs.getQuestSid(k.login, k.quest(7)).key, "7");
    EXPECT_EQ(k.quest(7)["sid"], 7);
    EXPECT_EQ(k.logs.getQuestSid(k.login, k.quest(7)).kind, LogKind::Quest);
    // The key comes from the id field, not from the place in the array: index 0 holds id 3.
    EXPECT_EQ(k.logs.getQuestSid(k.login, k.outland(0)).key, "3");
    EXPECT_EQ(k.logs.getQuestSid(k.login, k.outland(0)).kind, LogKind::Outland);
    EXPECT_EQ(k.logs.getQuestSid(k.login, k.outland(1)).key, "x9");
    // A stored key of an earlier run stays, whatever the record's place.
    k.quest(2)["sid"] = "2";
    EXPECT_EQ(k.logs.getQuestSid(k.login, k.quest(2)).key, "2");
    json arena = {{"sid", 5}};
    EXPECT_EQ(k.logs.getQuestSid(k.login, arena).key, "5");
}

TEST(BattleLog, TemporaryKeysCountFrom124EveryRun)
{
    LogKit k;
    json a = json::object(), b = json::object();
    EXPECT_EQ(k.logs.getQuestSid(k.login, a).key, "temp124");
    EXPECT_EQ(k.logs.getQuestSid(k.login, b).key, "temp125");
    // Asking again for a record gives its first key and uses up no number.
    EXPECT_EQ(k.logs.getQuestSid(k.login, a).key, "temp124");
    k.logs.logs_add(k.login, nullptr, "lost");
    json c = json::object();
    EXPECT_EQ(k.logs.getQuestSid(k.login, c).key, "temp127") << "a line without a record used 126";
    // The counter belongs to the BattleLogs object, so a second one starts again at 124.
    BattleLogs nextRun;
    json d = json::object();
    EXPECT_EQ(nextRun.getQuestSid(k.login, d).key, "temp124");
}

TEST(BattleLog, OnceOnlyNotesAndClearing)
{
    LogKit k;
    json& q = k.quest(1);
    // A record with no log yet gives null, while a cleared log gives an empty list, so a reader
    // has to check for null first.
    EXPECT_EQ(k.logs.logs_get(k.login, q), nullptr);
    k.logs.logs_add_once(k.login, q, "Critical hit!");
    k.logs.logs_add_once(k.login, q, "Critical hit!");
    k.logs.logs_add(k.login, &q, "A hit");
    ASSERT_NE(k.logs.logs_get(k.login, q), nullptr);
    EXPECT_EQ(*k.logs.logs_get(k.login, q), (std::vector<std::string>{"Critical hit!", "A hit"}));
    k.logs.logs_clear(k.login, q, "restart_manual");
    EXPECT_EQ(k.console.back(), "clear! restart_manual");
    ASSERT_NE(k.logs.logs_get(k.login, q), nullptr);
    EXPECT_TRUE(k.logs.logs_get(k.login, q)->empty());
    // Clearing also forgets the once-only notes, so the same text can be written again.
    k.logs.logs_add_once(k.login, q, "Critical hit!");
    EXPECT_EQ(k.logs.logs_get(k.login, q)->size(), 1u);
}

TEST(BattleLog, QuestAndExpeditionOfOneNumberKeepTwoLogs)
{
    LogKit k;
    // Both records have the key "3"; only the kind keeps their lines apart.
    k.logs.logs_add(k.login, &k.quest(3), "at the quest");
    k.logs.logs_add(k.login, &k.outland(0), "in the outland");
    EXPECT_EQ(*k.logs.logs_get(k.login, k.quest(3)), std::vector<std::string>{"at the quest"});
    EXPECT_EQ(*k.logs.logs_get(k.login, k.outland(0)), std::vector<std::string>{"in the outland"});
    k.logs.logs_clear(k.login, k.outland(0), "hero_added_extra");
    EXPECT_EQ(*k.logs.logs_get(k.login, k.quest(3)), std::vector<std::string>{"at the quest"});
    // A replaced save record (a cloud load) reaches the same log by its key.
    json copy = k.login;
    k.login = copy;
    EXPECT_EQ(*k.logs.logs_get(k.login, k.quest(3)), std::vector<std::string>{"at the quest"});
}

TEST(BattleLog, TemplatesFillInOnePass)
{
    using kv::battle::fillLog;
    // Inserted text is not searched again. Filling the names one after another would turn UNIT
    // into TARGET, then DMG, then 7, and give "7 attacked 7 (7".
    EXPECT_EQ(fillLog("UNIT attacked TARGET (DMG", {{"UNIT", "TARGET"}, {"TARGET", "DMG"}, {"DMG", "7"}}),
              "TARGET attacked DMG (7");
    // A value goes in as it is, even where a regex replacement would read $1 as a group.
    EXPECT_EQ(fillLog("Found ENEMY", {{"ENEMY", "$1 \\0 &"}}), "Found $1 \\0 &");
    EXPECT_EQ(kv::battle::plainName("%y%Gold%y%"), "yGoldy");
}

} // namespace
} // namespace kvtest
