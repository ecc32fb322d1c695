// The options window as a player uses it: the layout rows and their limits, the links with their
// one-time reward per build, the switches that write the settings file, the background and
// advisor arrows, removing a hero, the tutorial switch, and the three sub-lists.
#include "core/mainFace.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "platform/render/Renderer.h"
#include "support/GameFixture.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/ostrelLang.h"
#include "toolkit/scrOptions.h"
#include "toolkit/scrOptionsCloud.h"
#include "toolkit/scrTutorial.h"
#include "toolkit/scrWnd.h"

#include <SDL.h>

using namespace kv;

namespace {

// Fixture that drives the options window from outside: taps go to the screen position of a row or
// control found by its name, and results are read back from the shown texts, the settings file or
// the save.
class Options : public kvtest::GameFixture {
protected:
    ScrOptions& opt() { return *game().scrOptions; }
    // A tall screen, so every row of the list is on it.
    Game& open(const std::string& target = "linux", double w = 1280, double h = 1200)
    {
        // The save has to be on disk before startPlaying, which loads it. The version and the
        // finished opening go in together; the tutorial test below writes a save without the
        // finished opening to get the first step.
        writeSave(kvtest::finishedOpening({{"version", "0.895"}}));
        startPlaying(target, w, h);
        // The options list is drawn in custommc. The quest window is closed first, and two frames
        // run so that the rows have their places before a test taps them.
        game().questsmc->off();
        game().custommc->on();
        frames(2);
        return game();
    }
    // Taps the object's own origin, converted to content coordinates. An ASSERT that fails here
    // leaves only this helper: the calling test goes on without the tap, so its later expectations
    // fail as well.
    void tapObj(const std::shared_ptr<DisplayObject>& obj, const std::string& what = "")
    {
        ASSERT_TRUE(obj) << what;
        ASSERT_TRUE(obj->visibleInTree()) << what;
        Point p = obj->localToContent(0, 0);
        ASSERT_LT(p.y, game().layout.H) << what << " is off screen";
        tapAt(p.x, p.y);
    }
    void tapRow(const std::string& name) { tapObj(opt().row(name), name); }
    void tapControl(const std::string& name) { tapObj(opt().control(name), name); }
    std::string shown(const std::string& name)
    {
        auto t = opt().text(name);
        return t ? t->text() : "<none>";
    }
    // Reads the file anew at each call, so a copy kept by a test does not follow later taps.
    // Without a file the result is a null json, and looking up a key in it gives null, which
    // equals none of the expected values.
    json settingsFile()
    {
        auto t = readDoc("settings.json");
        return t ? json::parse(*t) : json();
    }
};

} // namespace

TEST_F(Options, TheLayoutRowsStepWithinTheirLimits)
{
    Game& g = open();
    EXPECT_EQ(shown("gui_windows"), "4");
    EXPECT_EQ(shown("gui_scale"), "100%");
    EXPECT_EQ(shown("gui_itemheight"), "110px");
    // The suffix is layout.scrOneMode written as text: "false" on this wide screen, "true" on an
    // upright one. Each mode thus keeps its own count, scale and row height next to the shared
    // copies in login.
    EXPECT_EQ(g.kavor.settings["gui_windowsfalse"], 4) << "the mode now has its own values";
    // The window count stops where columns would get narrower than 240.
    for (int i = 0; i < 3; ++i) tapControl("gui_windows_right");
    // Five columns on 1280 are 256 wide, six would be about 213. The first of the three taps
    // therefore goes from 4 to 5 and the other two change nothing.
    EXPECT_EQ(g.login["gui_windows"], 5);
    EXPECT_EQ(settingsFile()["gui_windowsfalse"], 5);
    EXPECT_EQ(g.layout.windows, 5);
    // Four taps lead from 5 down to 1; the last two show that the count stops there.
    for (int i = 0; i < 6; ++i) tapControl("gui_windows_left");
    EXPECT_EQ(g.login["gui_windows"], 1);
    // Scale left: 0.9 and the row height 10 lower, stored for this mode; the shared copies never
    // go below 0.7 and 110, so further taps keep storing 0.6 and 100.
    tapControl("gui_scale_left");
    EXPECT_DOUBLE_EQ(g.kavor.settings["gui_scalefalse"].get<double>(), 0.9);
    EXPECT_EQ(g.kavor.settings["gui_itemheightfalse"], 100);
    EXPECT_EQ(g.login["gui_itemheight"], 110);
    // Puts the shared scale on its lower limit by hand. The next tap stores 0.7 - 0.1 = 0.6 for
    // the mode while the shared copy is held at 0.7, so the second tap starts from 0.7 again and
    // ends at the same 0.6.
    g.login["gui_scale"] = 0.7;
    for (int i = 0; i < 2; ++i) {
        tapControl("gui_scale_left");
        EXPECT_DOUBLE_EQ(g.kavor.settings["gui_scalefalse"].get<double>(), 0.6);
        EXPECT_EQ(g.kavor.settings["gui_itemheightfalse"], 100);
        EXPECT_DOUBLE_EQ(g.login["gui_scale"].get<double>(), 0.7);
        EXPECT_EQ(g.login["gui_itemheight"], 110);
    }
    EXPECT_TRUE(readSave().contains("gui_scale")) << "a save was requested";
}

