/*
 * Runs and draws one expedition row, from the walk through the boss fight to the display of the
 * result. The saved record, looked up by id in each method, holds the state and progress; refresh
 * reads it, drives the battle engine and keeps the bars and buttons current. The engine's events
 * come back to this object, which passes them to the figures or swaps the walking display for the
 * fight bars. restore builds the engine and enters the saved heroes, complete settles the outcome,
 * and act collects it on a tap.
 */
#include "battles/outlandBar.h"

#include "battles/questsModule.h"
#include "battles/rules/QuestRules.h"
#include "battles/rules/outlandRules.h"
#include "battles/scrOutland.h"
#include "battles/scrQuests.h"
#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/scrDress.h"
#include "town/scrHeroPicker.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Whole seconds, so that times and prices worked out from it hold still within a second.
double nowSeconds(Game& g) { return std::floor(g.getSeconds()); }

std::string text(const json& j, const char* key) { return js::text(j, key); }

// A small button of the row: a frame with a picture (and a fast-forward mark for the rushes).
std::shared_ptr<Group> smallButton(Game& g, const std::shared_ptr<Group>& parent, const std::string& kind,
                                   const std::vector<std::string>& pictures, double x, double y)
{
    const double s = g.layout.scale;
    auto b = newGroup(parent);
    b->setPosition(x, y);
    wndlook::frame(g, b, kind, 76 * s, 28 * s, 0, 0, true);
    // At scale 1 two pictures sit at -22 and -6, which leaves the right half for a caller's text;
    // a single picture is centred. The position advances even when a picture cannot be loaded, so
    // the next one keeps its place.
    double px = pictures.size() > 1 ? -22 * s : 0;
    for (const auto& p : pictures) {
        if (auto img = wndlook::image(g, p)) {
            const double k = p.find("/materials/") != std::string::npos ? 0.5 : 1;
            img->setScale(k * s, k * s);
            img->setPosition(px, 0);
            b->insert(img);
        }
        px += 16 * s;
    }
    return b;
}

} // namespace

OutlandBar::OutlandBar(Game& game, const std::shared_ptr<Group>& list, int64_t id) : g_(game), id_(id), list_(list)
{
    // quest_ stays null when the record is gone or names an unknown quest. The row is still built
    // then, with an empty title, and startQuest does nothing.
    if (json* rec = saveObj()) quest_ = outland::findZoneQuest(text(*rec, "zone"), text(*rec, "quest"));
    view_ = newGroup(list);
    view_->name = "outland" + std::to_string(id_);
    g_.links[view_->name] = view_;
    auto btn = iniBtn(g_, view_, g_.rows.rowW(), g_.rows.rowH());
    btn->act = [this] { act(); };
    layout();
}

OutlandBar::~OutlandBar()
{
    removeTrip();
    // The link is erased only while it still leads to this view: a new row for the same id
    // registers under the same name and may already have replaced it.
    auto it = g_.links.find(view_->name);
    if (it != g_.links.end() && it->second.lock() == view_) g_.links.erase(it);
    view_->removeSelf();
}

json* OutlandBar::saveObj() const { return outland::getSaveObj(g_.login, id_); }

std::string OutlandBar::name() const { return quest_ ? g_.get_name(text(*quest_, "tag")) : std::string(); }

// Runs from the constructor and again when the layout's sizes change, so the old background and
// title are removed before new ones are made.
void OutlandBar::layout()
{
    const double s = g_.layout.scale;
    w_ = g_.layout.wndW;
    h_ = g_.layout.wndItemH;
    if (bg_) bg_->view->removeSelf();
    bg_ = g_.rows.addItemBG(view_);
    // On a later call the row already has content, and a background added last would cover it.
    bg_->view->toBack();
    if (auto b = findBtn(g_, view_.get())) {
        b->w = g_.rows.rowW();
        b->h = g_.rows.rowH();
    }
    if (title_) {
        title_->removeOutline();
        title_->text->removeSelf();
    }
    // The boss's name between the two buttons, under the fight.
    title_ = g_.rows.addLabel(view_, name(), 14);
    title_->text->setPosition(0, g_.rows.rowH() / 2 - 18 * s);
    // At scale 1 each button is 76 wide and centred 48 from the row's end, so it reaches 86
    // inwards; 200 for both sides leaves 14 between a button and a long name.
    title_->fitW(g_.rows.rowW() - 200 * s);
    title_->addOutline();
    // The end display takes the row's whole face.
    if (endmc_) title_->visible(false);
}

