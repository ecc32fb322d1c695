// Cloud saves against the stand-in's cloud-save scripts: the exact bodies, refusals, answers,
// the comparison box, confirming and cancelling, and the hourly upload.
#include "StandInFixture.h"

#include "online/mainCloud.h"
#include "platform/io/Base64.h"
#include "toolkit/modalBox.h"
#include "toolkit/ostrelMsgs.h"

#include <gtest/gtest.h>

#include <fstream>

using kv::CloudSaves;
using kvserver::Fault;
using kvserver::json;

namespace {

class CloudTest : public kvtest::StandInFixture {
protected:
    // Starts a game whose settings hold that name and PIN, in this fixture's documents folder or
    // in another one (another device).
    kv::Game& play(const std::string& name = "Ann Smith", const std::string& pin = "4321",
                   const kvtest::TempDir* device = nullptr)
    {
        json settings = json::object();
        // An empty name or PIN leaves its key out, so the game meets a missing setting and not an
        // empty text.
        if (!name.empty()) settings["playerName"] = name;
        if (!pin.empty()) settings["playerPIN"] = pin;
        auto o = onlineOptions();
        if (device) {
            // Documents folder and settings file must name the same device, otherwise the game
            // would start without the name and PIN.
            o.documentsDir = device->path();
            std::ofstream(device->path() / "settings.json") << settings.dump();
        } else {
            writeSettings(settings);
        }
        startGame(o);
        frames(40);
        // A town that has been saved once carries its version, as every played one does.
        game().saveGame();
        frames(1);
        settle();
        // Cleared last, after settle(), so that a test's request count starts at zero whatever the
        // start of the game sent.
        server.clearRequests();
        return game();
    }
    CloudSaves& cloud() { return static_cast<CloudSaves&>(*game().mainCloud); }
    bool toast(const std::string& text)
    {
        for (const auto& t : game().ostrelMsgs->toasts())
            if (t.text == text) return true;
        return false;
    }
    int toastsStarting(const std::string& text)
    {
        int n = 0;
        // rfind with start 0 can match only at position 0, which makes it a prefix test:
        // "uploading(0): failed" counts, the same words further in do not.
        for (const auto& t : game().ostrelMsgs->toasts())
            if (t.text.rfind(text, 0) == 0) ++n;
        return n;
    }
    // Gives the box last in the list of open ones, or null when none is open. Tests wait on that
    // null to learn when a download has brought up its question.
    std::shared_ptr<kv::SquareBox> box()
    {
        auto open = game().modalBox->openBoxes();
        return open.empty() ? nullptr : open.back();
    }
    void tap(const kv::BtnPtr& b)
    {
        // Turns the button's own origin into content coordinates and taps there, so the press goes
        // in by position, as a finger would, and the box has to be ready to take it.
        auto p = b->object()->localToContent(0, 0);
        tapAt(p.x, p.y);
    }
    // A save whose Base64 text holds "+" and "/".
    void markTown(const std::string& mark) { game().login["note"] = mark + "~~~~?\?>>"; }
};

} // namespace

TEST_F(CloudTest, UploadSendsTheExactBodyAndTheSaveComesBackWhole)
{
    play();
    markTown("first");
    // A debug key put in on purpose: the upload has to take it out of the live town, not merely
    // out of the text it sends.
    game().login["debug_test"] = true;
    cloud().saveCloud();
    EXPECT_TRUE(cloud().busy());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(toast(game().get_txt("cloud_synced")));
    EXPECT_FALSE(game().login.contains("debug_test"));
    EXPECT_EQ(game().login["build"], "linux");

    auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/kvsaves/save.php");
    EXPECT_EQ(log[0].headers.count("content-type"), 0u);
    // The town is dumped after the upload, so the match below also shows that the build mark and
    // the dropped debug key were already in place when the body was made.
    std::string text = kv::js::dump(game().login);
    std::string b64 = kv::base64::encode(text);
    // Guards the two checks below: without a "+" in the text they could not tell a raw body from a
    // percent-encoded one.
    ASSERT_NE(b64.find('+'), std::string::npos);
    EXPECT_EQ(log[0].body, "user_id=ann smith&pin=4321&sid=0&save=" + b64);
    // The slot is filed under the lower-case name, and its text must equal what was sent to the
    // last byte. A "+" that form decoding had turned into a space would show here.
    EXPECT_EQ(server.saveSlots()["ann smith"]["save"], b64);
    // Nothing of the name or PIN on the console.
    for (const auto& line : console) {
        EXPECT_EQ(line.find("4321"), std::string::npos) << line;
        EXPECT_EQ(line.find("ann smith"), std::string::npos) << line;
    }
}

