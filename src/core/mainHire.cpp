/*
 * Draws the confirmation card for a hero and carries out what its button stands for: a tavern
 * hire, a payment followed by a callback, or a plain confirmation. refreshEx() binds the window to
 * a copied offer or to a caller's record and draws; the button drawn then leads to hireHero(),
 * pay() or confirm(). hireHero() takes the unlock or hire price, makes the record and, when money
 * is short, retries through showOverpay(). addExtraConfirmation() has to follow refreshEx(), which
 * clears its key. Hero records live in the login's rooster list, so pointers to them last no
 * longer than that list stays unchanged.
 */
#include "core/mainHire.h"

#include "core/Game.h"
#include "core/HeroNames.h"
#include "core/mainExtra.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"
#include "toolkit/scrWnd.h"
#include "town/TavernRules.h"
#include "town/scrBank.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The fields are assigned in order, so a key given twice keeps its last value.
json event(std::initializer_list<std::pair<const char*, json>> fields)
{
    json r = json::object();
    for (const auto& [k, v] : fields) r[k] = v;
    return r;
}

} // namespace

// The window must already be in game_.confirmationmc, as its group is used at once. The hooks
// placed on mainGroup capture this, so the object has to stay alive for as long as they can be
// called.
MainHire::MainHire(Game& game) : game_(game)
{
    wnd_ = game_.confirmationmc;
    content_ = newGroup(wnd_->group());
    content_->name = "card";
    MainGroup& mg = game_.mainGroup;
    mg.showOverpay = [this](double price, std::function<void()> then) { showOverpay(price, std::move(then)); };
    mg.needMoreMats = [this](const std::string& mat, double amount) { needMoreMats(mat, amount); };
    mg.removeHeroFromRooster = [this](const json* hero) { removeHeroFromRooster(hero); };
}

Wnd* MainHire::wnd() const { return wnd_; }

// Before the first binding offer_ is a null json, which is why the hire kind tests for an object.
// An offer that was bound but was not an object has become an empty record and is returned as
// such.
const json* MainHire::hero() const { return kind_ == Kind::Hire ? (offer_.is_object() ? &offer_ : nullptr) : hero_; }

// For the pay and confirm kinds hero_ must be set; draw() checks that before it calls this.
json& MainHire::current() { return kind_ == Kind::Hire ? offer_ : *hero_; }

// The old hero pointer, options and question are dropped here, so nothing of an earlier pay card
// can act on this offer.
void MainHire::refreshEx(const json& offer)
{
    kind_ = Kind::Hire;
    offer_ = offer.is_object() ? offer : json::object();
    hero_ = nullptr;
    options_ = Options{};
    extraKey_.clear();
    asking_ = false;
    wnd_->refresh = [this] { draw(); };
    draw();
}

// Keeps the address of hero, not a copy, so the record must stay in place until the window is
// bound to something else.
void MainHire::refreshEx(json& hero, Options cobj)
{
    // The pay kind thus implies a price, and drawPayButton() relies on that when it reads
    // options_.price unchecked.
    kind_ = cobj.price ? Kind::Pay : Kind::Confirm;
    hero_ = &hero;
    offer_ = nullptr;
    options_ = std::move(cobj);
    extraKey_.clear();
    asking_ = false;
    wnd_->refresh = [this] { draw(); };
    draw();
}

// Call this after refreshEx(), which empties the key. It does not redraw: the button looks the
// same until the first press turns it into the question.
void MainHire::addExtraConfirmation(const std::string& key)
{
    if (kind_ != Kind::Pay) return;
    extraKey_ = key;
    asking_ = false;
}

// ---- The card -------------------------------------------------------------------------------------------

