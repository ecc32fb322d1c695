/*
 * Runs one quest's row in the quest list, from sending heroes out to handing over their loot and
 * experience. A tap picks heroes, who walk while the quest's p climbs to 100; then the battle
 * engine, with the row as its listener, fights and the row redraws from its callbacks. refresh()
 * drives all of this and calls finish() once the fight is over, and a further tap runs done() to
 * pay out. The save record and the heroes' act and quest keys carry the trip across a restart, and
 * restore() rebuilds the row from them. startQuest() has to come before joinHero(), which needs
 * the engine it creates.
 */
#include "battles/questBar.h"

#include "battles/battleRowView.h"

#include "battles/objUnit.h"
#include "battles/questsModule.h"
#include "battles/rules/QuestRules.h"
#include "battles/scrQuests.h"
#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/scrHeroPicker.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

int64_t nowSeconds(Game& g) { return static_cast<int64_t>(std::floor(g.getSeconds())); }

// A missing or non-array "mats" gives an empty list and non-string entries are dropped, so the
// preview and the real draw in finish() work from the same ids.
std::vector<std::string> dropList(const json& quest)
{
    std::vector<std::string> out;
    if (const json* m = js::get(quest, "mats"); m && m->is_array())
        for (const json& e : *m)
            if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

PickerRules questPickerRules()
{
    PickerRules r;
    for (const char* n : {"rest", "not_slave", "not_in_quest", "procced_if_one"}) r.push_back(PickerRule::rule(n));
    return r;
}

} // namespace

// The view is registered in g_.links under "quest" plus the level, so levels must differ between
// quests or a later row replaces an earlier one there. layout() runs last because it adds its
// pieces to the view.
QuestRow::QuestRow(Game& game, size_t questIndex, const std::shared_ptr<Group>& list)
    : QuestBar(questIndex), g_(game), list_(list)
{
    view = newGroup(list);
    view->name = "quest" + js::numberText(js::num(questRecord(), "lvl"));
    g_.links[view->name] = view;
    auto btn = iniBtn(g_, view, g_.rows.rowW(), g_.rows.rowH());
    btn->act = [this] { act(); };
    // The row is inert exactly while its party walks (its option buttons take the taps).
    auto base = defaultDisabledRule(g_);
    // Setting disabled replaces the button's default rule, so that rule is captured first and
    // still asked when nobody is walking.
    btn->disabled = [this, base](double x, double y) { return walking() || (base && base(x, y)); };
    // Hover: the avatar lights, the loot preview shows unless a party is out, and the barrack
    // colours the hero a tap would send.
    btn->onOver = [this] {
        if (avatar_) g_.ostrel.addBrightness(avatar_->view, 0.1);
        json* sv = save();
        // The saved state key is not enough to tell that a party is out: finish() and clearTrip()
        // leave it behind, so the engine is checked as well.
        if (preview_ && !ico_ && (!sv || !js::has(*sv, "state") || !engine_)) preview_->isVisible = true;
        if (g_.scrQuests) g_.scrQuests->highlightPickableHero();
    };
    btn->onOut = [this] {
        if (avatar_) g_.ostrel.removeBrightness(avatar_->view);
    };
    layout();
}

QuestRow::~QuestRow() = default;

const json& QuestRow::questRecord() const { return g_.quests[quest]; }
json* QuestRow::save() const { return g_.questSave(quest); }
std::string QuestRow::tag() const { return js::text(questRecord(), "tag"); }

// finish() writes this flag on the first win. Without an "unlocks" object every quest counts as
// locked.
bool QuestRow::unlocked() const
{
    const json* u = js::get(g_.login, "unlocks");
    return u && js::truthy(*u, "quests_" + tag());
}

// The login holds a single super_quest tag, so with distinct tags at most one row is the super
// quest at a time.
bool QuestRow::superQuest() const
{
    auto s = js::optText(g_.login, "super_quest");
    return s && *s == tag();
}