TEST_F(CloudTest, RefusalsSendNothing)
{
    // Each row spoils just one of the two fields. "&" would start a new field in the form body,
    // while "+" and "%" change their meaning when a form is decoded, so such names and PINs are
    // turned down rather than escaped.
    struct Case {
        std::string name, pin, toast;
    } cases[] = {
        {"", "4321", "Player Name not defined."},
        {CloudSaves::defaultName, "4321", "Player Name not defined."},
        {"ann&pin=1", "4321", "Player Name not defined."},
        {"ann+bob", "4321", "Player Name not defined."},
        {"Ann Smith", "", "Player PIN not defined."},
        {"Ann Smith", CloudSaves::defaultPin, "Player PIN not defined."},
        {"Ann Smith", "12%3", "Player PIN not defined."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.pin);
        play(c.name, c.pin);
        cloud().saveCloud();
        cloud().loadCloud();
        EXPECT_TRUE(toast(c.toast));
        // A refused call must not leave the busy mark behind, or later transfers would be held up
        // by one that never began.
        EXPECT_FALSE(cloud().busy());
        ASSERT_TRUE(settle());
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST_F(CloudTest, FailedUploadsAreNeverReportedAsSynced)
{
    play();
    // Status and text each have to be good: a 500 fails although its text is "ok", and a 200 fails
    // when its text tells of an error. The last number is how often the fault strikes, with -1 for
    // every time, needed for the closed connection because curl may send again.
    Fault faults[] = {
        {Fault::Kind::Status, 0, 500, "ok", 1},
        {Fault::Kind::Status, 0, 200, "error: wrong pin", 1},
        {Fault::Kind::Close, 0, 0, "", -1},
    };
    for (const auto& f : faults) {
        server.clearFaults();
        server.addFault("/kvsaves/save.php", f);
        // The three faults give toasts with the same start, so the count must grow by one per
        // round. Looking for the mere presence of one would pass on the toast of an earlier round.
        int before = toastsStarting("uploading(0): failed, true, ");
        cloud().saveCloud();
        ASSERT_TRUE(settle());
        EXPECT_EQ(toastsStarting("uploading(0): failed, true, "), before + 1) << f.body;
        EXPECT_FALSE(toast(game().get_txt("cloud_synced")));
    }
    // One request at a time.
    server.clearFaults();
    // The 200 ms delay keeps the first upload under way while the next two calls arrive. Both of
    // those have to be dropped, not queued, as settle() would otherwise let them go out too.
    server.addFault("/kvsaves/save.php", {Fault::Kind::Delay, 200, 0, "", 1});
    server.clearRequests();
    cloud().saveCloud();
    cloud().saveCloud();
    cloud().loadCloud();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CloudTest, AnswerClassification)
{
    // The first three bytes are skipped whatever they are, and "error" in either case counts only
    // within the next 20. With 15 letters before it the word ends at 15 + 5 = 20 and is found;
    // with 16 it ends at 21 and is not. The BOM is a literal of its own because "\xBF" would take
    // the "e" of "error" as another hex digit. The two-byte row is shorter than the skipped part
    // and must still be handled.
    struct Case {
        std::string file;
        bool error;
    } cases[] = {
        {"\xEF\xBB\xBF" "error: wrong pin", true},
        {"xyzSome ERROR here", true},
        {"abc" + std::string(15, 'A') + "Error", true},   // "error" ends at byte 20
        {"abc" + std::string(16, 'A') + "error", false},  // one byte beyond
        {"abceyJhIjoxfQ==", false},
        {"ab", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CloudSaves::classify(c.file).error, c.error) << c.file;
    EXPECT_EQ(CloudSaves::classify("123rest").text, "rest");
}

TEST_F(CloudTest, DownloadComparesThenLoadsThroughTheNormalPath)
{
    kvtest::TempDir firstDevice;
    play("Ann Smith", "4321", &firstDevice);
    game().login["money"] = 1500;
    game().login["castle_lvl"] = 3;
    game().login["loadcounter"] = 4;
    markTown("cloud town");
    cloud().saveCloud();
    ASSERT_TRUE(settle());
    // Copied after settle(), because the upload itself edits the town, for instance its build
    // mark.
    json uploaded = game().login;

    // Another device, the same name and PIN.
    play("ANN SMITH", "4321");
    game().login["money"] = 7;
    game().login.erase("castle_lvl");
    cloud().loadCloud();
    ASSERT_TRUE(waitFor([&] { return box() != nullptr; }));
    auto b = box();
    std::vector<std::string> lines;
    for (const auto& t : b->lines) lines.push_back(t->text());
    // First argument is the town in play, second the downloaded one. The result is optional, so it
    // is tested before use.
    auto expected = cloud().comparisonLines(game().login, uploaded);
    ASSERT_TRUE(expected);
    EXPECT_EQ(lines, *expected);
    // Left of the arrows stands what the player has now, right of them what the download would
    // bring.
    EXPECT_EQ(lines[1], game().get_txt("money") + ": 7 >>> 1500");
    EXPECT_EQ(lines.size(), 5u);  // no castle line: this town has no castle level
    // Both files are already on disk while the box is still open, before the player has agreed to
    // anything.
    EXPECT_TRUE(docExists("save01.cloud"));
    EXPECT_TRUE(docExists("cloud_load.txt"));

    frames(40);  // past the loading box's fade
    tap(b->okBtn);
    EXPECT_EQ(game().login["note"], uploaded["note"]);
    EXPECT_EQ(game().login["money"], 1500);
    EXPECT_EQ(game().login["loadcounter"], 5);  // raised once, by the load
    // The loaded town must also have reached the save file, not only memory.
    EXPECT_EQ(readSave()["note"], uploaded["note"]);
}

TEST_F(CloudTest, CancelKeepsTheTownAndBadDownloadsAreReported)
{
    play();
    markTown("mine");
    cloud().saveCloud();
    ASSERT_TRUE(settle());
    // The town goes on living meanwhile (the tavern turns over): what a load would replace is
    // what must stay.
    auto kept = [&] {
        json& l = game().login;
        // Four values in an array. The load counter is among them because a cancelled load must
        // not count as a load.
        return json{l["note"], l["money"], l["diamonds"], kv::js::num(l, "loadcounter")};
    };
    json before = kept();
    cloud().loadCloud();
    ASSERT_TRUE(waitFor([&] { return box() != nullptr; }));
    frames(40);
    tap(box()->cancelBtn);
    EXPECT_EQ(kept(), before);

    // The rows fail at successive stages: the Base64, the JSON, the missing version, and money
    // given as text where a number belongs.
    struct Case {
        std::string save;
        bool reported;
    } cases[] = {
        {"not base64 at all!", true},
        {kv::base64::encode("{not json"), true},
        {kv::base64::encode(R"({"money":1,"diamonds":2,"unlocks":{}})"), true},  // no version
        {kv::base64::encode(R"({"version":"0.9","money":"lots","diamonds":2,"unlocks":{}})"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.save);
        server.clearFaults();
        // The 300 extra letters make the answer longer than the 200 characters a report may carry
        // after its prefix, so the limit tested below really comes into play.
        server.addFault("/kvsaves/load.php", {Fault::Kind::Status, 0, 200, "\xEF\xBB\xBF" + c.save + std::string(300, 'Q'), 1});
        cloud().loadCloud();
        ASSERT_TRUE(settle());
        EXPECT_TRUE(toast("smt went wrong"));
        EXPECT_EQ(kept(), before);
    }
    // The version 0.895 becomes "0_895" because a database key may not hold a dot. Four entries
    // mean one report for each bad download and none for the cancelled one.
    json bugs = server.snapshot("bugs")["bugs"]["kavor_vensik"]["0_895"];
    ASSERT_EQ(bugs.size(), 4u);
    for (auto it = bugs.begin(); it != bugs.end(); ++it) {
        std::string text = it.value()["text"];
        EXPECT_EQ(text.rfind("load failed(0.895): ", 0), 0u) << text;
        EXPECT_LE(text.size(), std::string("load failed(0.895): ").size() + 200) << text;
    }
    server.clearFaults();
    // An answer that is itself an error message is shown to the player in its own words, unlike
    // the broken saves above.
    server.addFault("/kvsaves/load.php", {Fault::Kind::Status, 0, 200, "\xEF\xBB\xBF" "Error: no save here", 1});
    cloud().loadCloud();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(toast("Error: no save here"));
}

TEST_F(CloudTest, HourlyUploadStartsOnlyPastTheHour)
{
    json settings = {{"playerName", "Ann Smith"}, {"playerPIN", "4321"}, {"cloudautosave", true}};
    writeSettings(settings);
    startGame(onlineOptions());
    ASSERT_TRUE(settle());
    server.clearRequests();
    double stamp = *game().mainGroup.autosavecloudtime;
    // Brings the timer to exactly stamp + 3600000 ms. With a stamp of 5000 and a timer at 5200 the
    // step is 3599800. At equality nothing may go out; one millisecond later the upload starts.
    advance(stamp + 3600000 - game().getTimer());
    game().frame();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server.requests().empty());
    advance(1);
    game().frame();
    ASSERT_TRUE(settle());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/kvsaves/save.php");
}

TEST_F(CloudTest, ImplausibleTimesAreClampedRealOnesKept)
{
    play();
    // The checks below compare with this value exactly, so the game's clock must stand still until
    // validated() has run.
    double now = game().getSeconds();
    const double trip = 600;
    game().quests = {json{{"tag", "Quest 1"}, {"time", trip}}, json{{"tag", "Quest 2"}, {"time", trip}}};
    // The first quest starts 5000 s in the future and is moved to now, ending at now + 600. The
    // second began 10 s ago and ends 590 s from now, which fits a 600 s trip, so it stays as it
    // is.
    json rec = {{"version", "0.895"}, {"money", 1}, {"diamonds", 1}, {"unlocks", json::object()},
                {"quests", json::array({{{"stime", now + 5000}, {"ftime", now + 99999999}},
                                        {{"stime", now - 10}, {"ftime", now - 10 + trip}}})}};
    auto fit = cloud().validated(rec);
    ASSERT_TRUE(fit);
    EXPECT_EQ((*fit)["quests"][0]["stime"], now);
    EXPECT_EQ((*fit)["quests"][0]["ftime"], now + trip);
    EXPECT_EQ((*fit)["quests"][1], rec["quests"][1]);
    // A field with an unfit value is dropped by itself and the rest of the record stays usable.
    // Both values here would climb out of the place they are meant to point into.
    json paths = rec;
    paths["login_scores_id"] = "../../scores";
    paths["avatar"] = "/etc/passwd";
    auto cleaned = cloud().validated(paths);
    ASSERT_TRUE(cleaned);
    EXPECT_FALSE(cleaned->contains("login_scores_id"));
    EXPECT_FALSE(cleaned->contains("avatar"));
    paths["login_scores_id"] = "-Nabc_12";
    paths["avatar"] = "image/unitsFaces/elf.png";
    cleaned = cloud().validated(paths);
    EXPECT_EQ((*cleaned)["login_scores_id"], "-Nabc_12");
    EXPECT_EQ((*cleaned)["avatar"], "image/unitsFaces/elf.png");
    // Some faults cost the whole record: a value that is no object, or "unlocks" that is no
    // object, gives an empty result.
    EXPECT_FALSE(cloud().validated(json::array()));
    EXPECT_FALSE(cloud().validated({{"version", "1"}, {"money", 1}, {"diamonds", 1}, {"unlocks", 1}}));
}

TEST_F(CloudTest, PlayerGetsTheUploadedTownBack)
{
    play();
    game().login["money"] = 4242;
    markTown("before");
    cloud().saveCloud();
    ASSERT_TRUE(settle());
    // The town changes after the upload...
    game().login["money"] = 1;
    markTown("after");
    // Writes the changed town to disk as well, so that the last check can only pass if the load
    // replaced the file.
    game().saveGame();
    frames(1);
    // ...and the download brings the uploaded one back once the player confirms.
    cloud().loadCloud();
    ASSERT_TRUE(waitFor([&] { return box() != nullptr; }));
    EXPECT_EQ(box()->lines[1]->text(), game().get_txt("money") + ": 1 >>> 4242");
    frames(40);
    tap(box()->okBtn);
    EXPECT_FALSE(box());
    EXPECT_EQ(game().login["money"], 4242);
    EXPECT_EQ(game().login["note"], "before~~~~?\?>>");
    EXPECT_EQ(readSave()["money"], 4242);
}