void MainHire::draw()
{
    // Runs on binding, on the window's refresh hook, after an unlock and when pay() switches to
    // its question, so it rebuilds the whole content from the current state.
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    wnd_->addBG();
    wnd_->addTitle("confirmation");
    wnd_->addX();
    cleanGroup(content_);
    // The frame parts were added just before, so the content is raised above them again.
    content_->toFront();
    // This has to come before current(), which would dereference a null hero_.
    if (kind_ != Kind::Hire && !hero_) return;
    json& h = current();
    const std::string uid = js::text(h, "uid");
    const json* found = g.unitsData.get(uid);
    // An unknown uid gives an empty record: the texts below then fall back to their defaults and
    // the stat grid is left out.
    const json u = found ? *found : json::object();

    const double cardW = L.wndW - L.wndInnerW * s;
    // Three list rows less one gap, the same sum that MainRows::rowH() uses for a single row.
    const double cardH = 3 * L.wndItemH - L.wndInnerH * s;
    const double top = L.wndTitleY + L.wndTitleD + L.wndInnerH * s / 2;
    auto card = newGroup(content_);
    card->name = "cardbody";
    card->setPosition(0, top + cardH / 2);
    g.ostrel.add_bg(card, "kv_2", cardW, cardH, true);
    // Content is placed from the title line, as the card's layout reads.
    auto body = newGroup(content_);
    body->name = "cardtext";
    // Places one centred line, y units below the title line before scaling. A text wider than fitW
    // loses one point at a time and stops at size 5, so a very long text may still stick out.
    auto line = [&](const std::string& text, double size, double y, double fitW) {
        auto t = g.makeText(text, size * s, 0, TextAlign::Center);
        while (t->width() > fitW && t->size() > 5) t->setSize(std::max(5.0, t->size() - 1));
        t->setPosition(0, L.wndTitleY + y * s);
        body->insert(t);
        g.ostrel.addOutline(t);
        return t;
    };
    std::string name = g.get_name(uid);
    // An offer has no level yet, so the number is added for existing heroes, with 1 when the
    // record lacks it.
    if (kind_ != Kind::Hire) name += " (" + js::numberText(js::num(h, "lvl", 1)) + ")";
    line(name, MainRows::heroTitleSize, 50, cardW - 8 * s)->name = "name";

    std::string hp = g.get_txt("hp") + ": " + js::numberText(js::num(u, "hp"));
    if (js::flag(u, "elf")) hp += ", " + g.get_txt("elf");
    if (js::flag(u, "dwarf")) hp += ", " + g.get_txt("dwarf");
    if (js::flag(u, "_holy")) hp += ", " + g.get_txt("holy");
    if (js::flag(u, "_dark")) hp += ", " + g.get_txt("unholy");
    line(hp, 18, 80, cardW - 8 * s)->name = "hp";

    if (js::has(u, "weapons")) {
        std::vector<std::string> names;
        // Both lists feed one line of names; entries that are not text are passed over.
        for (const char* k : {"fweapons", "eweapons"})
            if (const json* l = js::list(u, k); l && l->is_array())
                for (const auto& w : *l)
                    if (auto t = js::asText(w)) names.push_back(g.get_name(*t));
        std::string favors = g.get_txt("favors") + ": ";
        for (size_t i = 0; i < names.size(); ++i) favors += (i ? ", " : "") + names[i];
        line(favors, 16, 104, L.wndW - 28 * s)->name = "favors";
    }
    if (auto addon = js::optText(h, "addon")) {
        auto tr = [&g](const std::string& k) { return g.get_txt(k); };
        line(perkDescParser(*addon, tr).text, 16, 130, cardW - 8 * s)->name = "perk";
    }
    int hints = 0;
    auto hint = [&](const std::string& key) {
        // Hints stack 20 units apart: the first sits at 156, the second at 176. The counter also
        // pushes the stat grid down.
        line(g.get_txt(key), 16, 156 + 20 * hints, cardW - 8 * s)->name = "hint:" + key;
        ++hints;
    };
    if (js::flag(u, "longreach") && js::num(g.login, "castle_lvl", 1) > 1) hint("longreach_hint");
    if (uid == "mag_black") hint("consume_hero_hint");
    if (uid == "dwarrior") hint("consume_item_hint");
    if (found) {
        // showStats() may write a default dmg_type into the record it is given, so it gets a copy
        // of its own.
        json stats = u;
        auto grid = g.rows.showStats(body, stats);
        // With two hints the grid starts (170 + 40 + 10) * s = 220 * s below the title line, clear
        // of the second hint at 176 * s.
        grid->setPosition(0, L.wndTitleY + (170 + 20 * hints) * s + 10 * s);
    }

    const double lower = top + cardH;
    // The button is 30 * s high, so 15 * s is half of it and 20 * s stays free below. The 32 * s
    // item icons are centred 70 * s above the edge, which leaves 4 * s between them and the
    // button.
    if (kind_ == Kind::Hire) drawHireButton(content_, lower - 20 * s - 15 * s);
    else {
        drawItems(content_, lower - 54 * s - 16 * s);
        if (kind_ == Kind::Pay) drawPayButton(content_, lower - 20 * s - 15 * s);
        else drawConfirmButton(content_, lower - 20 * s - 15 * s);
    }
}