// Drops everything that belongs to the walk and the fight, but not the background, title or end
// display. Each part may be missing, so the destructor and startQuest can call it on a row that
// has no trip. It deletes the engine and so must not run inside one of the engine's events.
void OutlandBar::removeTrip()
{
    units_.reset();
    fbar_.remove();
    if (pbar_) pbar_->view->removeSelf();
    pbar_.reset();
    dtxt_.reset();
    if (optionsmc_) optionsmc_->removeSelf();
    optionsmc_.reset();
    ctxt_.reset();
    addBtn_.reset();
    engine_.reset();
    party_.clear();
}

// Builds the trip from nothing: progress bar, figures, engine, enemies and buttons. Heroes are not
// entered here; restore adds them afterwards.
void OutlandBar::startQuest()
{
    json* rec = saveObj();
    if (!rec || !quest_) return;
    const double s = g_.layout.scale;
    removeTrip();
    pbar_ = g_.ostrel.add_bar(view_, "gui/kv_bar1", g_.face.getBarW(), std::nullopt, 0.8f, 0.8f, 0.8f);
    pbar_->view->setPosition(g_.layout.barX, g_.layout.barY);
    if (!js::has(*rec, "p")) (*rec)["p"] = 0;
    // The record holds a percentage and the bar takes a share: 40 becomes 0.4, and a value below
    // zero shows as empty.
    pbar_->refresh(std::max(0.0, js::num(*rec, "p")) / 100);
    dtxt_ = g_.makeText("", 12 * s, 0, TextAlign::Center);
    pbar_->view->insert(dtxt_);
    g_.ostrel.addOutline(dtxt_);

    units_ = std::make_unique<BattleRowView>(g_, view_);
    // The engine's lookup captures the game and the id, not a pointer to the record, so each use
    // finds the record as it then stands in the save.
    Game& g = g_;
    const int64_t id = id_;
    engine_ = std::make_unique<battle::BattleEngine>(
        battleServices(g_, [&g, id] { return outland::getSaveObj(g.login, id); }, this));
    outland::getOutlandEntry(g_.login, *rec);
    // A copy of the ids that name the entry, so that the enemy lookups below do not hold on to the
    // record.
    const json key = {{"zone", text(*rec, "zone")}, {"quest", text(*rec, "quest")}, {"oid", text(*rec, "oid")}};
    const double lvl = js::num(*rec, "lvl", 1);
    const json& enemies = (*quest_)["enemies"];
    for (size_t i = 0; i < enemies.size(); ++i) {
        const json& e = enemies[i];
        const std::string base = text(e, "base");
        const json* stats = g_.unitsData.get(base);
        // Skipping an enemy without stats does not shift the others, because i is the place in the
        // quest's list and not a count of the enemies added.
        if (!stats) continue;
        // The boss's hit points are its entry's, found anew at every use: every hit stays saved.
        auto boss = [&g, key, i]() -> json* {
            json* entry = outland::getOutlandEntry(g.login, key);
            json* list = entry ? js::list(*entry, "enemies") : nullptr;
            return list && i < list->size() ? &(*list)[i] : nullptr;
        };
        engine_->addEnemyToQuest(*stats, base, lvl, boss, outland::outlandOverride(),
                                 e.contains("attrs") ? e["attrs"] : json(), text(e, "uid"));
    }
    if (!optionsmc_) makeOptions();
}