// Rebuilds background, avatar, reward mark, title and preview from the current window size and
// lock state. It runs again on a resize, on a change of lock state and after a win, so it removes
// the old pieces first; on the first call there are none.
void QuestRow::layout()
{
    const double s = g_.layout.scale;
    w_ = g_.layout.wndW;
    h_ = g_.layout.wndItemH;
    // Only the row's own pieces are made again: a trip's units, bars and buttons stay.
    if (title_) {
        title_->removeOutline();
        title_->text->removeSelf();
    }
    for (auto o : {bg_ ? std::shared_ptr<DisplayObject>(bg_->view) : nullptr, avatar_ ? std::shared_ptr<DisplayObject>(avatar_->view) : nullptr,
                   reward_, std::shared_ptr<DisplayObject>(preview_)})
        if (o) o->removeSelf();
    title_.reset();
    bg_ = g_.rows.addItemBG(view);
    bg_->view->toBack();
    const json& q = questRecord();
    const std::string face = unlocked() ? js::text(q, "pface") : "";
    // Doubles as a record of how the row was last drawn: empty means drawn as locked. refresh()
    // compares it with the real lock state, so an unlocked quest needs a non-empty pface or the
    // row would be laid out anew on each refresh.
    avatarFace_ = face;
    avatar_ = g_.rows.addAvatar(view, face.empty() ? "image/unitsFaces/_empty.png" : "image/unitsFaces/" + face + ".png");
    avatar_->addLvl(js::numberText(js::num(q, "lvl")));
    reward_ = wndlook::image(g_, "image/mini/reward.png");
    if (reward_) {
        reward_->setPosition(avatar_->view->x - 24 * s, avatar_->view->y - 24 * s);
        reward_->setScale(s, s);
        view->insert(reward_);
    }
    // Left empty on purpose: refresh() sees that the text differs from the wanted name and then
    // sets, fits and outlines it in one place.
    title_ = g_.rows.addLabel(view, "");
    preview_ = newGroup(view);
    drawPreview();
    // A trip in progress or a result waiting keeps the row's face hidden.
    if (engine_ || ico_) {
        avatar_->view->isVisible = false;
        title_->visible(false);
        preview_->isVisible = false;
    }
}

// Shows what the quest can drop, with a share for each drop the kill count has revealed. The kills
// are counted under the enemy's pface, and a missing count is taken as 0.
void QuestRow::drawPreview()
{
    cleanGroup(preview_);
    const double s = g_.layout.scale;
    const json* kills = js::get(g_.login, "kills");
    const double k = kills ? js::num(*kills, js::text(questRecord(), "pface")) : 0;
    auto entries = battle::lootPreview(dropList(questRecord()), k);
    if (entries.empty()) return;
    const double room = g_.rows.rowW() - 2 * MainRows::avaDeltaX * s;
    const double step = room / static_cast<double>(entries.size());
    // The cells share the room to the right of the avatar. With a row 400 wide and a margin of
    // 100, three entries get a step of 100 and sit at -50, 50 and 150, ending at the right edge.
    double x = -g_.rows.rowW() / 2 + 2 * MainRows::avaDeltaX * s + step / 2;
    for (const auto& e : entries) {
        auto cell = newGroup(preview_);
        cell->setPosition(x, 8 * s);
        if (auto img = wndlook::image(g_, "image/materials/" + e.id + ".png")) {
            img->setScale(0.6 * s, 0.6 * s);
            if (!e.revealed) {
                img->alpha = 0.5;
                img->setEffect(EffectKind::Brightness);
                img->setEffectParam("intensity", -1);
            }
            cell->insert(img);
        }
        auto t = g_.makeText(e.revealed ? std::to_string(e.share) + "%" : "???", 12 * s, 0, TextAlign::Center);
        t->setPosition(0, 22 * s);
        cell->insert(t);
        g_.ostrel.addOutline(t);
        x += step;
    }
}

