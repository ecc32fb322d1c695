// The player's files under hostile conditions: files that are there but cannot be read (another
// owner, a pipe, a folder, a device), records with fields of the wrong kind, records nested
// without bound, preference files that do not decode, and values that are not finite.
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kv::json;
namespace fs = std::filesystem;

class DocGuard : public kvtest::GameFixture {
protected:
    // Names of the copies the game put aside for one file. rfind with position 0 matches at the
    // start only, which makes it a prefix test: "save3.json.broken-" plus whatever follows.
    std::vector<std::string> asideCopies(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const auto& n : docNames())
            if (n.rfind(name + ".broken-", 0) == 0) out.push_back(n);
        return out;
    }
    // Looks for a part of the text, because a toast may carry more than the message itself, such
    // as the name of a copy.
    bool toastHas(const std::string& part)
    {
        for (const auto& t : game().ostrelMsgs->toasts())
            if (t.text.find(part) != std::string::npos) return true;
        return false;
    }
    // Changes that would be written if anything let them through.
    void tryToWriteEverything()
    {
        auto& g = game();
        g.login["money"] = 4321;
        g.saveGame();
        g.kavor.settings["barracksort"] = "lvl";
        g.kavor.settingsSave();
        g.language->setLanguage("de");
        g.ostrelSoundsIns->setSoundBol(false);
        // Gives writes that are put off to later frames the time to happen; without it a wrong
        // write could come after the checks.
        frames(70);
    }
};

// Runs body in a child process as an ordinary user; the child's exit code is body's result.
int asOtherUser(const std::function<int()>& body)
{
    // The rights are dropped in a child because a process that gives up root cannot take it back,
    // and the remaining tests run in this one.
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user id is no longer root, setgid would be refused. Exit
        // code 90 tells a failed drop apart from the result bits of the body, which add up to 15
        // at the most.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code; 99 reports that crash instead of a misleading
    // 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(DocGuard, ASaveThatCannotBeOpenedIsNeverOverwrittenAndLoadsAtTheNextStart)
{
    writeSave({{"money", 777}, {"version", "0.895"}});
    writeSettings({{"playerName", "Ann"}});
    // The folder is open to everyone, so replacing a file by a rename would succeed whatever the
    // file's own rights are. The files survive only if the game itself declines to write.
    fs::permissions(docs(), fs::perms::all);
    // Unreadable for the player who starts the game: owner-only files of another user (as root
    // the child drops to "nobody"), or files the owner took his own rights from.
    for (const char* f : {"save3.json", "settings.json"}) fs::permissions(docs() / f, fs::perms::owner_write);
    // Failed expectations in the child would not reach the parent's test result, so the checks are
    // gathered as bits in the exit code. An rc of 5, for example, means wrong money (1) and a
    // missing toast (4).
    int rc = asOtherUser([&] {
        auto& g = startGame();
        launch();
        frames(1);
        int bad = 0;
        // 500 is the money of a new game, so the unreadable save was not taken over even in part.
        if (g.login["money"] != 500) bad |= 1;
        if (!consoleHas("save3.json cannot be read") || !consoleHas("settings.json cannot be read")) bad |= 2;
        if (!toastHas(g.get_txt("save_refused")) || !toastHas(g.get_txt("settings_refused"))) bad |= 4;
        tryToWriteEverything();
        if (g.saveRecord().requested() || g.settingsStore().pending()) bad |= 8; // nothing left to retry
        // Destroyed by hand, because _exit runs no destructors and a write made while the game
        // shuts down has to happen before the parent looks at the files.
        game_.reset();
        return bad;
    });
    EXPECT_EQ(rc, 0);
    // The rights come back so that the parent can read the files even when it is not root.
    for (const char* f : {"save3.json", "settings.json"}) fs::permissions(docs() / f, fs::perms::owner_all);
    EXPECT_EQ(readSave()["money"], 777);
    EXPECT_EQ(json::parse(*readDoc("settings.json"))["playerName"], "Ann");
    auto& g = startGame();
    EXPECT_EQ(g.login["money"], 777);
    EXPECT_EQ(g.kavor.settings["playerName"], "Ann");
}

TEST_F(DocGuard, FilesThatAreNotRegularAreRefusedWithoutWaitingAndLeftAlone)
{
    struct Kind {
        const char* name;
        std::function<void(const fs::path&)> make;
        fs::file_type type;
    };
    // Opening a pipe with no writer would block, a folder cannot be read as a file, and /dev/zero
    // has no end, so a plain read could hang or fill the memory.
    const Kind kinds[] = {
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, fs::file_type::character},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        // remove_all also clears the folders made for the previous kind, including anything inside
        // them.
        for (const auto& n : docNames()) fs::remove_all(docs() / n);
        for (const char* f : {"save3.json", "settings.json", "lang.settings", "sound.settings"}) k.make(docs() / f);
        auto& g = startGame();
        launch();
        EXPECT_EQ(g.login["money"], 500);
        EXPECT_FALSE(g.saveRecord().found());
        EXPECT_TRUE(toastHas(g.get_txt("save_refused")));
        // The type is checked after this attempt: a file written by rename would have turned the
        // pipe, folder or link into a regular file. fs::status follows the link, hence the
        // character type for the device.
        tryToWriteEverything();
        for (const char* f : {"save3.json", "settings.json", "lang.settings", "sound.settings"})
            EXPECT_EQ(fs::status(docs() / f).type(), k.type) << f;
    }
}

