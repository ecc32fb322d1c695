// Error reports end to end: unhandled errors caught at the frame's boundaries and `reportBug`
// filed in the error-report database of the stand-in, stamped with its time.
#include "StandInFixture.h"

#include "online/ostrelBugtracker.h"
#include "toolkit/ostrelMsgs.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using kv::OstrelBugtracker;
using kvserver::Fault;
using kvserver::json;

namespace {

class BugReports : public kvtest::StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        server.setClock([] { return int64_t(1700000000777); });
    }
    // The reports filed, in the order they were made (push ids sort in making order).
    std::vector<json> reports()
    {
        json node = server.snapshot("bugs")["bugs"]["kavor_vensik"]["0_895"];
        std::vector<json> out;
        if (node.is_object())
            for (auto it = node.begin(); it != node.end(); ++it) out.push_back(it.value());
        return out;
    }
    void throwOnNextFrame(const std::string& what)
    {
        game().runtime().timers.after(0, [what] { throw std::runtime_error(what); });
    }
    bool toastShown(const std::string& text)
    {
        for (const auto& t : game().ostrelMsgs->toasts())
            if (t.text == text) return true;
        return false;
    }
};

} // namespace

TEST_F(BugReports, FirstUnhandledErrorIsPostedWithItsStackThenOnlyReportBug)
{
    startGame(onlineOptions());
    EXPECT_EQ(game().ostrelBugtracker->node(), "bugs/kavor_vensik/0_895/");
    throwOnNextFrame("first fault");
    game().frame();
    throwOnNextFrame("second fault");
    game().frame();
    ASSERT_TRUE(settle());
    game().kavor.reportBug("confirmation without follow-up");
    ASSERT_TRUE(settle());

    auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["text"], "first fault");
    EXPECT_NE(r[0]["stack"].get<std::string>().find("caught at "), std::string::npos);
    EXPECT_EQ(r[1]["text"], "confirmation without follow-up");
    EXPECT_FALSE(r[1].contains("stack"));
    for (const auto& rec : r) {
        EXPECT_EQ(rec["version"], "0.895");
        EXPECT_EQ(rec["build"], "linux");
        EXPECT_EQ(rec["timestamp"], 1700000000777);
    }
    EXPECT_TRUE(consoleHas("second fault"));
    EXPECT_FALSE(game().ostrelBugtracker->reportFlag());
    // The report goes to the folder's own document, the stamp under the new push id.
    auto log = server.requests();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].path, "/bugs.db/bugs/kavor_vensik/0_895/.json");
    EXPECT_EQ(log.back().method, "PUT");
    EXPECT_EQ(log.back().body, R"({".sv":"timestamp"})");
}

TEST_F(BugReports, EveryBoundaryCatchesAndTheGameGoesOn)
{
    startGame(onlineOptions());
    int ticksAfter = 0;
    game().inputListeners.push_back([](const kv::InputEvent&) { throw std::runtime_error("in input"); });
    game().input().push(kv::KeyEvent{kv::KeyPhase::down, "F9"});
    game().frame();
    game().http().request({"GET", server.baseUrl() + "ztime2.php"},
                          [](const kv::HttpResponse&) { throw std::logic_error("in callback"); });
    ASSERT_TRUE(waitFor([&] { return consoleHas("in callback"); }));
    game().runtime().frameListeners.add([](double) { throw std::runtime_error("in listener"); });
    game().frame();
    game().runtime().timers.every(1, [&] { ++ticksAfter; });
    for (int i = 0; i < 3; ++i) frames(1);
    EXPECT_EQ(ticksAfter, 3);
    for (const char* what : {"in input", "in callback", "in listener"}) EXPECT_TRUE(consoleHas(what)) << what;
    ASSERT_TRUE(settle());
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0]["text"], "in input");
}

TEST_F(BugReports, AnswersWithoutPushIdAndFailedPostsLeaveNoStamp)
{
    startGame(onlineOptions());
    server.addFault("/bugs.db/bugs", {Fault::Kind::Garbage, 0, 0, "", 1});
    game().kavor.reportBug("garbage answer");
    ASSERT_TRUE(settle());
    server.addFault("/bugs.db/bugs", {Fault::Kind::Status, 0, 200, R"({"name":"a/../../x"})", 1});
    game().kavor.reportBug("bad name");
    ASSERT_TRUE(settle());
    auto r = reports();
    ASSERT_EQ(r.size(), 1u);  // the garbage answer's record was stored, without its stamp
    EXPECT_FALSE(r[0].contains("timestamp"));

    server.addFault("/bugs.db/bugs", {Fault::Kind::Close, 0, 0, "", -1});
    throwOnNextFrame("lost fault");
    game().frame();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(consoleHas("Network error!"));
    server.clearFaults();
    throwOnNextFrame("later fault");
    game().frame();
    ASSERT_TRUE(settle());
    EXPECT_EQ(reports().size(), 1u);  // a failed first report is not replaced by a later error
}

TEST_F(BugReports, ReportsAreCappedScrubbedAndNotRepeatedEndlessly)
{
    startGame(onlineOptions());
    game().kavor.reportBug(std::string(5000, 'x'));
    game().kavor.reportBug("load failed(0.895): user_id=ann&pin=1234&sid=0 via https://ann:hunter2@host/x\x01");
    for (int i = 0; i < 6; ++i) game().kavor.reportBug("same again");
    ASSERT_TRUE(settle());
    // Sent side by side, so they may arrive in any order.
    std::multiset<std::string> texts;
    for (const auto& rec : reports()) texts.insert(rec["text"].get<std::string>());
    EXPECT_EQ(texts.size(), 2u + OstrelBugtracker::maxRepeats);
    EXPECT_EQ(texts.count(std::string(OstrelBugtracker::maxTextChars, 'x')), 1u);
    EXPECT_EQ(texts.count("load failed(0.895): user_id=ann&pin=***&sid=0 via https://***@host/x"), 1u);
    EXPECT_EQ(texts.count("same again"), size_t(OstrelBugtracker::maxRepeats));
}

TEST_F(BugReports, WithoutGameNameOrDatabaseNothingIsPosted)
{
    auto o = onlineOptions();
    o.services["gameName"] = "";
    startGame(o);
    EXPECT_TRUE(toastShown("game name is not set!"));
    game().kavor.reportBug("nowhere to go");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server.snapshot("bugs").is_null());

    auto off = onlineOptions();
    off.services["errorReportsDatabase"] = "";
    startGame(off);
    EXPECT_FALSE(toastShown("game name is not set!"));
    throwOnNextFrame("offline fault");
    game().frame();
    EXPECT_TRUE(consoleHas("offline fault"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server.snapshot("bugs").is_null());
}

TEST(BugReportIds, VersionIdsAndReportTexts)
{
    struct Case {
        const char* version;
        const char* id;
    } ids[] = {{"0.895", "0_895"}, {"1.2.3", "1_2_3"}, {"2", "2"}, {"Beta 1.0", "beta_1_0"}};
    for (const auto& c : ids) EXPECT_EQ(OstrelBugtracker::versionId(c.version), c.id) << c.version;
    struct Text {
        const char* in;
        const char* out;
    } texts[] = {
        {"plain words", "plain words"},
        {"PIN=9999 and token=abc.def", "PIN=*** and token=***"},
        {"pin=", "pin="},
        {"line one\nline\ttwo\x7f", "line one\nline two"},
    };
    for (const auto& t : texts) EXPECT_EQ(OstrelBugtracker::reportText(t.in, 100), t.out) << t.in;
}