void OutlandBar::makeOptions()
{
    json* rec = saveObj();
    if (!rec) return;
    const double s = g_.layout.scale;
    optionsmc_ = newGroup(view_);
    optionsmc_->name = "options";
    const double y = g_.rows.rowH() / 2 - 18 * s;
    const double xl = -g_.rows.rowW() / 2 + 48 * s, xr = g_.rows.rowW() / 2 - 48 * s;
    const std::string idText = std::to_string(id_);

    auto add = smallButton(g_, optionsmc_, "kv_btn1_green", {"image/gui/kv_btn_ico_plus.png"}, xl, y);
    add->name = "outland_add";
    // The link names carry the row's id, as in "outland_add7", since several rows can be shown at
    // once.
    g_.links["outland_add" + idText] = add;
    addBtn_ = iniBtn(g_, add, 76 * s, 28 * s);
    addBtn_->disabled = false;
    addBtn_->act = [this] { addHero(); };
    // party_ is still empty when startQuest gets here, so restore repeats this test after it has
    // entered the heroes.
    if (party_.size() >= 3) g_.ostrel.setDisabled(*addBtn_, true);

    const std::string zone = text(*rec, "zone");
    // One ticket of the zone is enough to offer the ticket rush. The choice holds until the
    // buttons are made again; rush and rushText go by it, so that the picture, the text and the
    // payment agree.
    ticketKind_ = g_.getMat(outland::ticketsId(zone)) >= 1;
    auto r = ticketKind_ ? smallButton(g_, optionsmc_, "kv_btn1_green",
                                       {"image/materials/" + outland::ticketsId(zone) + ".png", "image/gui/kv_btn_ico_ff.png"},
                                       xr, y)
                         : smallButton(g_, optionsmc_, "kv_btn1_blue",
                                       {"image/materials/diamonds.png", "image/gui/kv_btn_ico_ff.png"}, xr, y);
    r->name = "outland_rush";
    g_.links["outland_rush" + idText] = r;
    ctxt_ = g_.makeText("", 14 * s, 0, TextAlign::Center);
    ctxt_->setPosition(20 * s, 0);
    r->insert(ctxt_);
    auto rb = iniBtn(g_, r, 76 * s, 28 * s);
    rb->disabled = false;
    if (!ticketKind_) rb->hint = g_.get_txt("rush");
    rb->act = [this] { rush(); };
}

// The order matters: the size and the record are checked first, a finished expedition shows its
// result and goes no further, and only then do progress, buttons, engine and completion follow.
void OutlandBar::refresh(double dtime)
{
    if (w_ != g_.layout.wndW || h_ != g_.layout.wndItemH) layout();
    json* rec = saveObj();
    // The record left the save (the prestige reset): the row shows nothing until it is dropped.
    view_->isVisible = rec != nullptr;
    if (!rec) return;
    if (text(*rec, "state") == "end") {
        showEnd();
        return;
    }
    if (!js::has(*rec, "p")) (*rec)["p"] = 0;
    double p = js::num(*rec, "p");
    // Going past 100 marks the arrival. Writing back 100 makes this test fail on the next call, so
    // the battle is started once: 100.4 starts it, and the stored 100 does not start it again.
    if (p > 100) {
        (*rec)["p"] = 100;
        p = 100;
        if (engine_ && quest_) engine_->startBattle(text(*quest_, "tag"));
    }
    const double now = nowSeconds(g_);
    if (pbar_ && p < 100) {
        pbar_->refresh(std::max(0.0, p) / 100);
        const std::string t = timeText();
        // The text is compared first, so that it and its outline are remade only when the shown
        // time changes.
        if (dtxt_ && dtxt_->text() != t) {
            dtxt_->setText(t);
            g_.ostrel.addOutline(dtxt_);
        }
    }
    if (optionsmc_) {
        optionsmc_->toFront();
        // The price follows the time left, so it is worked out again on each call. A record
        // without a finish time counts as finishing now.
        if (!ticketKind_) cost_ = outland::rushPrice(js::num(*rec, "ftime", now), now);
        const std::string c = rushText();
        if (ctxt_ && ctxt_->text() != c) {
            ctxt_->setText(c);
            g_.ostrel.addOutline(ctxt_);
        }
    }
    // While a completion is waiting the engine is not run any further.
    if (engine_ && !completePending_) {
        engine_->handleBattle(dtime, p);
        if (units_) units_->update(*engine_, p, dtime, g_.rows.rowW());
    }
    // complete deletes the engine, so it runs here, after handleBattle has returned. The flag is
    // cleared first, so that a refresh set off by complete does not settle the expedition a second
    // time.
    if (completePending_) {
        completePending_ = false;
        complete();
    }
}