TEST_F(Options, AStoredWindowCountTooLargeForTheScreenIsClamped)
{
    // Written before the start, because the count is taken up when the game lays itself out.
    // Twelve columns on 1280 would be about 107 wide; five leave up to 256 each.
    writeSettings({{"gui_windowsfalse", 12}});
    startPlaying("linux", 1280, 720);
    EXPECT_EQ(game().layout.windows, 5);
    EXPECT_GE(game().layout.wndW, 200);
}

TEST_F(Options, ResetRemovesThisModesLayoutOnly)
{
    Game& g = open();
    g.kavor.settings["gui_scaletrue"] = 1.3; // the upright mode's own value
    // Moves the height from 110 to 120 first, so that 110 after the reset proves a change back and
    // not a value that was never touched.
    tapControl("gui_itemheight_right");
    ASSERT_EQ(g.kavor.settings["gui_itemheightfalse"], 120);
    g.kavor.settings["scrollbarBol"] = true;
    tapRow("reset");
    // Read once after the tap. The upright scale was set only in memory, so finding it here shows
    // that the reset writes the remaining settings out and does not just delete three keys.
    json file = settingsFile();
    for (const char* k : {"gui_windowsfalse", "gui_scalefalse", "gui_itemheightfalse"}) EXPECT_FALSE(file.contains(k)) << k;
    EXPECT_EQ(file["gui_scaletrue"], 1.3);
    EXPECT_EQ(file["scrollbarBol"], false);
    EXPECT_EQ(file["gui_sbtnsset"], false);
    // The rebuilt list shows the screen's own defaults again.
    EXPECT_EQ(readSave()["gui_itemheight"], 110);
    EXPECT_EQ(shown("gui_itemheight"), "110px");
}

TEST_F(Options, SwitchesWriteTheSettingsFile)
{
    Game& g = open();
    // Finds the tick of a row by name: the "check" group among the row's children, then
    // "check_top" inside it. Without one it returns -1, which is near neither the 0.15 of a switch
    // that is off nor the 0.95 of one that is on.
    auto checkAlpha = [&](const std::string& row) {
        for (const auto& c : opt().row(row)->children())
            if (c->name == "check")
                for (const auto& cc : std::dynamic_pointer_cast<Group>(c)->children())
                    if (cc->name == "check_top") return cc->alpha;
        return -1.0;
    };
    EXPECT_NEAR(checkAlpha("scrollbar"), 0.15, 1e-6);
    tapRow("scrollbar");
    EXPECT_EQ(settingsFile()["scrollbarBol"], true);
    EXPECT_GT(js::num(g.kavor.settings, "scrollbarW"), 0);
    EXPECT_NEAR(checkAlpha("scrollbar"), 0.95, 1e-6);
    tapRow("big_buttons");
    json f = settingsFile();
    EXPECT_EQ(f["gui_sbtns"], "fat/");
    EXPECT_EQ(f["gui_sbtnstw"], 48);
    EXPECT_EQ(f["gui_sbtnsoff"], 4);
    EXPECT_EQ(f["gui_sbtnsset"], true);
    // Switching off writes the plain values, an empty string and -1, instead of removing the keys:
    // a removed key would read as null and fail both comparisons.
    tapRow("big_buttons");
    EXPECT_EQ(settingsFile()["gui_sbtns"], "");
    EXPECT_EQ(settingsFile()["gui_sbtnsoff"], -1);
}

