// The bank as a player uses it: opened from the top bar's money box, six offers that turn
// diamonds into money, the tickets page that only the arena opens, and its backdrop.
#include "platform/display/Shapes.h"
#include "platform/render/Renderer.h"
#include "support/GameFixture.h"
#include "town/bankOffers.h"
#include "town/scrBank.h"

#include <SDL.h>

using namespace kv;

namespace {

// Fixture that drives the bank through taps at screen positions, so a purchase only counts if the
// tapped point really reaches the row or button. The bank is fetched from the running game on each
// call, so startPlaying has to come first.
class Bank : public kvtest::GameFixture {
protected:
    ScrBank& bank() { return *game().scrBank; }
    // Taps the object's own origin after converting it to content coordinates, so it suits objects
    // whose point (0, 0) lies inside their tap area. A failed ASSERT leaves only this helper; the
    // calling test goes on and reports its own failures too.
    void tapObj(const std::shared_ptr<DisplayObject>& obj)
    {
        ASSERT_TRUE(obj);
        ASSERT_TRUE(obj->visibleInTree());
        Point p = obj->localToContent(0, 0);
        tapAt(p.x, p.y);
    }
    void setDiamonds(double n) { game().setMat("diamonds", n); }
};

} // namespace

TEST_F(Bank, OnlyTheMoneyAndTicketPagesOpen)
{
    startPlaying();
    // A refused page must leave no trace: the bank stays hidden and no modal overlay is
    // registered. Plain "tickets" is refused as well, since the page's key is "tickets_arena".
    for (const char* page : {"diamonds", "honor", "tickets"}) {
        EXPECT_FALSE(bank().on(page)) << page;
        EXPECT_FALSE(bank().shown()) << page;
        EXPECT_TRUE(game().mainGroup.wnd.expired());
    }
    EXPECT_TRUE(bank().on());
    EXPECT_TRUE(bank().shown());
    EXPECT_EQ(bank().page(), "money");
    EXPECT_EQ(game().mainGroup.wnd.lock(), game().bankmc) << "the open modal overlay";
    EXPECT_TRUE(bank().hasTab("money"));
    EXPECT_FALSE(bank().hasTab("tickets_arena"));
    // Opened on the money page, the bank has no ticket tab, and asking for that page directly is
    // refused too.
    EXPECT_FALSE(bank().showPage("tickets_arena"));
    EXPECT_EQ(bank().offerRows().size(), 6u);
    EXPECT_EQ(game().mainGroup.goldPerDiamond, 50);
}

TEST_F(Bank, TheMoneyBoxOpensTheOffersAndTwentyDiamondsBuyTheFirst)
{
    startPlaying();
    Game& g = game();
    auto box = g.links["top_money"].lock();
    tapObj(box);
    ASSERT_TRUE(bank().shown());
    const double money = g.getMat("money"), mats = js::num(g.login, "mats");
    // The default of -1 stands for a missing moneyTotal, so the later comparison also catches a
    // purchase that creates the field.
    const double total = js::num(g.login, "moneyTotal", -1);
    // 19 diamonds buy nothing and the bank stays open.
    setDiamonds(19);
    tapObj(bank().offerRows()[0]);
    EXPECT_TRUE(bank().shown());
    EXPECT_EQ(g.getMat("diamonds"), 19);
    EXPECT_EQ(g.getMat("money"), money);
    // 20 buy 1000 money: bought money counts in the materials, not in the money earned.
    setDiamonds(20);
    tapObj(bank().offerRows()[0]);
    EXPECT_FALSE(bank().shown());
    EXPECT_TRUE(g.mainGroup.wnd.expired());
    EXPECT_EQ(g.getMat("diamonds"), 0);
    EXPECT_EQ(g.getMat("money"), money + 1000);
    EXPECT_EQ(js::num(g.login, "mats"), mats + 1000);
    EXPECT_EQ(js::num(g.login, "moneyTotal", -1), total);
    EXPECT_EQ(readSave()["money"], money + 1000) << "a save was requested";
}