void MainHire::drawItems(const std::shared_ptr<Group>& card, double y)
{
    Game& g = game_;
    const double s = g.layout.scale;
    // Takes objects from the first six slots. Empty slots are skipped rather than drawn as gaps,
    // and the pointers are used within this call alone.
    std::vector<const json*> items;
    if (const json* slots = js::list(*hero_, "slots"); slots && slots->is_array())
        for (size_t i = 0; i < slots->size() && i < 6; ++i)
            if ((*slots)[i].is_object()) items.push_back(&(*slots)[i]);
    auto row = newGroup(card);
    row->name = "items";
    const double step = 32 * s;
    for (size_t i = 0; i < items.size(); ++i) {
        // Centres the row on 0: two items stand at -16 * s and 16 * s, three at -32 * s, 0 and 32
        // * s. With no items the loop body never runs, so size() - 1 cannot wrap around.
        const double x = (static_cast<double>(i) - (items.size() - 1) / 2.0) * step;
        if (auto bg = g.ostrel.pixelImage(g.fpath + "_bg2.png")) {
            // The lower bound of 1 keeps an image without size from causing a division by zero.
            bg->setScale(32 * s / std::max(1.0, bg->width()), 32 * s / std::max(1.0, bg->height()));
            Colour c = g.qualityLib.get(js::num(*items[i], "quality", 1));
            bg->setFillColor(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
            bg->setPosition(x, y);
            row->insert(bg);
        }
        auto id = js::optNum(*items[i], "uid");
        // The uid becomes part of a file name, so it must be a whole number of zero or more: 12
        // gives item_12.png, while 1.5 or -3 shows the background alone.
        if (id && *id == std::floor(*id) && *id >= 0 && g.images().exists(g.ipath + "item_" + js::numberText(*id) + ".png"))
            if (auto img = g.ostrel.pixelImage(g.ipath + "item_" + js::numberText(*id) + ".png")) {
                img->setScale(s / 2, s / 2);
                img->setPosition(x, y);
                row->insert(img);
            }
    }
}

namespace {
// A price tag of the rows' builder, moved to (0, y) of the card.
PriceTag placedTag(Game& g, const std::shared_ptr<Group>& card, const std::string& kind,
                   const std::optional<std::string>& currency, const std::string& amount, double y)
{
    PriceTag t = g.rows.addPriceTag(card, kind, currency, amount);
    t.view->setPosition(0, y);
    return t;
}
} // namespace

void MainHire::drawHireButton(const std::shared_ptr<Group>& card, double y)
{
    Game& g = game_;
    const std::string uid = js::text(offer_, "uid");
    const json* u = g.unitsData.get(uid);
    const json* rooster = js::list(g.login, "rooster");
    // The money price depends on how many heroes the roster holds; a missing list counts as none.
    const double n = rooster ? static_cast<double>(rooster->size()) : 0;
    // A type that can be hired shows its money price in green, one still locked shows its diamond
    // price in blue.
    PriceTag t = isHireable(g.login, uid)
                     ? placedTag(g, card, "kv_btn1_green", "money", js::numberText(hirePrice(n)), y)
                     : placedTag(g, card, "kv_btn1_blue", "diamonds", js::numberText(unlockPrice(u)), y);
    t.view->name = "hire";
    auto btn = iniBtn(g, t.view, t.w, t.h);
    btn->act = [this] {
        Game& g = game_;
        // Copied so that the hire keeps its data even if the window is bound to something else
        // while it runs.
        const json offer = offer_;
        const std::string uid = js::text(offer, "uid");
        // Prices as they stand at the press.
        const json* rooster = js::list(g.login, "rooster");
        const double U = unlockPrice(g.unitsData.get(uid));
        const double C = hirePrice(rooster ? static_cast<double>(rooster->size()) : 0);
        // The first callback redraws after an unlock if the card is still on screen; the second
        // closes the card and the mercs window once the hero exists.
        hireHero(offer, U, C, [this] { if (wnd_->isVisible()) draw(); },
                 [this] {
                     wnd_->off();
                     if (game_.mercsmc) game_.mercsmc->off();
                 });
    };
    g.links["confirm_hire"] = t.view;
}

void MainHire::drawPayButton(const std::shared_ptr<Group>& card, double y)
{
    Game& g = game_;
    // Once asking_ is set, the tag carries the question in red without a currency icon instead of
    // the price. A press leads to pay() in both states.
    PriceTag t = asking_ ? placedTag(g, card, "kv_btn1_red", std::nullopt, g.get_txt(extraKey_), y)
                         : placedTag(g, card, "kv_btn1_blue", options_.price->attr,
                                     js::numberText(options_.price->val), y);
    t.view->name = asking_ ? "question" : "pay";
    auto btn = iniBtn(g, t.view, t.w, t.h);
    btn->act = [this] { pay(); };
    g.links["confirm_pay"] = t.view;
}

void MainHire::drawConfirmButton(const std::shared_ptr<Group>& card, double y)
{
    Game& g = game_;
    PriceTag t = placedTag(g, card, "kv_btn1_green", std::nullopt, g.get_txt("confirm"), y);
    t.view->name = "confirm";
    auto btn = iniBtn(g, t.view, t.w, t.h);
    btn->act = [this] { confirm(); };
    // The same link key as the pay button: a window shows one of the two, and the latest drawn
    // holds the key.
    g.links["confirm_pay"] = t.view;
}

void MainHire::pay()
{
    Game& g = game_;
    if (!hero_ || !options_.price) return;
    // Nothing is taken for a card that has nothing to do with the payment.
    if (!options_.callback) {
        if (g.kavor.reportBug) g.kavor.reportBug("error.main.point1");
        wnd_->setVisible(false);
        return;
    }
    // With a question key set, the first press just swaps the button for the question and takes
    // nothing; the second finds asking_ set and goes on to the payment.
    if (!extraKey_.empty() && !asking_) {
        asking_ = true;
        draw();
        return;
    }
    // Price, uid and callback are held in locals because the callback may bind this window anew,
    // which replaces options_ and hero_, or may remove the hero.
    const auto price = *options_.price;
    // On a failed payment the card stays open. A lack of money leads on to the bank; a lack of
    // another currency ends the press here.
    if (!g.removeMat(price.attr, price.val)) {
        if (price.attr == "money" && g.scrBank) g.scrBank->on("money");
        return;
    }
    // Hidden before the callback runs, so a callback that opens the window again is not undone.
    wnd_->setVisible(false);
    json& hero = *hero_;
    const std::string uid = js::text(hero, "uid");
    auto cb = options_.callback;
    cb(hero);
    auto& a = *g.ostrelAnalytics;
    a.logevent("hiring", event({{"type", "slave"}, {"name", uid}, {"currency_type", price.attr}, {"price", price.val}}));
    // Diamonds and money get a currency event with a negative value for the spending; a price in
    // another material is logged as hiring alone.
    if (price.attr == "diamonds" || price.attr == "money")
        a.logevent(price.attr == "diamonds" ? "hard_currency" : "soft_currency",
                   event({{"category", "slave_auction"}, {"item_id", uid}, {"value", -price.val}}));
}

void MainHire::confirm()
{
    Game& g = game_;
    if (!hero_) return;
    wnd_->setVisible(false);
    if (!options_.callback) {
        if (g.kavor.reportBug) g.kavor.reportBug("error.main.point2");
        return;
    }
    // A local copy, since the callback may rebind the window and so replace options_ while it is
    // still running.
    auto cb = options_.callback;
    cb(*hero_);
}

// ---- Hiring ---------------------------------------------------------------------------------------------

void MainHire::hireHero(const json& offer, double U, double C, std::function<void()> redraw,
                        std::function<void()> after)
{
    Game& g = game_;
    const std::string uid = js::text(offer, "uid");
    // An offer of a type this version does not know (a save of a later one) is not hired: it
    // would make a hero without stats, and it would be free.
    if (!g.unitsData.get(uid)) return;
    auto& a = *g.ostrelAnalytics;
    if (!isHireable(g.login, uid)) {
        // Without enough diamonds the hire ends here, before the unlock is recorded or anything
        // else has changed.
        if (!g.removeMat("diamonds", U)) return;
        js::ensureObject(g.login, "unlocks")["merc_" + uid] = true;
        if (redraw) redraw();
        // The unlock price covers this first hire too: with U = 30 and C = 500 the player pays 30
        // diamonds and no money.
        C = 0;
        a.logevent("hard_currency", event({{"category", "hireHero"}, {"item_id", uid}, {"value", -U}}));
        a.logevent("hiring", event({{"type", "hero"}, {"name", uid}, {"currency_type", "hard"}, {"price", U}}));
    }
    if (g.removeMat("money", C)) {
        a.logevent("soft_currency", event({{"category", "hireHero"}, {"item_id", uid}, {"value", -C}}));
        addHeroToRooster(offer);
        if (C != 0)
            a.logevent("hiring", event({{"type", "hero"}, {"name", uid}, {"currency_type", "soft"}, {"price", C}}));
        if (after) after();
        return;
    }
    // The retry holds its own copies of the arguments, as the box is answered after this call has
    // returned. It runs the whole method again once the money has been added.
    showOverpay(C, [this, offer, U, C, redraw, after] { hireHero(offer, U, C, redraw, after); });
}

void MainHire::showOverpay(double price, std::function<void()> then)
{
    Game& g = game_;
    // A price that is negative, infinite or not a number must not reach the conversion, where it
    // would give a meaningless amount of diamonds.
    if (!g.modalBox || !std::isfinite(price) || price < 0) return;
    const double rate = g.mainGroup.goldPerDiamond > 0 ? g.mainGroup.goldPerDiamond : 50;
    // Converts the whole price, not what the player lacks: at a rate of 50 a price of 120 costs 3
    // diamonds and brings 150 money, so 30 are left after the purchase.
    const double D = std::ceil(price / rate);
    SquareWndOptions o;
    o.price = D;
    o.ucost = "diamonds";
    o.act = [this, D, rate, then] {
        Game& g = game_;
        // Diamonds are taken first and the money is added just after that succeeds; the
        // continuation comes last, as it spends that money.
        if (!g.removeMat("diamonds", D)) return;
        g.addMat("money", D * rate);
        if (then) then();
        g.ostrelAnalytics->logevent("hard_currency", event({{"category", "overpay"}, {"item_id", "none"}, {"value", -D}}));
        g.ostrelAnalytics->logevent("soft_currency",
                                    event({{"category", "overpay"}, {"item_id", "none"}, {"value", D * rate}}));
    };
    auto box = g.modalBox->showSquareWnd(g.get_txt("need_more_money"),
                                         {g.get_txt("money_source_hint"), g.get_txt("question_pay_with_gold")}, o);
    if (box && box->okBtn)
        if (auto obj = box->okBtn->obj.lock()) g.links["overpay_ok"] = obj;
}

json* MainHire::addHeroToRooster(const json& offer)
{
    Game& g = game_;
    const std::string uid = js::text(offer, "uid");
    json hero = json::object();
    hero["uid"] = uid;
    hero["nick"] = drawHeroName(g.unitsData.get(uid), g.random());
    hero["lvl"] = 1;
    hero["slots"] = json::array();
    hero["hp"] = 99999;
    hero["hpmax"] = 100;
    hero["xp"] = 0;
    hero["act"] = "rest";
    // An addon of another type is dropped, so the record holds either a text or no addon.
    if (const json* a = js::get(offer, "addon"); a && a->is_string()) hero["addon"] = *a;
    const double now = g.getSeconds();
    // The time serves as part of the identity by which the record is found again below.
    storeNum(hero["hiredtime"], now);
    json& rooster = js::ensureList(g.login, "rooster");
    rooster.push_back(hero);
    g.kavor.addStat("hero_" + uid);
    g.saveGame("hire");
    if (g.roosmc && g.roosmc->refresh) g.roosmc->refresh();
    g.itemAchievement().checkHeroes();
    if (json* t = js::object(g.login, "tavern")) t->erase("time");
    // The roster may have been re-sorted: the new record is found again by what it was given.
    for (auto& h : js::ensureList(g.login, "rooster"))
        if (js::text(h, "uid") == uid && js::num(h, "hiredtime") == now &&
            js::text(h, "nick") == js::text(hero, "nick"))
            return &h;
    // Reached when the record was changed or removed by the calls above, so callers have to expect
    // null. A pointer that is returned points into the list and should not be kept across roster
    // changes.
    return nullptr;
}

void MainHire::removeHeroFromRooster(const json* hero)
{
    Game& g = game_;
    json* rooster = js::list(g.login, "rooster");
    if (!rooster || !hero) return;
    // Compares addresses, not contents: a copy with equal fields removes nothing. The loop ends
    // right after the erase, which invalidates the iterator, and the caller must not use its
    // pointer afterwards either.
    for (auto it = rooster->begin(); it != rooster->end(); ++it)
        if (&*it == hero) {
            rooster->erase(it);
            if (g.roosmc) g.roosmc->ifRefresh();
            if (g.questsmc) g.questsmc->ifRefresh();
            return;
        }
}

std::vector<std::string> MainHire::needMoreMatsLines(const std::string& mat, double amount) const
{
    const Game& g = game_;
    std::vector<std::string> names;
    for (const auto& q : g.quests) {
        const json* mats = js::get(q, "mats");
        if (!mats || !match(*mats, json(mat))) continue;
        std::string n = g.get_txt(js::text(q, "pface"));
        // Compared after translation, so several quests whose enemy has the same shown name yield
        // one entry. The order is that of the quest list.
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    auto join = [&](size_t from, size_t to) {
        std::string s;
        for (size_t i = from; i < to; ++i) s += (i > from ? ", " : "") + names[i];
        return s;
    };
    std::vector<std::string> lines = {g.get_txt("need_more") + ": " + js::numberText(amount) + " " + g.get_txt(mat),
                                      g.get_txt("kill_more_monsters")};
    // Six names become a line of four and a line of two; up to four share one line, which is empty
    // when no quest drops the material.
    if (names.size() > 4) {
        lines.push_back(join(0, 4));
        lines.push_back(join(4, names.size()));
    } else {
        lines.push_back(join(0, names.size()));
    }
    return lines;
}

void MainHire::needMoreMats(const std::string& mat, double amount)
{
    if (!game_.modalBox) return;
    game_.modalBox->showSquareWnd(game_.get_txt("not_enough_materials"), needMoreMatsLines(mat, amount));
}

} // namespace kv