// Called with the elapsed time to bring the row up to date. The order matters: size and lock state
// first, since they may rebuild the title and avatar used below, then progress, the engine, and
// last the end of the battle.
void QuestRow::refresh(double dtime)
{
    const double s = g_.layout.scale;
    if (w_ != g_.layout.wndW || h_ != g_.layout.wndItemH) layout();
    json* sv = save();
    const json& q = questRecord();
    json& ql = g_.quests[quest];
    // Lock: a locked quest right after an unlocked one shows as "???"; further ones are hidden.
    const bool open = unlocked();
    // The two sides are equal exactly when the drawing is out of date: open but drawn without a
    // face, or locked but drawn with one. A fresh unlock gives true == true and triggers the
    // layout.
    if (open == avatarFace_.empty()) layout();
    bool prevOpen = quest == 0;
    if (quest > 0) {
        const json* u = js::get(g_.login, "unlocks");
        prevOpen = u && js::truthy(*u, "quests_" + js::text(g_.quests[quest - 1], "tag"));
    }
    // A party on its way or loot not yet collected keeps even a locked row on screen. A hidden row
    // skips everything below, including the engine.
    view->isVisible = open || prevOpen || engine_ || (sv && js::has(*sv, "loot"));
    if (!view->isVisible) return;
    const std::string name = open ? g_.get_txt(js::text(q, "pface")) : "???";
    if (title_->text->text() != name) {
        title_->text->setText(name);
        title_->rescale();
        title_->fitW(g_.rows.rowW() - 120 * s);
        title_->addOutline();
    }
    double p = js::num(ql, "p");
    // Progress is stored back as exactly 100, so the test fails on the next call and the battle is
    // started once. A value of exactly 100, as rush() stores, does not pass either; p has to move
    // beyond it first.
    if (p > 100) {
        storeNum(ql, "p", 100);
        p = 100;
        if (engine_) engine_->startBattle(js::text(q, "pface"));
    }
    if (optionsmc_) {
        optionsmc_->toFront();
        const int64_t ftime = static_cast<int64_t>(sv ? js::num(*sv, "ftime") : 0);
        cost_ = static_cast<double>(battle::rushPrice(ftime, nowSeconds(g_)));
        if (ctxt_) {
            std::string c = js::numberText(cost_);
            if (ctxt_->text() != c) ctxt_->setText(c);
        }
    }
    if (reward_) reward_->isVisible = superQuest();
    // Renewed on each visible refresh, so the link follows the tag when another quest becomes the
    // super quest; finish() erases it when the super quest ends.
    if (superQuest()) g_.links["quest_super"] = view;
    if (tbar_) tbar_->refresh(std::max(0.0, p) / 100);
    if (engine_ && !completePending_) {
        engine_->handleBattle(dtime, p);
        // Heroes walk in from the left while the enemy waits at the right; in the fight they meet.
        if (animc_) animc_->update(*engine_, std::max(0.0, js::num(questRecord(), "p")), dtime, g_.rows.rowW());
    }
    // finish() destroys the engine through removeTrip(), so it waits for this flag and runs here,
    // after handleBattle has returned. The return skips the countdown, as finish() has just
    // dropped it or, on an automatic restart, made a new one.
    if (completePending_) {
        completePending_ = false;
        finish();
        return;
    }
    if (ttxt_ && sv) {
        std::string t = get_time_smp(static_cast<double>(
            battle::secondsLeft(static_cast<int64_t>(js::num(*sv, "ftime")), nowSeconds(g_))));
        if (ttxt_->text() != t) ttxt_->setText(t);
    }
}

// Drops everything a trip put on screen, then the engine and the party list; the save and the
// heroes' records are untouched. ttxt_ and ctxt_ sit inside the bar and options groups, so letting
// go of the pointers is enough.
void QuestRow::removeTrip()
{
    animc_.reset();
    fbar_.remove();
    if (optionsmc_) optionsmc_->removeSelf();
    optionsmc_.reset();
    if (tbar_) tbar_->view->removeSelf();
    tbar_.reset();
    ttxt_.reset();
    ctxt_.reset();
    addBtn_.reset();
    engine_.reset();
    party_.clear();
}

// Builds the walking bar, the battle view, the engine with its enemy and the option buttons.
// Callers must have stored the times and p beforehand and add the heroes afterwards, since
// removeTrip() empties the party here.
void QuestRow::startQuest()
{
    const double s = g_.layout.scale;
    removeTrip();
    json& ql = g_.quests[quest];
    const double bw = g_.rows.rowW() - 2 * MainRows::avaDeltaX * s;
    tbar_ = g_.ostrel.add_bar(view, "gui/kv_bar1", bw, std::nullopt, 0.3f, 0.7f, 1.0f);
    tbar_->view->setPosition(0, g_.rows.rowH() / 2 - 28 * s);
    tbar_->refresh(std::max(0.0, js::num(ql, "p")) / 100);
    ttxt_ = g_.makeText("", 14 * s, 0, TextAlign::Center);
    ttxt_->setPosition(0, 0);
    tbar_->view->insert(ttxt_);
    g_.ostrel.addOutline(ttxt_);
    avatar_->view->isVisible = false;
    title_->visible(false);
    preview_->isVisible = false;
    // The quest's enemies wait on one spot.
    animc_ = std::make_unique<BattleRowView>(g_, view, 0);
    engine_ = std::make_unique<battle::BattleEngine>(battleServices(g_, questSaveFinder(g_, quest), this));
    const json& q = questRecord();
    const std::string pface = js::text(q, "pface");
    json extra = json::object();
    if (const json* entry = g_.unitsData.get(pface)) {
        if (superQuest()) {
            // The super quest doubles these three numbers from the unit's entry: an enemy with 50
            // hp and 8 dmg enters with 100 and 16.
            for (const char* f : {"dmg", "hp", "hpmax"}) extra[f] = js::num(*entry, f) * 2;
        }
        engine_->addEnemyToQuest(*entry, pface, js::num(q, "lvl"), {}, json(), extra, "", g_.quests);
        if (superQuest()) engine_->log("Enemy party is Enraged");
    }
    if (!optionsmc_) makeOptions();
}