TEST_F(DocGuard, ARefusedSaveStaysRefusedEvenWhenItBecomesReadable)
{
    // The save is refused at the start as a pipe and then swapped for a readable one while the
    // game runs. The game in memory still holds new-game values, so saving them now would wipe out
    // the 777.
    ASSERT_EQ(::mkfifo((docs() / "save3.json").c_str(), 0600), 0);
    auto& g = startGame();
    fs::remove(docs() / "save3.json");
    writeSave({{"money", 777}});
    g.saveGame();
    frames(70);
    EXPECT_EQ(readSave()["money"], 777);
    EXPECT_EQ(restart(60).login["money"], 777);
}

TEST_F(DocGuard, FieldsOfTheWrongKindAreKeptAsideBeforeTheFirstSave)
{
    // In these saves money is good and one other field has the wrong kind: named keys instead of a
    // list, a number, a list of names, a string.
    const char* saves[] = {
        R"({"money": 9, "rooster": {"first": {"type": "warrior"}, "second": {"type": "gnom"}}})",
        R"({"money": 9, "items": 12})",
        R"({"money": 9, "unlocks": ["barrack", "castle"]})",
        R"({"money": 9, "crafters": "druid"})",
    };
    for (const char* text : saves) {
        SCOPED_TRACE(text);
        for (const auto& n : docNames()) fs::remove(docs() / n);
        writeDoc("save3.json", text);
        auto& g = startGame();
        // The readable part is still loaded; only the damaged field is lost from memory, which is
        // why the original text needs a copy.
        EXPECT_EQ(g.login["money"], 9);
        auto copies = asideCopies("save3.json");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readDoc(copies[0]), text);
        EXPECT_TRUE(toastHas(g.get_txt("save_partly_read") + " " + copies[0]));
        // This save rewrites save3.json from memory. The copy must come through it unchanged, as
        // the last place that holds the full text.
        g.saveGame();
        frames(1);
        EXPECT_EQ(readSave()["money"], 9);
        EXPECT_EQ(readDoc(copies[0]), text);
    }
    // Lists kept under positions, as older versions wrote them, lose nothing and need no copy.
    for (const auto& n : docNames()) fs::remove(docs() / n);
    // The keys "2" and "1" are positions, so the object can be turned into a list, unlike "first"
    // and "second" above.
    writeDoc("save3.json", R"({"rooster": {"2": {"type": "gnom"}, "1": {"type": "warrior"}}})");
    auto& g = startGame();
    // The barrack sorts the roster; both heroes are there.
    ASSERT_EQ(g.login["rooster"].size(), 2u);
    // A set, so that the order after sorting does not matter.
    std::set<std::string> types;
    for (const auto& h : g.login["rooster"]) types.insert(h["type"].get<std::string>());
    EXPECT_EQ(types, (std::set<std::string>{"warrior", "gnom"}));
    EXPECT_TRUE(asideCopies("save3.json").empty());
}