TEST_F(Options, LinksPerBuildPayTheirRewardOnce)
{
    // The ids are compared as whole lists, so their order on the screen counts as much as which
    // ones a build offers.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"linux", {"google_play", "itunes", "reddit", "discord"}},
        {"android", {"google_play", "reddit", "discord"}},
        {"ios", {"itunes", "reddit", "discord"}},
        {"html5", {"google_play", "itunes", "steam", "reddit"}},
    };
    for (const auto& [target, want] : cases) {
        SCOPED_TRACE(target);
        auto o = options();
        o.target = target;
        makeGame(o).start();
        std::vector<std::string> ids;
        for (const auto& l : opt().links()) ids.push_back(l.id);
        EXPECT_EQ(ids, want);
    }
    Game& g = open("android");
    for (const char* id : {"google_play", "reddit", "discord"}) EXPECT_TRUE(opt().control(std::string("link_") + id)) << id;
    EXPECT_FALSE(opt().control("link_itunes"));
    std::vector<std::string> opened;
    // Takes the place of the real opener and records each address it is given, so no browser can
    // start from the test.
    opt().openAddress = [&](const std::string& a) {
        opened.push_back(a);
        return true;
    };
    // The reward is measured against the amount at the start. Each link pays 5 the first time: two
    // taps on one link give 5, and the first tap on another brings the sum to 10.
    const double d0 = g.getMat("diamonds");
    tapControl("link_reddit");
    tapControl("link_reddit");
    EXPECT_EQ(g.getMat("diamonds"), d0 + 5) << "once per link";
    EXPECT_EQ(g.login["unlocks"]["urls_reddit"], true);
    // The counter is not tied to the unlock flag that stops the second reward, so both taps are in
    // it.
    EXPECT_EQ(g.kavor.getStat("linked2"), 2) << "every tap counts";
    tapControl("link_discord");
    EXPECT_EQ(g.getMat("diamonds"), d0 + 10);
    EXPECT_EQ(readSave()["unlocks"]["urls_discord"], true);
    // Rewards and counters above were given although the opener was never called: paying does not
    // depend on an address being there.
    EXPECT_TRUE(opened.empty()) << "no address is configured in this build";
}

TEST_F(Options, BackgroundAndAdvisorArrowsStopAtTheLastPicture)
{
    Game& g = open();
    ASSERT_EQ(shown("bg_id"), "1");
    tapControl("bg_id_left");
    EXPECT_EQ(g.login["bg_id"], 1);
    // Five taps lead from 1 to 6, the other three are refused at the end of the list.
    for (int i = 0; i < 8; ++i) tapControl("bg_id_right");
    EXPECT_EQ(g.login["bg_id"], 6);
    EXPECT_EQ(shown("bg_id"), "6");
    EXPECT_EQ(g.face.mainBG->data()->name(), "image/back6.jpg");
    // The advisor already stands on the last picture, so the right arrow has nowhere to go and the
    // left one gives 5.
    EXPECT_EQ(g.login["face_id"], 6);
    tapControl("face_id_right");
    EXPECT_EQ(g.login["face_id"], 6) << "no face_7";
    tapControl("face_id_left");
    EXPECT_EQ(g.login["face_id"], 5);
    auto preview = std::dynamic_pointer_cast<Image>(opt().control("face_preview"));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->data()->name(), "image/face_5.png");
    EXPECT_EQ(readSave()["face_id"], 5);
}