// Makes the two buttons shown while the party walks: on the left either stop, when the quest
// repeats by itself, or add a hero; on the right the paid rush. The auto flag is read once, when
// the buttons are made.
void QuestRow::makeOptions()
{
    const double s = g_.layout.scale;
    optionsmc_ = newGroup(view);
    optionsmc_->name = "options";
    const double y = g_.rows.rowH() / 2 - 20 * s;
    const double xl = -g_.rows.rowW() / 2 + 40 * s, xr = g_.rows.rowW() / 2 - 40 * s;
    json* sv = save();
    const bool autoOn = sv && js::truthy(*sv, "auto");
    auto side = newGroup(optionsmc_);
    side->setPosition(xl, y);
    wndlook::frame(g_, side, autoOn ? "kv_btn1_red" : "kv_btn1_green", 70 * s, 32 * s, 0, 0, true);
    if (auto ico = wndlook::image(g_, autoOn ? "image/gui/kv_btn_ico_close.png" : "image/gui/kv_btn_ico_plus.png")) {
        ico->setScale(s, s);
        side->insert(ico);
    }
    side->name = autoOn ? "quest_stop" : "quest_add";
    g_.links[side->name + js::numberText(js::num(questRecord(), "lvl"))] = side;
    auto sb = iniBtn(g_, side, 70 * s, 32 * s);
    sb->disabled = false;
    if (autoOn) {
        sb->act = [this] {
            json* sv = save();
            if (sv) sv->erase("auto");
            // The heroes are found by their own records, and both act and quest must match,
            // because done() leaves the quest key on heroes it has sent to rest.
            if (json* rooster = js::list(g_.login, "rooster"))
                for (json& h : *rooster)
                    if (js::text(h, "act") == "quest" && js::text(h, "quest") == tag()) {
                        h["act"] = "rest";
                        h.erase("quest");
                    }
            removeTrip();
            if (sv) sv->erase("stime");
            avatar_->view->isVisible = true;
            title_->visible(true);
            preview_->isVisible = true;
            if (g_.roosmc && g_.roosmc->refresh) g_.roosmc->refresh();
            // stime is gone and the heroes are at rest, so restore() finds no trip to rebuild and
            // the row stays idle.
            restore();
        };
    } else {
        // Kept so that the button can be disabled once three heroes are in; it stays null while
        // the stop button takes its place.
        addBtn_ = sb;
        sb->act = [this] { addHero(); };
        if (party_.size() >= 3) g_.ostrel.setDisabled(*sb, true);
    }
    auto rushg = newGroup(optionsmc_);
    rushg->setPosition(xr, y);
    rushg->name = "quest_rush";
    g_.links["quest_rush" + js::numberText(js::num(questRecord(), "lvl"))] = rushg;
    wndlook::frame(g_, rushg, "kv_btn1_blue", 70 * s, 32 * s, 0, 0, true);
    if (auto d = wndlook::image(g_, "image/materials/diamonds.png")) {
        d->setScale(0.4 * s, 0.4 * s);
        d->setPosition(-22 * s, 0);
        rushg->insert(d);
    }
    if (auto ff = wndlook::image(g_, "image/gui/kv_btn_ico_ff.png")) {
        ff->setScale(s, s);
        ff->setPosition(20 * s, 0);
        rushg->insert(ff);
    }
    // Starts empty; refresh() writes the current price into it and keeps cost_ in step.
    ctxt_ = g_.makeText("", 14 * s, 0, TextAlign::Center);
    rushg->insert(ctxt_);
    g_.ostrel.addOutline(ctxt_);
    auto rb = iniBtn(g_, rushg, 70 * s, 32 * s);
    rb->disabled = false;
    rb->act = [this] { rush(); };
}