std::string OutlandBar::timeText() const
{
    json* rec = saveObj();
    if (!rec) return {};
    const double now = std::floor(g_.getSeconds());
    return get_time_smp(outland::timeLeft(js::num(*rec, "ftime", now), now));
}

std::string OutlandBar::rushText() const
{
    json* rec = saveObj();
    if (!rec) return {};
    // Needed and owned: "1/5" means that the rush takes one ticket and five are there.
    if (ticketKind_) return "1/" + js::numberText(g_.getMat(outland::ticketsId(text(*rec, "zone"))));
    return js::numberText(cost_);
}

std::string OutlandBar::endText() const { return endTxt_ ? endTxt_->text() : std::string(); }

// Returns false when nothing was rushed. The buttons exist only until the fight starts, so testing
// for them also rules out a rush during the fight or after it.
bool OutlandBar::rush()
{
    json* rec = saveObj();
    if (!rec || !optionsmc_) return false;
    const auto services = outlandServices(g_);
    if (ticketKind_) {
        if (!outland::ticketRush(*rec, services)) return false;
    } else {
        // The price is taken before the rush can change the record it depends on, and logged as
        // spending: 12 diamonds are logged as -12.
        const double price = outland::rushPrice(js::num(*rec, "ftime"), nowSeconds(g_));
        if (!outland::diamondRush(*rec, nowSeconds(g_), services)) return false;
        g_.ostrelAnalytics->logevent("hard_currency", {{"category", "rush_outland"},
                                                       {"item_id", "outland" + std::to_string(id_)},
                                                       {"value", -price}});
    }
    Game& g = g_;
    // Shows the new state at once instead of waiting for the next frame.
    refresh(1);
    if (ticketKind_ && g.outlandmc && g.outlandmc->isVisible() && g.outlandmc->refresh) g.outlandmc->refresh();
    return true;
}

// Opens the hero picker; the choice arrives later through perform.
void OutlandBar::addHero()
{
    json* rec = saveObj();
    if (!rec || !engine_ || !optionsmc_) return;
    if (party_.size() >= 3) {
        if (addBtn_) g_.ostrel.setDisabled(*addBtn_, true);
        return;
    }
    Game& g = g_;
    const int64_t id = id_;
    // The row may have been replaced by the time a hero is chosen, so this captures the game and
    // the id, not this object, and looks up the record again. It changes only the save and then
    // has the row rebuilt, which enters the hero through restore.
    g.heroPicker->perform = [&g, id](json& hero) {
        json* rec = outland::getSaveObj(g.login, id);
        // The walk may have ended, or the party filled, while the picker was open.
        if (!rec || text(*rec, "state") != "walking" || js::num(*rec, "p") >= 100 || js::text(hero, "act") != "rest")
            return;
        // Counted from the save, because party_ belongs to a row that may be out of date.
        const auto party = outland::expeditionParty(g.login, *rec);
        if (party.size() >= 3) return;
        hero["act"] = "outland";
        hero["quest"] = text(*rec, "quest");
        hero["zone"] = text(*rec, "zone");
        hero["questId"] = id;
        // Positions count from 1: with two heroes on the way the new one gets 3.
        hero["qposition"] = static_cast<double>(party.size() + 1);
        g.saveGame();
        // The row is made anew with the hero behind the others.
        g.expeditionRows.erase(outlandRowKey(*rec));
        if (g.roosmc && g.roosmc->isVisible() && g.roosmc->refresh) g.roosmc->refresh();
        if (g.scrQuests) g.scrQuests->refresh();
    };
    g.heropickermc->offHandler = [&g] {
        g.heropickermc->offHandler = nullptr;
        if (g.questsmc) g.questsmc->on();
    };
    PickerRules rules;
    for (const char* n : {"rest", "not_slave", "not_in_quest"}) rules.push_back(PickerRule::rule(n));
    g.heroPicker->on(std::move(rules));
    if (g.heropickermc->isVisible() && g.questsmc) g.putScene(g.heropickermc, g.questsmc);
}

