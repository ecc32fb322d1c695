// The more-games package: the list's cache ages and its fall-backs (over a loopback server), the
// store links of each build, the tiles of the screen under taps, banners, and the file names
// that downloaded pictures get.
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "online/moreZerizuDoriv/ScreenMore.h"
#include "online/moreZerizuDoriv/moreGamesList.h"
#include "platform/display/Text.h"
#include "platform/render/Renderer.h"
#include "support/GameFixture.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace kv;
using namespace kv::more;

namespace {

// Returns the fixture's raw text, which some tests parse and others serve as the loopback server's
// answer. A file that cannot be opened is not reported here: the stream then yields an empty
// string.
std::string fixtureList()
{
    std::ifstream in(kvtest::fixturesDir() / "online" / "moregames.xml");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parses anew on each call and returns by value, so each test owns its tree and can hand it to a
// screen. The parse result is dereferenced unchecked, so the fixture has to be well-formed.
XmlElement parsedList() { return *xml::parse(fixtureList()); }

// Returns a reference into the given tree, so the root has to outlive it; the tests keep the
// parsed root in a local for that reason. A missing name throws instead of returning null, which
// gtest reports as a failure and which EXPECT_NO_THROW uses further down as a plain presence
// check.
const XmlElement& entryNamed(const XmlElement& root, const std::string& name)
{
    for (const XmlElement* e : entries(root))
        if (e->attrOr("name") == name) return *e;
    throw std::runtime_error("no entry " + name);
}

TEST(MoreGamesList, StoreLinksOfEachBuild)
{
    XmlElement root = parsedList();
    const XmlElement& alpha = entryNamed(root, "Alpha");
    const XmlElement& beta = entryNamed(root, "Beta");
    // The expected results of storeLink and tileLink are held apart because the two can differ for
    // one build; nullopt means that the build gets no link.
    struct Case {
        const XmlElement* entry;
        LinkTarget target;
        std::optional<std::string> store, tile;
    };
    // An empty build name gives Alpha the same links as "ios". On "win32" Alpha has a tile link
    // but no store link, and on "linux" it has neither, while Beta has both there and none on
    // "android". The screen tests below count their tiles on these differences.
    const Case cases[] = {
        {&alpha, {"ios", false}, "https://ios.example/alpha", "https://ios.example/alpha"},
        {&alpha, {"", false}, "https://ios.example/alpha", "https://ios.example/alpha"},
        // The store's own attribute for getURL, the one named after the build for the tile.
        {&alpha, {"android", false}, "https://play.example/alpha", "https://direct.example/alpha"},
        {&alpha, {"win32", true}, std::nullopt, "https://desk.example/alpha"},
        {&alpha, {"linux", false}, std::nullopt, std::nullopt},
        {&beta, {"linux", false}, "https://desk.example/beta-linux", "https://desk.example/beta-linux"},
        {&beta, {"android", false}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // All rows share the same two checks, so the trace is what tells which entry and build
        // failed.
        SCOPED_TRACE(c.entry->attrOr("name") + " on " + c.target.build);
        EXPECT_EQ(storeLink(*c.entry, c.target), c.store);
        EXPECT_EQ(tileLink(*c.entry, c.target), c.tile);
    }
}

TEST(MoreGamesList, CacheAgesTileCountsOrderAndSafeNames)
{
    // The arguments are the year and day of the cached copy, then those of today. From day 40 to
    // 42 is an age of two days and still good; day 43 makes three and expires it.
    EXPECT_FALSE(cacheExpired(2026, 40, 2026, 42));
    EXPECT_TRUE(cacheExpired(2026, 40, 2026, 43));
    EXPECT_TRUE(cacheExpired(2026, 44, 2026, 40)); // a clock set back counts too
    // Day 365 to day 1 is one day apart, but a change of year expires the cache whatever the
    // distance in days.
    EXPECT_TRUE(cacheExpired(2025, 365, 2026, 1));
    // The arguments are the screen width and the graphics scale. A larger scale leaves room for
    // fewer tiles: 1280 at scale 2 holds five, just one more than 560 at scale 1.
    EXPECT_EQ(maxTiles(560, 1), 4);
    EXPECT_EQ(maxTiles(150, 1), 1);
    EXPECT_EQ(maxTiles(1280, 2), 5);

    // Scripted coins make the shuffled order repeatable. Three answers have to be enough for four
    // tiles, since a fourth toss would read past the end of the vector.
    std::vector<bool> coins{true, false, true};
    size_t k = 0;
    EXPECT_EQ(tileOrder(4, [&] { return coins[k++]; }), (std::vector<size_t>{0, 3, 1, 2}));
    EXPECT_TRUE(tileOrder(0, [] { return true; }).empty());

    // Addresses that try to name a save or settings file, to climb out of the folder, to hide the
    // real ending behind a query, or that have no file name at all. Each still has to give a valid
    // name inside the pictures' folder with an image ending.
    for (const char* hostile : {"http://x/save3.json", "http://x/../../save3.json", "http://x/settings.json?.png",
                                "http://x/a.PNG", "http://x/", ""}) {
        SCOPED_TRACE(hostile);
        std::string n = cacheName(hostile);
        // Searching backwards from position 0 can match at the start alone, so this is a
        // starts-with check.
        EXPECT_EQ(n.rfind("moregames/", 0), 0u);
        EXPECT_TRUE(Files::validName(n));
        EXPECT_TRUE(n.ends_with(".png") || n.ends_with(".jpg") || n.ends_with(".jpeg"));
        EXPECT_EQ(n.find("save3"), std::string::npos);
    }
    // Two addresses must not share a file, and one address must give the same name each time, or a
    // kept picture could not be found again.
    EXPECT_NE(cacheName("http://x/a.png"), cacheName("http://x/b.png"));
    EXPECT_EQ(cacheName("http://x/a.PNG"), cacheName("http://x/a.PNG"));

    EXPECT_TRUE(linkAllowed("https://play.example/a"));
    // The scheme is compared without regard to case. The line break further down is refused
    // although its scheme is fine, and "market" passes when the caller lists it as an extra
    // scheme.
    EXPECT_TRUE(linkAllowed("HTTP://play.example/a"));
    EXPECT_FALSE(linkAllowed("javascript:alert(1)"));
    EXPECT_FALSE(linkAllowed("file:///etc/passwd"));
    EXPECT_FALSE(linkAllowed("https://x/\n--flag"));
    EXPECT_FALSE(linkAllowed("market://details?id=x"));
    EXPECT_TRUE(linkAllowed("market://details?id=x", {"market"}));

    XmlElement root = parsedList();
    // The cached list is stored as JSON, so a tree has to survive the way there and back. The two
    // dumps are compared as text, which covers the whole tree in one check.
    auto back = fromJson(json::parse(js::dump(toJson(root))));
    ASSERT_TRUE(back);
    EXPECT_EQ(js::dump(toJson(*back)), js::dump(toJson(root)));
}

// The makers' web server: counts requests, answers with the list or with something else.
class ListServer {
public:
    // The routes are set and the port is bound before the thread starts, so base() is usable as
    // soon as the constructor returns.
    ListServer()
    {
        svr.Get("/moreigames/moregames.xml", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content(answer, "text/xml");
        });
        svr.Get(R"(/IMG/(.*))", [this](const httplib::Request&, httplib::Response& res) {
            ++images;
            res.set_content(png, "image/png");
        });
        // One request for each connection leaves no idle keep-alive connection for the shutdown to
        // wait on.
        svr.set_keep_alive_max_count(1);
        // The system picks a free port, so test programs running side by side do not collide.
        port = svr.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { svr.listen_after_bind(); });
    }
    ~ListServer()
    {
        // stop() makes listen_after_bind() return, which lets the join finish. Without the join,
        // destroying a running std::thread would end the program.
        svr.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    httplib::Server svr;
    // The handlers read these strings on the server's side without a lock, so they have to be set
    // before a request that needs them can arrive.
    std::string answer, png;
    // Atomic, because the handlers count on the server's threads while the test reads and resets
    // on its own.
    std::atomic<int> hits{0}, images{0};
    int port = -1;

private:
    std::thread thread;
};

class MoreGamesTest : public kvtest::GameFixture {
protected:
    // Starts a game for the given build and screen size, with its web server pointed at the
    // loopback one, and puts a fresh ScreenMore in "more". It can be called repeatedly in one
    // test; "opened" is not cleared by it.
    Game& play(const std::string& target = "android", double w = 1280, double h = 720)
    {
        auto o = options();
        o.target = target;
        o.width = w;
        o.height = h;
        o.services["webServer"] = server.base();
        // The fixture list has an entry of this name too, so the tile test can see that the host
        // game leaves itself out.
        o.services["gameName"] = "Home Town";
        makeGame(o).start();
        launch();
        frames(40);
        more = std::make_unique<ScreenMore>(game());
        // Links are noted instead of opened, and true tells the screen that the opening worked.
        more->openUrl = [this](const std::string& u) {
            opened.push_back(u);
            return true;
        };
        return game();
    }
    // Frames until the condition holds (real time passes for the loopback answers).
    bool waitFor(const std::function<bool()>& done)
    {
        // A limit of five seconds on the steady clock keeps a lost answer from hanging the test.
        // Each turn runs a frame, so the game can take in what has arrived, and sleeps briefly to
        // give the server's threads time.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more, so a condition that came true in the last turn still counts.
        return done();
    }
    // Leaves a cache of the given age, reckoned from the fixture's starting time.
    void writeCache(int daysAgo, int yearsAgo = 0)
    {
        std::time_t t = std::time_t(startWall);
        std::tm tm{};
        localtime_r(&t, &tm);
        // tm_year counts from 1900 and tm_yday from 0, hence the additions. The day is not wrapped
        // into the year before: on day 2, three days ago would give -1, so the starting time has
        // to lie late enough in its year.
        writeDoc("moredate", json{{"year", tm.tm_year + 1900 - yearsAgo}, {"yday", tm.tm_yday + 1 - daysAgo}}.dump());
        XmlElement cached;
        // The root's name marks this record: a downloaded list has the root "moregames", so a test
        // can tell which of the two it got.
        cached.name = "cached";
        writeDoc("morexml", js::dump(toJson(cached)));
    }
    void tap(const std::shared_ptr<MoreBtn>& b)
    {
        // The button holds its display object weakly, so one already removed fails here. The
        // ASSERT leaves this helper but not the test that called it.
        auto o = b->obj.lock();
        ASSERT_TRUE(o);
        Point p = o->localToContent(0, 0);
        tapAt(p.x, p.y);
    }
    // Declared before "more", so it is destroyed after it and the server outlives the screen that
    // asks it for lists and pictures.
    ListServer server;
    std::unique_ptr<ScreenMore> more;
    std::vector<std::string> opened;
};

TEST_F(MoreGamesTest, TheCacheServesTwoDaysAndIsFetchedAgainAfter)
{
    server.answer = fixtureList();
    struct Case {
        const char* name;
        int daysAgo, yearsAgo;
        bool fetches;
    };
    const Case cases[] = {{"two days old", 2, 0, false}, {"three days old", 3, 0, true}, {"last year", 0, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One server lives through all rows, so its count has to start from zero in each.
        server.hits = 0;
        writeCache(c.daysAgo, c.yearsAgo);
        play();
        more->loadMoreGamesXML();
        if (c.fetches) {
            // Waits for the root's name and not just for a value, since the record written by
            // writeCache would satisfy that as well.
            ASSERT_TRUE(waitFor([&] { return more->moregamesXml() && more->moregamesXml()->name == "moregames"; }));
            EXPECT_EQ(server.hits, 1);
            // The fresh list and today's date are kept for the next runs.
            auto kept = js::parse(readDoc("morexml").value_or(""));
            ASSERT_TRUE(kept);
            EXPECT_EQ(fromJson(*kept)->name, "moregames");
        } else {
            // A good cache is there as soon as the load returns, with no frames in between. The
            // three frames after it give a needless request time to show up in the count.
            ASSERT_TRUE(more->moregamesXml());
            EXPECT_EQ(more->moregamesXml()->name, "cached");
            frames(3);
            EXPECT_EQ(server.hits, 0);
        }
    }
}

TEST_F(MoreGamesTest, AnAnswerThatIsNoListFallsBackToTheOfflineCopyAtOnce)
{
    // Cut-off markup stands for a server that answers, but not with a list.
    server.answer = "<html><body>maintenance";
    play();
    more->loadMoreGamesXML();
    ASSERT_TRUE(waitFor([&] { return more->moregamesXml().has_value(); }));
    EXPECT_EQ(more->moregamesXml()->name, "moregames");
    EXPECT_NO_THROW(entryNamed(*more->moregamesXml(), "Ostrel Keep"));
    // No date is stored with the fall-back, so the offline copy cannot pass for a fresh download
    // on the next run.
    EXPECT_FALSE(docExists("moredate"));
    // A cache that is not a record leaves the list as it was.
    writeCache(0);
    // The date just written is today's, so the age check passes and the unreadable record itself
    // is what gets tested.
    writeDoc("morexml", "garbage");
    // Cleared first; otherwise the list from the fall-back above would still be there and the last
    // check would say nothing.
    more->setList(std::nullopt);
    more->loadMoreGamesXML();
    EXPECT_FALSE(more->moregamesXml());
}

TEST_F(MoreGamesTest, ANarrowScreenHoldsFourTiles)
{
    play("android", 560, 720);
    // Pinned before open(), so that the count depends on the width alone: maxTiles(560, 1) is 4,
    // although the list offers five linked games on this build.
    game().ostrel.scaleGraphics = 1;
    more->setList(parsedList());
    more->open();
    EXPECT_EQ(more->tiles().size(), 4u);
}

TEST_F(MoreGamesTest, TilesLinksAndTapsOnTheScreen)
{
    play("android", 1280, 720);
    more->setList(parsedList());
    int closed = 0;
    more->setCallback([&] { ++closed; });
    more->open();
    EXPECT_TRUE(more->more_games_looked);
    const auto& tiles = more->tiles();
    // Never the host game's own entry, only games with a link.
    ASSERT_EQ(tiles.size(), 5u);
    // The tiles come in a shuffled order, so Alpha has to be looked up by name.
    int alpha = -1;
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_NE(tiles[i].entry->attrOr("name"), "Home Town");
        EXPECT_NE(tiles[i].entry->attrOr("name"), "Beta");
        if (tiles[i].entry->attrOr("name") == "Alpha") alpha = int(i);
    }
    EXPECT_EQ(more->getURL("Alpha"), "https://play.example/alpha");
    EXPECT_EQ(more->getURL("Nobody"), std::nullopt);
    EXPECT_EQ(more->shown(), 0);
    EXPECT_EQ(more->shortText->text().rfind(tiles[0].entry->attrOr("name") + ": ", 0), 0u);

    // The first tap on the first tile selects it, the second opens its link.
    tap(tiles[0].btn);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(more->selected(), 0);
    tap(tiles[0].btn);
    EXPECT_EQ(opened, std::vector<std::string>{tiles[0].link});
    opened.clear();
    // Leaves before -1 could be used as an index into the tiles.
    if (alpha < 0) {
        ADD_FAILURE() << "Alpha has no tile";
        return;
    }
    // Alpha's tile links to the attribute named after the build, getURL to its phone store.
    EXPECT_EQ(tiles[alpha].link, "https://direct.example/alpha");
    tap(tiles[alpha].btn);
    // If the shuffle put Alpha first, it is still selected from the taps above and this tap opens
    // its link at once. In any other place the tap just selects it.
    if (alpha != 0) EXPECT_TRUE(opened.empty());
    EXPECT_NE(more->shortText->text().find("The first one"), std::string::npos);
    tap(more->getItBtn);
    EXPECT_EQ(opened.back(), "https://direct.example/alpha");
    opened.clear();
    // Gamma's link is no web address: it is refused.
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].entry->attrOr("name") == "Gamma") {
            // The first tap selects and the second tries to open, so it is the second that meets
            // the refusal.
            tap(tiles[i].btn);
            tap(tiles[i].btn);
        }
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(consoleHas("more games: link refused"));