// Pays diamonds to end the walk. It returns false with nothing changed when there is no save, the
// options are gone or the payment fails. The price is worked out again at the tap, and a price of
// 0 skips the payment.
bool QuestRow::rush()
{
    json* sv = save();
    if (!sv || !optionsmc_) return false;
    const double price = static_cast<double>(battle::rushPrice(static_cast<int64_t>(js::num(*sv, "ftime")), nowSeconds(g_)));
    if (price > 0 && !g_.removeMat("diamonds", price)) return false;
    // Progress goes to the end of the walk and the finish time into the past, so with the clock at
    // 5000 ftime becomes 4000. "rushed" keeps the price for the battle_finish event.
    storeNum(g_.quests[quest], "p", 100);
    (*sv)["ftime"] = nowSeconds(g_) - 1000;
    (*sv)["rushed"] = price;
    g_.ostrelAnalytics->logevent("hard_currency", {{"category", "rush_quest"},
                                                   {"item_id", "quest" + js::numberText(js::num(questRecord(), "lvl"))},
                                                   {"value", -price}});
    refresh(1);
    g_.saveGame();
    return true;
}

// Opens the hero picker over the quest window and arranges for the window to return when the
// picker closes. perform has to be set before on(), and the scenes are swapped just when the
// picker is really visible afterwards.
void QuestRow::openPicker(std::function<void(json&)> perform)
{
    g_.heroPicker->perform = std::move(perform);
    g_.heropickermc->offHandler = [this] {
        g_.heropickermc->offHandler = nullptr;
        if (g_.questsmc) g_.questsmc->on();
    };
    g_.heroPicker->on(questPickerRules());
    if (g_.heropickermc->isVisible() && g_.questsmc) g_.putScene(g_.heropickermc, g_.questsmc);
}

// Heroes can join while the party is under 100 and has fewer than three members. The same limits
// matter again in the callback, which may run much later.
void QuestRow::addHero()
{
    const double p = js::num(questRecord(), "p");
    if (p >= 100 || !engine_ || party_.size() >= 3) return;
    openPicker([this](json& hero) {
        // The party may have finished or left while the picker was open.
        if (!engine_ || !optionsmc_ || party_.size() >= 3) {
            if (g_.scrQuests) g_.scrQuests->refresh();
            return;
        }
        joinHero(hero);
        if (party_.size() >= 3 && addBtn_) g_.ostrel.setDisabled(*addBtn_, true);
        g_.saveGame();
    });
}

// Needs a live engine. The hero's record is marked first, then a finder is kept instead of the
// json pointer, because a pointer into the rooster array would dangle once that array reallocates.
// A finder can give null, so its users check the result.
void QuestRow::joinHero(json& hero)
{
    hero["act"] = "quest";
    hero["quest"] = tag();
    auto finder = heroFinder(g_, hero);
    party_.push_back(finder);
    engine_->addHeroToQuest(finder, g_.unitsData.get(js::text(hero, "uid")), true);
}

// A tap means one of three things: collect waiting loot, do nothing while a fight runs, or pick a
// hero for a new trip. While the option buttons are up, they take the taps instead.
void QuestRow::act()
{
    json* sv = save();
    if (!sv || optionsmc_) return;
    if (js::has(*sv, "loot")) {
        const double xp = js::num(*sv, "xp");
        auto party = done();
        if (g_.roosmc && g_.roosmc->refresh) g_.roosmc->refresh();
        if (g_.questsmc) g_.questsmc->off(false);
        if (g_.scrQuests) g_.scrQuests->showEnd(*this, party, xp);
        return;
    }
    // fightStarted() removes the options, so the check above no longer blocks taps during a fight.
    // The state may outlast the fight in the save, hence the test for an engine too.
    if (js::text(*sv, "state") == "battle" && engine_) return;
    openPicker([this](json& hero) { startWithHero(hero); });
    g_.ostrelAnalytics->logevent("battle_start", {{"type", "quest"},
                                                  {"monster_level", js::num(questRecord(), "lvl")},
                                                  {"monster_unlocked", js::num(g_.login, "questlvlmax")}});
}