// Brings a row in line with its saved record. A record with "stime" gets its trip built and its
// heroes entered in the order expeditionParty gives; without it there is only a refresh.
void OutlandBar::restore()
{
    json* rec = saveObj();
    if (!rec) return;
    if (js::has(*rec, "stime")) {
        std::vector<json*> heroes = outland::expeditionParty(g_.login, *rec);
        startQuest();
        for (json* h : heroes) {
            // The row keeps the finder and not the pointer h, which serves only within this loop.
            auto finder = heroFinder(g_, *h);
            party_.push_back(finder);
            if (engine_) engine_->addHeroToQuest(finder, g_.unitsData.get(js::text(*h, "uid")), true);
        }
        if (addBtn_ && party_.size() >= 3) g_.ostrel.setDisabled(*addBtn_, true);
    }
    refresh(0);
}

// Settles a finished fight: applies the result, logs it, replaces the trip by the end display and
// saves. refresh calls it as its last step.
void OutlandBar::complete()
{
    json* rec = saveObj();
    if (!rec) return;
    units_.reset();
    fbar_.remove();
    const bool win = js::truthy(*rec, "win");
    auto party = outland::expeditionParty(g_.login, *rec);
    outland::completeExpedition(*rec, win, party, outlandServices(g_));
    // Levels are read after the settlement. Heroes "a" at level 3 and "b" at level 5 give the sum
    // 8 and the text "a3/b5".
    double sumLvl = 0;
    std::string heroes;
    for (json* h : party) {
        sumLvl += js::num(*h, "lvl");
        heroes += (heroes.empty() ? "" : "/") + js::text(*h, "uid") + js::numberText(js::num(*h, "lvl"));
    }
    g_.ostrelAnalytics->logevent("battle_finish",
                                 {{"type", "outland"}, {"monster_level", text(*rec, "oid")},
                                  {"monster_unlocked", js::num(g_.login, "questlvlmax")},
                                  {"skip", js::has(*rec, "rushed")}, {"skip_price", js::num(*rec, "rushed")},
                                  {"number_heroes", party.size()}, {"heroes_sum_level", sumLvl}, {"heroes", heroes},
                                  {"result", win}, {"exp", js::num(*rec, "xp")}, {"resourses", ""}});
    removeTrip();
    showEnd();
    Game& g = g_;
    if (g.roosmc && g.roosmc->isVisible() && g.roosmc->refresh) g.roosmc->refresh();
    // Saved before the list is refreshed, which can rebuild the rows; for the same reason nothing
    // of this row is used afterwards.
    g.saveGame();
    if (g.scrQuests && g.questsmc && g.questsmc->isVisible()) g.scrQuests->refresh();
}

void OutlandBar::showEnd()
{
    // refresh comes here on each call while the state is "end", so the display is built once and
    // then left alone.
    if (endmc_) return;
    json* rec = saveObj();
    if (!rec) return;
    const double s = g_.layout.scale;
    state_ = "end";
    if (title_) title_->visible(false);
    endmc_ = newGroup(view_);
    endmc_->name = "outland_end";
    const bool win = js::truthy(*rec, "win");
    std::vector<std::pair<std::string, std::string>> loot; // picture, count
    if (win && quest_) {
        for (auto it = (*quest_)["loot"].begin(); it != (*quest_)["loot"].end(); ++it)
            loot.emplace_back(g_.fpath + it.key() + ".png", "x" + js::numberText(it.value().get<double>()));
        loot.emplace_back(g_.mpath + "diamonds.png", js::numberText(js::num(*quest_, "diamonds")));
    }
    const double step = 90 * s;
    // Centres the items: at scale 1 three of them start at -90, 0 and 90. The count is made a
    // double before 1 is taken off, because an unsigned zero would wrap round.
    double x = -step * (static_cast<double>(loot.size()) - 1) / 2;
    for (const auto& [pic, count] : loot) {
        if (auto img = wndlook::image(g_, pic)) {
            const double k = pic.find("/materials/") != std::string::npos ? 0.7 : 1.1;
            img->setScale(k * s, k * s);
            img->setPosition(x - 18 * s, -14 * s);
            endmc_->insert(img);
        }
        auto t = g_.makeText(count, 18 * s, 0, TextAlign::Left);
        t->anchorX = 0;
        t->setPosition(x + 10 * s, -14 * s);
        endmc_->insert(t);
        g_.ostrel.addOutline(t);
        x += step;
    }
    endTxt_ = g_.makeText(battle::xpText(js::num(*rec, "xp")) + " " + g_.get_txt("xp_sc"), 20 * s, 0, TextAlign::Center);
    // Without loot the experience line moves up into the free space.
    endTxt_->setPosition(0, loot.empty() ? -8 * s : 22 * s);
    endmc_->insert(endTxt_);
    g_.ostrel.addOutline(endTxt_);
    if (!win) {
        auto t = g_.makeText(g_.get_txt("outland_lost"), 16 * s, 0, TextAlign::Center);
        t->setPosition(0, -34 * s);
        endmc_->insert(t);
        g_.ostrel.addOutline(t);
    }
}