    auto renderer = Renderer::offscreen(1280, 720);
    ASSERT_TRUE(renderer);
    frames(30);
    renderer->draw(game().stage());
    ASSERT_TRUE(renderer->savePNG((kvtest::shotDir(docs_) / "moregames_screen.png").string()));

    tap(more->backBtn);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(more->dead());
}

TEST_F(MoreGamesTest, WithoutGamesTheScreenSaysComingSoon)
{
    play("linux");
    more->setList(parsedList());
    more->open();
    // On this build only Beta has a link.
    EXPECT_EQ(more->tiles().size(), 1u);
    // The same screen object is closed and opened again, now with no list at all.
    more->close();
    more->setList(std::nullopt);
    more->open();
    EXPECT_TRUE(more->tiles().empty());
    ASSERT_TRUE(more->comingSoon);
    EXPECT_EQ(more->comingSoon->text(), "COMING SOON!");
}

TEST_F(MoreGamesTest, ABannerIsAGameWithOneAndItsIconsAreKeptUnderSafeNames)
{
    play("android");
    more->setList(parsedList());
    auto holder = Group::make();
    auto banner = more->getBanner(holder);
    ASSERT_TRUE(banner);
    // The banner takes the store's link, as getURL does, and not the direct one that Alpha's tile
    // has.
    EXPECT_EQ(banner->link, "https://play.example/alpha");
    EXPECT_EQ(holder->numChildren(), 1u);
    EXPECT_DOUBLE_EQ(banner->view->xScale, 1);

    // Beta's icon address ends in "save3.json": the download lands in its own folder.
    writeSave({{"diamonds", 3}});
    const std::string before = readDoc("save3.json").value_or("");
    more->setList(xml::parse("<m><games><game name=\"Beta\" img=\"" + server.base() +
                             "IMG/save3.json\" androidurl=\"https://play.example/b\"/></games></m>"));
    // The answer is no image, yet it has to end up under its derived name; the wait below looks
    // for that file. It is set before open(), which starts the download.
    server.png = "not a picture";
    more->open();
    ASSERT_TRUE(waitFor([&] { return docExists(cacheName(server.base() + "IMG/save3.json")); }));
    EXPECT_EQ(readDoc("save3.json").value_or(""), before);
    EXPECT_TRUE(docExists(cacheName(server.base() + "IMG/save3.json")));
}

} // namespace