// Starts a new trip with the picked hero or, if the hero belongs to a named party, with that
// party's joiners. The finish time is fixed here: a quest of 300 seconds begun at 1000 ends at
// 1300.
void QuestRow::startWithHero(json& picked)
{
    json* sv = save();
    if (!sv) return;
    battleLogs(g_).logs_clear(g_.login, *sv, "hero_added_extra");
    const int64_t now = nowSeconds(g_);
    (*sv)["stime"] = now;
    (*sv)["ftime"] = now + static_cast<int64_t>(js::num(questRecord(), "time"));
    storeNum(g_.quests[quest], "p", 0);
    // Comes after p is set to 0, which the new bar shows, and before any joinHero(), which needs
    // the engine made here.
    startQuest();
    (*sv)["state"] = "walking";
    (*sv)["party_speed"] = 1;
    sv->erase("auto");
    sv->erase("rushed");
    const std::string partyName = js::text(picked, "party");
    json* rooster = js::list(g_.login, "rooster");
    if (!partyName.empty() && rooster) {
        auto joiners = battle::namedPartyJoiners(*rooster, partyName);
        std::vector<json*> heroes;
        // These pointers stay valid through the loop below because joinHero() changes records in
        // place and does not add to or remove from the rooster.
        for (size_t i : joiners) heroes.push_back(&(*rooster)[i]);
        for (json* h : heroes) joinHero(*h);
        if (heroes.size() > 1) {
            const double s = g_.layout.scale;
            auto t = g_.makeText(partyName, 18 * s, 0, TextAlign::Center);
            view->insert(t);
            g_.ostrel.addOutline(t);
            if (animc_) animc_->addFloater(t, 1200);
        }
    } else {
        joinHero(picked);
    }
    if (addBtn_ && party_.size() >= 3) g_.ostrel.setDisabled(*addBtn_, true);
    g_.saveGame();
}

// Brings the saved times and the heroes' records into agreement, then rebuilds the trip. A start
// time without heroes is erased, heroes without a start time get a fresh one, and with neither the
// row stays idle. The stop button and the automatic restart in finish() rely on these cases.
void QuestRow::restore()
{
    json* sv = save();
    json* rooster = js::list(g_.login, "rooster");
    if (!sv) return;
    std::vector<size_t> party = rooster ? battle::questParty(*rooster, tag()) : std::vector<size_t>{};
    if (party.empty() && js::has(*sv, "stime")) sv->erase("stime");
    if (!js::has(*sv, "stime") && !party.empty()) {
        const int64_t now = nowSeconds(g_);
        (*sv)["stime"] = now;
        (*sv)["ftime"] = now + static_cast<int64_t>(js::num(questRecord(), "time"));
    }
    if (!js::has(*sv, "stime")) return;
    // A fight under way when the game closed begins again.
    if (js::text(*sv, "state") == "battle") (*sv)["state"] = "walking";
    startQuest();
    std::vector<json*> heroes;
    for (size_t i : party) heroes.push_back(&(*rooster)[i]);
    for (json* h : heroes) joinHero(*h);
    if (addBtn_ && party_.size() >= 3) g_.ostrel.setDisabled(*addBtn_, true);
    // The window may have placed its rows before this one came back: place them again.
    if (g_.questsmc) g_.questsmc->ifRefresh();
}

// Resets the row to idle without paying anything out. The heroes' records are not changed here.
void QuestRow::clearTrip()
{
    if (json* sv = save())
        for (const char* f : {"stime", "ftime", "loot", "party_speed"}) sv->erase(f);
    if (ico_) ico_->removeSelf();
    ico_.reset();
    removeTrip();
    if (avatar_) avatar_->view->isVisible = true;
    if (title_) title_->visible(true);
    if (preview_) preview_->isVisible = true;
}