TEST_F(DocGuard, AnUnreadableSaveIsToldToThePlayerWithTheNameOfItsCopy)
{
    writeDoc("save3.json", "{\"money\": ");
    auto& g = startGame();
    auto copies = asideCopies("save3.json");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(toastHas(g.get_txt("save_unreadable") + " " + copies[0]));
    // One damaged file gives one message, not a second one from another part of the start.
    EXPECT_EQ(g.ostrelMsgs->toasts().size(), 1u);
    // A clean start tells nothing.
    for (const auto& n : docNames()) fs::remove(docs() / n);
    startGame();
    EXPECT_TRUE(game().ostrelMsgs->toasts().empty());
}

TEST_F(DocGuard, RecordsNestedBeyondTheLimitAreKeptAsideAndTheGameGoesOn)
{
    const int depth = 100000;
    // The brackets balance, so the text is well-formed JSON and depth alone is the reason to
    // reject it. A parser that recurses without a limit could exhaust the stack on it. The money
    // of 5 is not salvaged: the game starts with 500.
    std::string deep = "{\"money\": 5, \"x\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
    writeDoc("save3.json", deep);
    writeDoc("settings.json", deep);
    auto& g = startGame();
    EXPECT_EQ(g.login["money"], 500);
    EXPECT_EQ(asideCopies("save3.json").size(), 1u);
    EXPECT_EQ(asideCopies("settings.json").size(), 1u);
    g.saveGame();
    frames(1);
    EXPECT_EQ(readSave()["money"], 500);
}

TEST_F(DocGuard, PreferenceFilesThatDoNotDecodeAreKeptAsideBeforeTheyAreRewritten)
{
    writeDoc("lang.settings", "{\"current_id\": ");
    writeDoc("sound.settings", "[_sounds_on]");
    auto& g = startGame();
    // Changing a preference is what rewrites its file, so the damaged text must already be set
    // aside at this point.
    g.language->setLanguage("de");
    g.ostrelSoundsIns->setSoundBol(false);
    // The first entry spells out std::pair, which fixes the element type for the braced entry
    // after it.
    for (auto [file, text] : {std::pair{"lang.settings", "{\"current_id\": "}, {"sound.settings", "[_sounds_on]"}}) {
        auto copies = asideCopies(file);
        ASSERT_EQ(copies.size(), 1u) << file;
        EXPECT_EQ(readDoc(copies[0]), text);
        EXPECT_TRUE(json::parse(*readDoc(file)).is_object()) << file;
    }
}

TEST_F(DocGuard, AClockWithoutAFiniteTimeNeverPutsNullIntoTheSave)
{
    // The hero is wounded, 10 of 50, so that regeneration has something to work out from the
    // clock.
    writeSave({{"version", "0.895"}, {"rooster", {{{"type", "warrior"}, {"hp", 10}, {"hpmax", 50}}}}});
    auto& g = startGame();
    frames(10);
    // The wall time becomes infinite. JSON has no notation for that, so a value computed from it
    // would end up as null in the text, which is what the search below looks for.
    clock().shiftWall(INFINITY);
    frames(400);
    g.saveGame();
    frames(1);
    std::string text = *readDoc("save3.json");
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    EXPECT_TRUE(readSave()["regen"].is_number());
    // An endless time span must not heal the hero either.
    EXPECT_EQ(readSave()["rooster"][0]["hp"], 10);
}

} // namespace

namespace {

TEST_F(DocGuard, NamesFromTheSaveReachTheConsoleEscaped)
{
    auto& g = startGame();
    // Drops the lines of the start, so that the checks cover what addMat writes and nothing else.
    console.clear();
    // The name holds a terminal control sequence and a line break. Printed raw, they could clear
    // the screen and make one log entry look like two. The amount that is no number gets the name
    // into the console.
    g.addMat("gold\x1b[2J\nforged line", NAN);
    ASSERT_FALSE(console.empty());
    for (const auto& line : console) {
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    // Control bytes appear as \x and two lower-case hex digits, so the line break reads \x0a.
    EXPECT_TRUE(consoleHas("gold\\x1b[2J\\x0aforged line"));
}

} // namespace