TEST_F(Options, RemovingAHeroGoesThroughThePickerAndThePaidConfirmation)
{
    Game& g = open();
    g.login["rooster"] = json::array({{{"id", "h1"}}, {{"id", "h2"}}});
    std::vector<std::string> rules;
    std::function<void(const json&)> perform;
    g.kavor.openHeroPicker = [&](std::function<void(const json&)> p, std::vector<std::string> r) {
        perform = std::move(p);
        rules = std::move(r);
        g.heropickermc->on();
    };
    std::function<void()> onPay;
    json price;
    g.kavor.confirmationRefreshEx = [&](const json& hero, const json& p, std::function<void()> pay) {
        price = p;
        onPay = std::move(pay);
    };
    std::string extra;
    g.kavor.addExtraConfirmation = [&](const std::string& k) { extra = k; };
    g.kavor.removeHeroFromRooster = [&](const json& hero) {
        auto& r = g.login["rooster"];
        // Compares the whole hero entry. The two heroes differ in their id, so exactly one of them
        // goes.
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i] == hero) r.erase(i);
    };
    tapRow("remove_hero");
    EXPECT_EQ(rules, std::vector<std::string>{"not_in_quest"});
    // Calling an empty std::function throws, so the test stops here if the row never opened the
    // picker.
    ASSERT_TRUE(perform);
    perform(g.login["rooster"][0]);
    EXPECT_TRUE(g.confirmationmc->isVisible());
    EXPECT_EQ(price, json::array({{{"mtype", "mat"}, {"attr", "money"}, {"val", 100}}}));
    EXPECT_EQ(extra, "question_sure");
    ASSERT_TRUE(onPay);
    onPay();
    // onPay is called directly and not through a tap, so a frame has to be run by hand before the
    // save is read.
    frames(1);
    EXPECT_EQ(readSave()["rooster"].size(), 1u) << "the removal is saved";
    g.confirmationmc->off();
    EXPECT_TRUE(g.roosmc->isVisible()) << "closing the confirmation opens the barrack";
}

TEST_F(Options, TheTutorialSwitchHidesAndShowsTheCurrentStep)
{
    // No finished opening in this save, so the tutorial is still at its first step. That is why
    // the test does not use open(), and repeats its window calls below.
    writeSave({{"version", "0.895"}});
    startPlaying("linux", 1280, 1200);
    Game& g = game();
    g.questsmc->off();
    g.custommc->on();
    frames(2);
    auto& tut = dynamic_cast<ScrTutorial&>(*g.tutorials);
    ASSERT_TRUE(tut.online());
    EXPECT_EQ(shown("tutorial_label"), g.get_txt("tutorial_on"));
    tapRow("tutorial");
    EXPECT_EQ(shown("tutorial_label"), g.get_txt("tutorial_off"));
    // The tap only hides the box, which can still be asked for here. It takes the layout pass that
    // follows to leave no step online.
    EXPECT_FALSE(tut.box()->isVisible);
    g.resizeHandler();
    EXPECT_FALSE(tut.online()) << "no step after a resize";
    EXPECT_EQ(readSave()["tutorial_bol"], false);
    // Switching on again brings the step back without another resize, and at the same place:
    // progress is not lost while the tutorial is off.
    tapRow("tutorial");
    ASSERT_TRUE(tut.online());
    EXPECT_TRUE(tut.box()->isVisible);
    EXPECT_EQ(tut.current()->step, "welcome_1");
}