// Settles a battle: unlock, loot, experience, kill count, next super quest and the finish event,
// then shows the result. Loot and experience are stored here but handed out in done().
void QuestRow::finish()
{
    json* sv = save();
    if (!sv || !engine_) return;
    const bool win = js::truthy(*sv, "win");
    const json& q = questRecord();
    const int n = static_cast<int>(party_.size());
    // Read once at the top, because the super_quest key is erased further down while the value is
    // still needed.
    const bool sq = superQuest();
    if (win && !unlocked()) {
        g_.login["unlocks"]["quests_" + tag()] = true;
        g_.addMat("diamonds", 1);
    }
    if (win && sq) {
        engine_->log("Those Enemies had double Strength.");
        engine_->log("Extra Loot!");
    }
    auto loot = battle::lootDraw(dropList(q), n, win, sq, [this] { return g_.random().uniform(); });
    (*sv)["loot"] = loot;
    // With stime gone and the heroes marked "done", the stored loot is what tells act() that a
    // result is waiting.
    sv->erase("stime");
    double x = battle::baseXp(n, js::num(q, "lvl"), win, sq);
    if (win && sq) engine_->log("Triple Exp!");
    for (auto& f : party_)
        if (json* h = f()) (*h)["act"] = "done";
    if (win) {
        json& kills = g_.login["kills"];
        if (!kills.is_object()) kills = json::object();
        ostrel::addVal(kills, js::text(q, "pface"), 1);
        g_.itemAchievement().checkKills();
    }
    storeNum(*sv, "xp", x);
    sv->erase("doubled");
    // The super quest ends with its battle; otherwise a new one may be drawn.
    if (sq) {
        g_.login.erase("super_quest");
        g_.links.erase("quest_super");
    } else if (!js::has(g_.login, "super_quest")) {
        auto pick = battle::drawSuperQuest(
            g_.quests.size(),
            [this](size_t i) {
                const json* u = js::get(g_.login, "unlocks");
                return u && js::truthy(*u, "quests_" + js::text(g_.quests[i], "tag")) && js::num(g_.quests[i], "p") < 1;
            },
            [this] { return g_.random().uniform(); });
        if (pick) g_.login["super_quest"] = js::text(g_.quests[*pick], "tag");
    }
    json heroes = json::array();
    double sumLvl = 0;
    std::string heroIds;
    for (auto& f : party_)
        if (json* h = f()) {
            sumLvl += js::num(*h, "lvl");
            // Heroes "a" at level 5 and "b" at level 3 are reported as "a5/b3", with a level sum
            // of 8.
            heroIds += (heroIds.empty() ? "" : "/") + js::text(*h, "uid") + js::numberText(js::num(*h, "lvl"));
        }
    std::string res;
    for (const auto& l : loot) res += (res.empty() ? "" : "/") + l;
    g_.ostrelAnalytics->logevent("battle_finish",
                                 {{"type", "quest"}, {"monster_level", js::num(q, "lvl")},
                                  {"monster_unlocked", js::num(g_.login, "questlvlmax")},
                                  {"skip", js::has(*sv, "rushed")}, {"skip_price", js::num(*sv, "rushed")},
                                  {"number_heroes", n}, {"heroes_sum_level", sumLvl}, {"heroes", heroIds},
                                  {"result", win}, {"exp", x}, {"resourses", res}});
    // The party stays known to `done` through the heroes' records.
    std::vector<std::function<json*()>> party = party_;
    // This empties party_, which done() needs to pay the heroes, so the list is copied before the
    // call and put back after it.
    removeTrip();
    party_ = party;
    // The loot group must exist before layout(), which takes ico_ as the sign to keep the row's
    // face hidden. It is drawn again afterwards to lie above the new pieces.
    drawLoot();
    if (win) {
        layout();
        drawLoot();
        avatar_->view->isVisible = false;
        title_->visible(false);
        preview_->isVisible = false;
    }
    if (win && js::truthy(*sv, "auto")) {
        // Automatic repeat: the result is collected at once, which sends the heroes to rest, and
        // each is then marked for this quest again. finish() has erased stime, so restore() sets
        // new times for them.
        auto back = done();
        for (auto& r : back)
            if (json* h = heroFinder(g_, r.hero)()) {
                (*h)["act"] = "quest";
                (*h)["quest"] = tag();
            }
        battleLogs(g_).logs_clear(g_.login, *sv, "auto_restart");
        (*sv)["state"] = "walking";
        storeNum(g_.quests[quest], "p", 0);
        restore();
    }
    if (g_.roosmc && g_.roosmc->refresh) g_.roosmc->refresh();
    g_.saveGame();
    if (g_.scrQuests && g_.questsmc && g_.questsmc->isVisible()) g_.scrQuests->refresh();
}