// A tap counts only once the expedition has ended; during the walk and the fight it does nothing.
void OutlandBar::act()
{
    json* rec = saveObj();
    if (!rec || text(*rec, "state") != "end") return;
    // The refresh at the end destroys this row, so the game is reached through a local reference
    // and no member may be used after that call.
    Game& g = g_;
    // Heroes still waiting for this expedition; after a restart they are home already.
    auto party = outland::expeditionParty(g.login, *rec, true);
    outland::collectExpedition(g.login, *rec, party, outlandServices(g));
    view_->isVisible = false;
    // Heroes are compared by address, so an open dress window is refreshed only when it shows a
    // hero of this party.
    if (g.scrDress && g.dressmc && g.dressmc->isVisible())
        if (json* shown = g.scrDress->hero())
            for (json* h : party)
                if (h == shown) g.dressmc->ifRefresh();
    if (g.roosmc && g.roosmc->isVisible() && g.roosmc->refresh) g.roosmc->refresh();
    g.saveGame();
    // The rebuild drops the collected record and this row with it.
    if (g.scrQuests) g.scrQuests->refresh();
}

// The figures can go before the engine does, as in complete, so this and the other event methods
// test both before passing anything on.
void OutlandBar::actionStarted(const battle::BattleUnit& u, const std::string& action, double lengthMs)
{
    if (units_ && engine_) units_->actionStarted(*engine_, u, action, lengthMs);
}
void OutlandBar::floatingText(const battle::BattleUnit& u, const std::string& t)
{
    if (units_ && engine_) units_->floatingText(*engine_, u, t);
}
void OutlandBar::stunOn(const battle::BattleUnit& u)
{
    if (units_ && engine_) units_->stun(*engine_, u, true);
}
void OutlandBar::stunOff(const battle::BattleUnit& u)
{
    if (units_ && engine_) units_->stun(*engine_, u, false);
}
void OutlandBar::died(const battle::BattleUnit& u)
{
    if (units_ && engine_) units_->died(*engine_, u);
}

// Replaces the walking display with the two fight bars. Without the buttons group, rush and
// addHero return early, so neither can act once the fight is on.
void OutlandBar::fightStarted()
{
    if (pbar_) pbar_->view->removeSelf();
    pbar_.reset();
    dtxt_.reset();
    if (optionsmc_) optionsmc_->removeSelf();
    optionsmc_.reset();
    addBtn_.reset();
    ctxt_.reset();
    fbar_.remove();
    fbar_ = FightBar::make(g_, view_, g_.face.getBarW(), g_.layout.barY);
    // The bars were added last and would otherwise cover the figures.
    if (units_) units_->group()->toFront();
}

// Has no effect until fightStarted has made the bars.
void OutlandBar::fightBar(double share1, double share2) { fbar_.show(share1, share2); }

// Returns null unless the id is a positive whole number with a saved record and a known quest. The
// new row has no engine or figures yet; those come with restore.
std::unique_ptr<ExpeditionRow> addOutlandBar(Game& game, const std::shared_ptr<Group>& list, const std::string& id)
{
    char* end = nullptr;
    const long long n = std::strtoll(id.c_str(), &end, 10);
    // The whole text must be read as a number: "12" passes, while "12a" stops at the "a" and is
    // refused, as are "", "0" and "-3".
    if (id.empty() || !end || *end || n <= 0 || !outland::getSaveObj(game.login, n)) return nullptr;
    auto row = std::make_unique<OutlandBar>(game, list, n);
    if (!row->questObj()) return nullptr;
    row->refresh(0);
    return row;
}

} // namespace kv