TEST_F(Options, TheCloudInputCheck)
{
    // Length is counted in bytes: "abcde" has 5 and is refused, "abcdef" has 6 and passes, and so
    // do three umlauts of two bytes each. The names with &, =, +, %, tab or line break are all
    // longer than that, so it is the character that gets them refused; a space is allowed.
    const std::pair<std::string, bool> names[] = {
        {"(John Doe)", true}, {"abcde", true}, {"abcdef", false}, {"\xc3\xa4\xc3\xb6\xc3\xbc", false}, {"", true},
        {"tom&jerry", true}, {"name=pin", true}, {"a+b+c+d", true}, {"100%sure", true}, {"tab\there", true},
        {"line\nbreak", true}, {"with space", false}};
    for (const auto& [n, refused] : names) EXPECT_EQ(cloud::nameRefused(n), refused) << n;
    // Here characters count, not bytes: four umlauts (8 bytes) pass and two (4 bytes) are refused.
    // 7153 has the right length but is the placeholder.
    const std::pair<std::string, bool> pins[] = {
        {"7153", true}, {"123", true}, {"12345", true}, {"1234", false}, {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4", false},
        {"\xc3\xa4\xc3\xa4", true}};
    for (const auto& [p, refused] : pins) EXPECT_EQ(cloud::pinRefused(p), refused) << p;
    // Placeholders count as unset wherever they are stored.
    EXPECT_FALSE(cloud::credentialsSet({{"playerName", "(John Doe)"}, {"playerPIN", "1111"}}));
    EXPECT_FALSE(cloud::credentialsSet({{"playerName", "somebody"}, {"playerPIN", "7153"}}));
    // The two cases above each pair one placeholder with one good value, so either placeholder
    // alone makes the pair unset. Both halves have to be good.
    EXPECT_TRUE(cloud::credentialsSet({{"playerName", "somebody"}, {"playerPIN", "1111"}}));
}

TEST_F(Options, TheCloudPanelStoresOnlyAValidPairAndNeverThePlaceholders)
{
    Game& g = open();
    struct Cloud : MainCloud {
        int saves = 0;
        void saveCloud() override { ++saves; }
    };
    auto cloudPtr = std::make_unique<Cloud>();
    // Kept before the move, since cloudPtr is empty afterwards. The game owns the object, so this
    // pointer is good only while that game lives.
    Cloud* cloud = cloudPtr.get();
    g.mainCloud = std::move(cloudPtr);
    tapRow("cloud");
    ASSERT_EQ(opt().list(), "cloud_saves");
    EXPECT_EQ(shown("name_value"), "(John Doe)");
    EXPECT_EQ(shown("pin_value"), "****");
    // With both placeholders still in place the sync must not reach the cloud.
    tapControl("sync");
    EXPECT_EQ(cloud->saves, 0);
    auto red = opt().text("name_value")->fill;
    EXPECT_GT(red.r, red.g) << "the refused name turns red";
    EXPECT_FALSE(g.kavor.settings.contains("playerName"));
    // The name field: typing a valid name leaves the default PIN refused; nothing is stored.
    tapRow("name");
    ASSERT_TRUE(g.custommc->nativetxt);
    // Setting the text and ending the edit stands for typing and confirming; the frame after it
    // lets the panel take the value over.
    g.custommc->nativetxt->field().setText("Vensik");
    g.custommc->nativetxt->field().endEditing();
    frames(1);
    EXPECT_EQ(shown("name_value"), "Vensik");
    EXPECT_FALSE(g.kavor.settings.contains("playerName"));
    tapRow("pin");
    ASSERT_TRUE(g.custommc->nativetxt);
    EXPECT_TRUE(g.custommc->nativetxt->field().masked());
    g.custommc->nativetxt->field().setText("2468");
    g.custommc->nativetxt->field().endEditing();
    frames(1);
    // The PIN field shows four stars for the placeholder and for a real PIN alike, so only the
    // file can tell that the new one arrived.
    EXPECT_EQ(shown("pin_value"), "****");
    // Name and PIN reach the file together, once the second of them is valid. After the name alone
    // neither was stored.
    json file = settingsFile();
    EXPECT_EQ(file["playerName"], "Vensik");
    EXPECT_EQ(file["playerPIN"], "2468");
    tapControl("sync");
    EXPECT_EQ(cloud->saves, 1);
    // Goes through everything printed so far, the storing and the sync included: neither the name
    // nor the PIN may appear in the console.
    for (const auto& line : console) {
        EXPECT_EQ(line.find("2468"), std::string::npos) << line;
        EXPECT_EQ(line.find("Vensik"), std::string::npos) << line;
    }
    // Auto-save switches and stays across a restart.
    tapControl("autosave_box");
    EXPECT_EQ(settingsFile()["cloudautosave"], true);
    // A right-click returns to the main list, where the cloud shows as set up; a second closes.
    Point p = opt().row("name")->localToContent(0, 0);
    // The point was taken while the name row still existed, as that row goes away with the cloud
    // list. It lies within the options window, so the same point serves for both steps back.
    g.columns->closeOneWnd(p.x, p.y);
    EXPECT_EQ(opt().list(), "main");
    EXPECT_EQ(opt().control("cloud_icon")->name, "cloud_on");
    EXPECT_TRUE(g.custommc->isVisible());
    g.columns->closeOneWnd(p.x, p.y);
    EXPECT_FALSE(g.custommc->isVisible());
    restart(5);
    // g and cloud belong to the game before the restart, so the value is asked from game() afresh.
    EXPECT_EQ(game().kavor.settings["cloudautosave"], true);
}

TEST_F(Options, ALanguageRowSwitchesTheLanguageAndRebuildsEveryOpenWindow)
{
    Game& g = open();
    int rebuilt = 0;
    // A second open window whose rebuilds are counted, to show that the language change reaches
    // more than the options window itself.
    g.roosmc->refresh = [&] { ++rebuilt; };
    g.roosmc->on();
    frames(2);
    tapRow("languages");
    ASSERT_EQ(opt().list(), "languages");
    EXPECT_EQ(opt().rowNames().size(), g.language->getList().size());
    // Opening the window may already have drawn it, so counting starts over just before the
    // language is chosen. More than one rebuild is accepted.
    rebuilt = 0;
    tapRow("lang_de");
    EXPECT_EQ(*g.language->current_id, "de");
    EXPECT_GE(rebuilt, 1);
    EXPECT_EQ(opt().list(), "main") << "the layout pass rebuilt this window too";
    // get_txt is asked after the switch, so the expected label is already in the new language.
    EXPECT_EQ(shown("languages_label"), g.get_txt("languages"));
    EXPECT_TRUE(docExists("lang.settings"));
    ASSERT_TRUE(opt().row("languages"));
}

TEST_F(Options, CreditsListTheirEntriesAndOnlyLinksAreButtons)
{
    Game& g = open();
    tapRow("credits");
    ASSERT_EQ(opt().list(), "credits");
    EXPECT_EQ(opt().rowNames().size(), 7u);
    // Only parts of the caption are looked for, so the wording around them may change without
    // breaking the test.
    EXPECT_NE(shown("credit_caption7").find("flare-game"), std::string::npos);
    EXPECT_NE(shown("credit_caption7").find("CC-BY-SA 3.0"), std::string::npos);
    EXPECT_FALSE(findBtn(g, opt().row("credit2").get())) << "an entry without address is no button";
}

TEST_F(Options, Screenshot)
{
    // The last argument 0 keeps a driver that is already set in the environment. It has to happen
    // before the renderer is made, as SDL reads the variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    writeSave(kvtest::finishedOpening({{"version", "0.895"}}));
    startPlaying();
    game().questsmc->off();
    game().custommc->on();
    frames(3);
    auto r = Renderer::offscreen(1280, 720);
    ASSERT_TRUE(r);
    r->draw(game().stage());
    kvtest::TempDir tmp;
    auto dir = kvtest::shotDir(tmp);
    ASSERT_TRUE(r->savePNG((dir / "options.png").string()));
    // Checks that a picture of the right size was written, not what is on it.
    EXPECT_EQ(kvtest::pngSize(dir / "options.png"), std::make_pair(1280, 720));
}

TEST_F(Options, AnUprightPhoneKeepsItsOwnLayoutValues)
{
    Game& g = open("android", 720, 1280);
    ASSERT_TRUE(g.layout.scrOneMode);
    // Read from the layout instead of written as a number, because the starting scale of this mode
    // comes from the screen.
    const double scale = g.layout.scale;
    EXPECT_EQ(shown("gui_windows"), "4");
    // The label rounds to full tenths while the stored value stays exact: a scale of 1.26 would
    // show as 130% and be stored as 1.26.
    EXPECT_EQ(shown("gui_scale"), js::numberText(std::round(scale * 10) * 10) + "%");
    EXPECT_EQ(shown("gui_itemheight"), js::numberText(g.layout.wndItemH) + "px");
    EXPECT_DOUBLE_EQ(g.kavor.settings["gui_scaletrue"].get<double>(), scale);
    EXPECT_FALSE(g.kavor.settings.contains("gui_scalefalse"));
    tapControl("gui_scale_left");
    // A step takes 0.1 off the exact scale and then rounds to tenths: 1.26 would become 1.16 and
    // then 1.2.
    const double upright = std::round((scale - 0.1) * 10) / 10;
    EXPECT_DOUBLE_EQ(g.kavor.settings["gui_scaletrue"].get<double>(), upright);
    EXPECT_DOUBLE_EQ(g.layout.scale, upright);
    // Turned to landscape and back: the upright value stays the upright mode's.
    g.stage().setContentSize(1280, 720);
    // The new content size has to be set first, since the layout pass works from it. The landscape
    // pass in between must leave the upright key alone.
    g.resizeHandler();
    EXPECT_FALSE(g.layout.scrOneMode);
    g.stage().setContentSize(720, 1280);
    g.resizeHandler();
    EXPECT_DOUBLE_EQ(g.kavor.settings["gui_scaletrue"].get<double>(), upright);
    EXPECT_DOUBLE_EQ(g.layout.scale, upright);
}

TEST_F(Options, TheRatingRowAsksTheRatingBox)
{
    Game& g = open();
    int asked = 0;
    // The counter replaces the rating box, so the test sees only that the row asks for it, once
    // per tap.
    g.kavor.showRateMeWndEx = [&] { ++asked; };
    tapRow("rate_me");
    EXPECT_EQ(asked, 1);
}