void QuestRow::drawLoot()
{
    const double s = g_.layout.scale;
    if (ico_) ico_->removeSelf();
    ico_ = newGroup(view);
    ico_->name = "ico";
    json* sv = save();
    if (!sv) return;
    const json* loot = js::get(*sv, "loot");
    const size_t count = loot && loot->is_array() ? loot->size() : 0;
    // Icons sit 70 apart, or closer when they would not fit. At scale 1 and width 630, three icons
    // stand at -70, 0 and 70, while twelve are squeezed to a step of 50. With no loot the step is
    // 0, which avoids dividing by zero.
    const double step = count ? std::min((g_.layout.wndW - 30 * s) / static_cast<double>(count), 70 * s) : 0;
    double x = -step * (static_cast<double>(count) - 1) / 2;
    for (size_t i = 0; i < count; ++i) {
        if (auto img = wndlook::image(g_, "image/materials/" + (*loot)[i].get<std::string>() + ".png")) {
            img->setScale(0.9 * s, 0.9 * s);
            img->setPosition(x, -18 * s);
            ico_->insert(img);
        }
        x += step;
    }
    auto t = g_.makeText(battle::xpText(js::num(*sv, "xp")) + " " + g_.get_txt("xp_sc"), 18 * s, 0, TextAlign::Center);
    t->setPosition(0, 22 * s);
    ico_->insert(t);
    g_.ostrel.addOutline(t);
}

// Hands the result over: loot to the stock, experience to each hero, everyone back to rest, and
// returns the gain per hero. Loot and party are cleared on the way, so a second call pays nothing.
std::vector<PartyResult> QuestRow::done()
{
    std::vector<PartyResult> out;
    json* sv = save();
    if (ico_) ico_->removeSelf();
    ico_.reset();
    if (!sv) return out;
    if (const json* loot = js::get(*sv, "loot"); loot && loot->is_array())
        for (const json& l : *loot)
            if (l.is_string()) g_.addMat(l.get<std::string>(), 1);
    sv->erase("loot");
    const double castle = js::num(g_.login, "castle_lvl", 1);
    const double xp = js::num(*sv, "xp");
    const double qlvl = js::num(questRecord(), "lvl");
    for (auto& f : party_) {
        json* h = f();
        if (!h) continue;
        // The hero's xp and exp are separate keys: exp goes into the calculation, while the gain
        // is added to xp, so 40 with a gain of 15 becomes 55.
        const double gain = battle::xpGain(js::num(*h, "lvl", 1), qlvl, castle, xp, js::num(*h, "exp"));
        storeNum(*h, "xp", js::num(*h, "xp") + gain);
        (*h)["act"] = "rest";
        out.push_back({*h, gain});
    }
    party_.clear();
    if (avatar_) avatar_->view->isVisible = true;
    if (title_) title_->visible(true);
    if (preview_) {
        preview_->isVisible = true;
        // Redrawn because a win has raised the kill count on which the revealed drops depend.
        drawPreview();
    }
    g_.saveGame();
    return out;
}

// This and the next four callbacks pass the engine's events on to the battle view, and ignore them
// when the view or the engine is gone.
void QuestRow::actionStarted(const battle::BattleUnit& u, const std::string& action, double lengthMs)
{
    if (animc_ && engine_) animc_->actionStarted(*engine_, u, action, lengthMs);
}

void QuestRow::floatingText(const battle::BattleUnit& u, const std::string& text)
{
    if (animc_ && engine_) animc_->floatingText(*engine_, u, text);
}

void QuestRow::stunOn(const battle::BattleUnit& u)
{
    if (animc_ && engine_) animc_->stun(*engine_, u, true);
}

void QuestRow::stunOff(const battle::BattleUnit& u)
{
    if (animc_ && engine_) animc_->stun(*engine_, u, false);
}

void QuestRow::died(const battle::BattleUnit& u)
{
    if (animc_ && engine_) animc_->died(*engine_, u);
}

// Swaps the walking bar and buttons for the fight bar. Dropping optionsmc_ also closes the quest
// to rush() and to a hero chosen in a picker still open, as both test for it.
void QuestRow::fightStarted()
{
    const double s = g_.layout.scale;
    if (tbar_) tbar_->view->removeSelf();
    tbar_.reset();
    ttxt_.reset();
    if (optionsmc_) optionsmc_->removeSelf();
    optionsmc_.reset();
    addBtn_.reset();
    ctxt_.reset();
    const double bw = g_.rows.rowW() / 2 - MainRows::avaDeltaX * s;
    // The full width equals that of the walking bar: for a row of 400 and an offset of 50, bw is
    // 150 and the bar 300.
    fbar_ = FightBar::make(g_, view, 2 * bw, g_.rows.rowH() / 2 - 14 * s, {0.2f, 0.8f, 0.2f}, {0.9f, 0.1f, 0.1f});
}

void QuestRow::fightBar(double share1, double share2) { fbar_.show(share1, share2); }

} // namespace kv