TEST_F(MoreGamesTest, TheHeadlessRunnerOpensTheScreenForDevelopers)
{
    play("linux");
    auto script = parseScript("moregames\n");
    ASSERT_EQ(script.commands.size(), 1u);
    HeadlessRunner runner(game(), 1280, 720);
    ASSERT_TRUE(runner.run(script.commands[0])) << runner.error();
    bool shown = false;
    // The runner opens a screen of its own, so it is looked for by name among the main group's
    // children; the fixture's "more" was not opened here.
    for (const auto& c : game().mainGroup.view->children()) shown |= c->name == "more" && c->isVisible;
    EXPECT_TRUE(shown);
}

TEST_F(MoreGamesTest, OnConsolesThePointerSelectsAtOnceAndKeysMoveOpenAndClose)
{
    play("ouya");
    more->setList(parsedList());
    int closed = 0;
    more->setCallback([&] { ++closed; });
    more->open();
    ASSERT_EQ(more->tiles().size(), 2u);
    // There is no separate button on this build: the first tile is selected from the start and
    // "buttonA" opens the selected one.
    EXPECT_EQ(more->getItBtn, nullptr);
    EXPECT_EQ(more->selected(), 0);
    // Press and release get a frame each, so the game sees them as two separate events.
    auto key = [&](const std::string& name) {
        game().input().push(KeyEvent{KeyPhase::down, name, false});
        frames(1);
        game().input().push(KeyEvent{KeyPhase::up, name, false});
        frames(1);
    };
    key("right");
    EXPECT_EQ(more->selected(), 1);
    key("right"); // no tile further right
    EXPECT_EQ(more->selected(), 1);
    key("buttonA");
    EXPECT_EQ(opened, std::vector<std::string>{more->tiles()[1].link});
    key("leftShoulderButton1");
    EXPECT_EQ(more->selected(), 0);
    key("buttonB");
    EXPECT_EQ(closed, 1);
}

TEST_F(MoreGamesTest, TheBannerScalesWithTheScreenWidth)
{
    // The scale goes in steps, not in proportion: 1600 and 1000 both give 1, and 1920 gives 2. The
    // height stays at 600, so the width alone decides.
    const std::pair<double, double> cases[] = {{1920, 2}, {1600, 1}, {1000, 1}, {850, 0.75}, {700, 0.5}};
    for (const auto& [w, scale] : cases) {
        SCOPED_TRACE(w);
        play("android", w, 600);
        more->setList(parsedList());
        auto banner = more->getBanner();
        ASSERT_TRUE(banner);
        EXPECT_DOUBLE_EQ(banner->view->xScale, scale);
        EXPECT_DOUBLE_EQ(banner->view->x, w / 2);
        // The banner's centre lies 45 scaled units above the lower edge: at 1920 the scale is 2
        // and y is 600 - 90 = 510, at 700 it is 577.5.
        EXPECT_DOUBLE_EQ(banner->view->y + 45 * scale, 600);
    }
}