TEST_F(Bank, EachOfferPaysItsAmount)
{
    startPlaying();
    Game& g = game();
    const auto& offers = bank::offers();
    ASSERT_EQ(offers.size(), 6u);
    // Pairs of diamonds and money, written out again here so that a changed offer table fails the
    // test.
    const double want[][2] = {{20, 1000}, {100, 6000}, {250, 15000}, {350, 25000}, {500, 40000}, {1100, 100000}};
    for (size_t i = 0; i < offers.size(); ++i) {
        EXPECT_EQ(offers[i].diamonds, want[i][0]);
        EXPECT_EQ(offers[i].money, want[i][1]);
        // A purchase closes the bank, so each round has to open it again before a row can be
        // tapped.
        bank().on("money");
        // One diamond more than the price: for the first offer 21 - 20 leaves 1, which shows that
        // exactly the price was taken and not the whole stock.
        setDiamonds(offers[i].diamonds + 1);
        const double money = g.getMat("money");
        tapObj(bank().offerRows()[i]);
        EXPECT_EQ(g.getMat("diamonds"), 1) << i;
        EXPECT_EQ(g.getMat("money"), money + offers[i].money) << i;
    }
}

TEST_F(Bank, TheTicketsPageRefillsToTheCap)
{
    startPlaying();
    Game& g = game();
    // Starting from 3 tells setting from adding: a refill that added five would end at 8, while
    // the cap gives 5 from both starts.
    for (double before : {0.0, 3.0}) {
        SCOPED_TRACE(before);
        g.setMat("tickets_arena", before);
        ASSERT_TRUE(bank().on("tickets_arena"));
        EXPECT_EQ(bank().page(), "tickets_arena");
        EXPECT_TRUE(bank().hasTab("money"));
        EXPECT_TRUE(bank().hasTab("tickets_arena"));
        // 49 is one short of the price of 50, so the tap must change nothing and keep the page
        // open.
        setDiamonds(49);
        tapObj(bank().buyButton());
        EXPECT_TRUE(bank().shown());
        EXPECT_EQ(g.getMat("tickets_arena"), before);
        setDiamonds(50);
        tapObj(bank().buyButton());
        EXPECT_FALSE(bank().shown());
        EXPECT_EQ(g.getMat("tickets_arena"), 5) << "set to the cap, not added";
        EXPECT_EQ(g.getMat("diamonds"), 0);
    }
    // The tabs switch pages; cancel closes.
    bank().on("tickets_arena");
    // Because the bank was opened on the tickets page, both tabs remain after switching to money,
    // and the way back works.
    tapObj(bank().tab("money"));
    EXPECT_EQ(bank().page(), "money");
    EXPECT_EQ(bank().offerRows().size(), 6u);
    tapObj(bank().tab("tickets_arena"));
    EXPECT_EQ(bank().page(), "tickets_arena");
    // A layout pass rebuilds the bank on the page shown.
    g.resizeHandler();
    EXPECT_EQ(bank().page(), "tickets_arena");
    tapObj(bank().cancelButton());
    EXPECT_FALSE(bank().shown());
}

TEST_F(Bank, TheBackdropClosesOnTheSecondTapAndTheBoxIsNoBackdrop)
{
    startPlaying();
    Game& g = game();
    bank().on();
    const double bw = bank().boxWidth();
    // Inside the box but off the offers.
    tapAt(g.layout.W / 2 + bw / 2 - 5, g.layout.H / 2 - 200);
    // Two taps are needed to prove the point: a backdrop would merely be armed by the first, so a
    // single tap could not tell it from the box.
    tapAt(g.layout.W / 2 + bw / 2 - 5, g.layout.H / 2 - 200);
    EXPECT_TRUE(bank().shown());
    tapAt(20, g.layout.H / 2);
    EXPECT_TRUE(bank().shown()) << "one tap only arms it";
    tapAt(20, g.layout.H / 2);
    EXPECT_FALSE(bank().shown());
    // A new opening starts unarmed.
    bank().on();
    // If the arming from the previous opening survived, this single tap would close the bank.
    tapAt(20, g.layout.H / 2);
    EXPECT_TRUE(bank().shown());
}

TEST_F(Bank, Screenshot)
{
    // The last argument 0 keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    startPlaying();
    tutorialOff();
    game().setMat("diamonds", 120);
    bank().on();
    frames(2);
    auto r = Renderer::offscreen(1280, 720);
    ASSERT_TRUE(r);
    r->draw(game().stage());
    kvtest::TempDir tmp;
    auto dir = kvtest::shotDir(tmp);
    ASSERT_TRUE(r->savePNG((dir / "bank.png").string()));
    // Only the size of the picture is checked, not what it shows.
    EXPECT_EQ(kvtest::pngSize(dir / "bank.png"), std::make_pair(1280, 720));
}
