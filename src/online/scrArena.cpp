/*
 * Draws the arena window and runs its fight of three heroes a side. The window keeps three finders
 * into the roster next to the saved hero ids, rebuilds its rows on refresh, and gets the opponent
 * through callbacks that can answer after those rows are gone. A battle tap fetches the enemy
 * team, both teams are copied into one record, and a fight row holding that record becomes the
 * game's `arenaBar`. The row steps a battle engine, draws its events, and at the end waits for a
 * tap that pays out and removes it. Window and row share `arenaBar`, `enemyParty` and the saved
 * `enemyArenaUid`, which together decide what the opponent card shows.
 */
#include "online/scrArena.h"

#include "battles/battleRowView.h"

#include "battles/objUnit.h"
#include "battles/questsModule.h"
#include "battles/scrQuests.h"
#include "battles/rules/BattleEngine.h"
#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "online/arenaOnline.h"
#include "online/Untrusted.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/chainedPanel.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/scrBank.h"
#include "town/scrBarrack.h"
#include "town/scrHeroPicker.h"

#include <algorithm>
#include <cmath>

namespace kv {

using panel::icon;
using panel::label;

namespace {

// The key of a slot in the saved `arena` object, in team records and in the fight record. The
// index is not checked, so callers must keep it within 0 to 2.
const char* slotName(int i)
{
    static const char* names[] = {"h1", "h2", "h3"};
    return names[i];
}

// A changed text gets its outline again (the outline copies hold the old text).
void retext(Game& g, const std::shared_ptr<Text>& t, const std::string& s)
{
    // Labels reach here from weak pointers, so the row that held them may already be gone.
    if (!t) return;
    t->setText(s);
    g.ostrel.addOutline(t);
}

// The predicate the fetches use to ask whether this build has data for a unit id. It holds the
// game by reference and looks the id up at the time of the call.
arena::KnownUnit knownUnits(Game& g)
{
    return [&g](const std::string& uid) { return g.unitsData.get(uid) != nullptr; };
}

// A null hero counts as dead, so one test covers both an empty slot and a fallen hero.
bool isDead(const json* h) { return !h || js::truthy(*h, "dead"); }

} // namespace

// ---- The arena window -----------------------------------------------------------------------------------

ScrArena::ScrArena(Game& game) : game_(game), wnd_(game.arenamc)
{
    // The list group is made once; refresh() and the team picker both empty it and fill it with
    // their own rows.
    list_ = wnd_->addScrollableGroup();
    wnd_->onHandler = [this](const json&) { refresh(); };
    wnd_->refresh = [this] { refresh(); };
}

ScrArena::~ScrArena() = default;

// Gives the login's score id if it passes the id check, else an empty string. Callers test for
// empty to learn whether the player can be named online.
std::string ScrArena::onlineId() const
{
    std::string id = js::text(game_.login, "login_scores_id");
    return untrusted::isValidId(id) ? id : std::string();
}

// Runs the slot's finder anew on each call, so the result follows the roster as it is now. Null
// means a bad index, an empty slot or a hero the finder no longer finds. Use the pointer at once
// instead of storing it across calls that may change the roster.
json* ScrArena::member(int slot) const
{
    if (slot < 0 || slot > 2 || !slots_[slot]) return nullptr;
    return slots_[slot]();
}

// Builds the team as plain copies of the heroes, so a record made from it does not follow later
// changes in the roster. Empty slots leave their key out, and `uid` is set when the online id is
// valid. The name falls back from `nick` to `playerName` to a fixed word.
json ScrArena::teamRecord() const
{
    json t = json::object();
    for (int i = 0; i < 3; ++i)
        if (json* h = member(i)) t[slotName(i)] = *h;
    const json& l = game_.login;
    std::string nick = js::text(l, "nick");
    if (nick.empty()) nick = js::text(l, "playerName");
    if (nick.empty()) nick = "Member";
    t["nick"] = nick;
    t["clvl"] = js::num(l, "castle_lvl", 1);
    if (!onlineId().empty()) t["uid"] = onlineId();
    return t;
}

// Empties the slots whose hero is dead or gone. The saved ids stay as they are; refresh() reads
// them again and calls this afterwards, so a dead hero does not come back through its saved id.
void ScrArena::dropDead()
{
    for (auto& s : slots_)
        if (s && isDead(s())) s = nullptr;
}

// Rebuilds the whole window: it resolves the saved slots first, since the cards, the battle button
// and the help steps below all depend on who is in the team.
void ScrArena::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    wnd_->addBG();
    wnd_->addTitle("arena");
    wnd_->addX();
    wnd_->addO([this] { showHelp(); }, {"kv_red_question.png", "kv_red_question.png"}, [] { return false; });
    cleanGroup(list_->group);
    // These links point at rows of the team picker, which were in the list just emptied.
    g.links.erase("pickarenamember");
    for (int i = 1; i <= 3; ++i) g.links.erase("pickarenamember" + std::to_string(i));

    // The saved slots lead to the roster's heroes; a hero gone from it leaves its slot.
    json& login = g.login;
    if (!login.contains("arena") || !login["arena"].is_object()) login["arena"] = json::object();
    // A slot without a saved id is skipped and keeps the finder it has. That keeps a hero without
    // an id in the team, because pick() saves nothing for it.
    for (int i = 0; i < 3; ++i) {
        const json& saved = login["arena"];
        if (!saved.contains(slotName(i)) || saved[slotName(i)].is_null()) continue;
        slots_[i] = heroFinder(g, json{{"id", saved[slotName(i)]}});
        if (!slots_[i]()) slots_[i] = nullptr;
    }
    dropDead();

    const double w = g.rows.rowW(), h = g.rows.rowH();
    // Below the list mask's fading top, which grows with the window on tall screens.
    double y = std::max(L.wndTitleY + L.wndTitleD, wnd_->listTop() + 2 * L.scale);
    // `y` is the top of the next row, while a group is placed by its centre. With h = 100 and y =
    // 0, a row of 1.5 is centred at 75 and leaves y at 150 for the next one.
    auto row = [&](double rows, const std::string& name) {
        auto r = newGroup(list_->group);
        r->name = name;
        r->setPosition(-g.rows.scrollbarW() / 2, y + h * rows / 2);
        y += h * rows;
        return r;
    };

    auto mine = row(1.5, "my_team");
    g.links["my_team"] = mine;
    iniBtn(g, mine, w, h * 1.5)->act = [this] { showMyTeamPicker(); };
    drawCard(mine, teamRecord(), true);

    auto vs = row(0.35, "versus");
    label(g, vs, g.get_txt("versus"), 22 * s, 0, 0);

    auto enemy = row(1.5, "enemy_team");
    enemyCard_ = enemy;
    drawOpponent(enemy);

    // Battle.
    auto battle = row(0.5, "battle");
    g.ostrel.add_bg(battle, "kv_btn1_green", w - 20 * s, h * 0.46, true);
    icon(g, battle, "image/gui/ok.png", 0.8 * s, -w / 2 + 40 * s, 0);
    icon(g, battle, g.mpath + "tickets_arena.png", s * 0.5, -w / 2 + 90 * s, 0);
    // Both labels start empty and are filled by refillTurn(), so they have to exist before it is
    // called.
    battleTop_ = label(g, battle, "", 18 * s, 20 * s, -10 * s);
    battleBottom_ = label(g, battle, "", 16 * s, 20 * s, 12 * s);
    auto bb = iniBtn(g, battle, w - 20 * s, h * 0.46);
    bb->act = [this] { tapBattle(); };
    refillTurn(battle);
    // The battle button works with three members present; otherwise it is disabled together with
    // its upper label.
    bool full = true;
    for (int i = 0; i < 3; ++i) full = full && member(i);
    if (!full) g.ostrel.setDisabled(*bb, true, battleTop_.lock());

    // Reset.
    auto reset = row(0.5, "reset");
    g.ostrel.add_bg(reset, "kv_btn1_blue", w - 20 * s, h * 0.46, true);
    icon(g, reset, "image/gui/restart.png", 0.8 * s, -w / 2 + 40 * s, 0);
    icon(g, reset, g.mpath + "diamonds.png", s * 0.5, -w / 2 + 90 * s, 0);
    label(g, reset, g.get_txt("arena_reset"), 18 * s, 20 * s, 0);
    iniBtn(g, reset, w - 20 * s, h * 0.46)->act = [this] { tapReset(); };

    // Slave market.
    auto slaves = row(0.5, "slaves");
    g.ostrel.add_bg(slaves, "kv_btn1_blue", w - 20 * s, h * 0.46, true);
    icon(g, slaves, g.mpath + "tickets_enslavement.png", s * 0.5, -w / 2 + 40 * s, 0);
    label(g, slaves, g.get_txt("slaves"), 18 * s, 20 * s, 0);
    iniBtn(g, slaves, w - 20 * s, h * 0.46)->act = [this] {
        if (game_.slavesmc) game_.slavesmc->on();
    };
    wnd_->refreshScroll();
}

// Credits the tickets earned since the saved timer, writes both lines of the battle button and,
// while a refill is pending, sets a handler that keeps the countdown moving.
void ScrArena::refillTurn(const std::shared_ptr<Group>& btn)
{
    Game& g = game_;
    json& login = g.login;
    std::optional<double> timer = js::optNum(login, "arenaTiketTimer");
    const double now = g.getSeconds();
    arena::Refill r = arena::refillTickets(g.getMat("tickets_arena"), timer, now);
    login["arenaTiketTimer"] = r.timer;
    // Without a saved timer this is the first visit, so the count is set outright. Later visits
    // add what was earned to the tickets already held.
    if (!timer) g.setMat("tickets_arena", r.tickets);
    else if (r.added > 0) g.addMat("tickets_arena", r.added);
    // Saves when tickets or the first timer were granted, so plain redraws do not write the save.
    if (r.added > 0 || !timer) g.saveGame();
    auto top = battleTop_.lock(), bottom = battleBottom_.lock();
    retext(g, top, g.get_txt("battle"));
    retext(g, bottom, battleLines());
    if (!r.left) return;
    auto b = findBtn(g, btn.get());
    if (!b) return;
    // The handler belongs to a button on this group; a weak pointer keeps it from holding its own
    // row alive, and tells it when the row is gone.
    std::weak_ptr<Group> weak = btn;
    b->turn = [this, weak] {
        if (!weak.lock()) return;
        const double left = arena::ticketPeriod - (game_.getSeconds() - js::num(game_.login, "arenaTiketTimer", 0));
        // The period has run out: a refresh calls refillTurn() again, which credits the ticket and
        // installs a new handler. With the timer at 1000 and the clock at 1040, `left` is the
        // period less 40. A hidden window skips this.
        if (left < 0) {
            if (wnd_->isVisible()) refresh();
            return;
        }
        retext(game_, battleBottom_.lock(), battleLines());
    };
}

// Gives the count against the cap, such as "2/" and the cap, with the time to the next ticket in
// brackets while below it. The time is held at zero, as the clock can pass the period before the
// refill is credited.
std::string ScrArena::battleLines() const
{
    Game& g = game_;
    const double tickets = g.getMat("tickets_arena");
    std::string line = js::numberText(tickets) + "/" + js::numberText(arena::ticketCap);
    if (tickets < arena::ticketCap) {
        const double left = arena::ticketPeriod - (g.getSeconds() - js::num(g.login, "arenaTiketTimer", 0));
        line += " (" + arena::countdownText(std::max(0.0, left)) + ")";
    }
    return line;
}

// Draws a team on a card, for the player's own team and for the opponent. It empties the card
// first, so it can replace a "loading" text or an older team. Missing and dead members leave their
// third of the card blank.
void ScrArena::drawCard(const std::shared_ptr<Group>& card, const json& team, bool own)
{
    Game& g = game_;
    const double s = g.layout.scale;
    const double w = g.rows.rowW(), h = g.rows.rowH() * 1.5;
    cleanGroup(card);
    if (own) findBtn(g, card.get()); // the card's button stays registered
    g.ostrel.add_bg(card, "kv_2", w, h, true);
    label(g, card, js::text(team, "nick") + " (" + js::numberText(js::num(team, "clvl", 1)) + ")", 18 * s, 0,
          -h / 2 + 16 * s);
    int drawn = 0;
    for (int i = 0; i < 3; ++i) {
        if (!team.contains(slotName(i)) || !team[slotName(i)].is_object()) continue;
        const json& m = team[slotName(i)];
        if (js::truthy(m, "dead")) continue;
        // Each member in its third of the card: the framed face, the badge under it and the
        // training level beside it.
        auto slot = newGroup(card);
        // The three places are centred at -w/3, 0 and w/3, each moved left by 12 units of scale to
        // leave room for the training level on the right.
        slot->setPosition((i - 1) * w / 3 - 12 * s, 8 * s);
        icon(g, slot, g.fpath + "_bg.png", 1.2 * s, 0, 0);
        auto face = g.rows.addAvaEx(slot, m);
        // A negative horizontal scale mirrors the opponent's faces, so the two teams look in
        // opposite directions.
        face->setScale(own ? 0.6 : -0.6, 0.6);
        const bool slave = js::truthy(m, "slave");
        icon(g, slot, slave ? g.mpath + "tickets_enslavement.png" : "image/mini2/lvl.png", s * (slave ? 0.35 : 0.6),
             -12 * s, 40 * s);
        label(g, slot, js::numberText(js::num(m, "lvl", 1)), 14 * s, -2 * s, 40 * s, 0);
        // The best training level, the first hall winning ties.
        std::string best;
        double v = 0;
        // The test for an empty `best` lets the first value found win even when it is 0. With
        // sparring 4, shooting 7 and casting 7 the result is shooting, because casting is not
        // greater.
        for (const char* f : {"sparring", "shooting", "casting", "mining"})
            if (auto n = js::optNum(m, f); n && (best.empty() || *n > v)) {
                best = f;
                v = *n;
            }
        if (!best.empty()) {
            icon(g, slot, "image/mini2/" + best + ".png", s * 0.6, 42 * s, -8 * s);
            label(g, slot, js::numberText(v), 14 * s, 42 * s, 10 * s);
        }
        ++drawn;
    }
    if (own && drawn == 0) {
        // Wrapped to the card: the longer languages take two lines.
        auto t = g.makeText(g.get_txt("arena_pick_team"), 16 * s, w - 30 * s, TextAlign::Center);
        t->setPosition(0, 10 * s);
        card->insert(t);
        g.ostrel.addOutline(t);
    }
    if (own) teamHelp(drawn);
}

void ScrArena::showHelp()
{
    if (!game_.tutorials) return;
    std::vector<TutorialStep> steps(5);
    for (auto& st : steps) st.title = "arena";
    game_.tutorials->startHelp({"arena"}, std::move(steps));
}

// Queues the hints that lead the player to fill the team. It stops when hints are already queued,
// so redrawing the card does not pile them up, and when three members are drawn.
void ScrArena::teamHelp(int members)
{
    Tutorials* t = game_.tutorials.get();
    if (!t || !t->empty() || members > 2) return;
    auto step = [](const std::string& title, const std::string& high, const std::string& skip = {}) {
        TutorialStep st;
        st.title = title;
        st.high = high;
        st.skip = skip;
        return st;
    };
    if (members == 0) {
        // An empty team: the whole way from the card to the first slot, told again every time.
        for (const char* title : {"arenapick1", "arenapick2", "arenapick3"}) t->restore(title);
        t->push(step("arenapick1", "", "my_team"));
        t->push(step("arenapick1", "my_team", "pickarenamember"));
        t->push(step("arenapick1", "pickarenamember1"));
    } else {
        // With one member drawn this gives the title "arenapick2", pointing first at the card and
        // then at the picker row "pickarenamember2".
        const std::string title = "arenapick" + std::to_string(members + 1);
        t->push(step(title, "my_team"));
        t->push(step(title, "pickarenamember" + std::to_string(members + 1)));
    }
    t->restep();
    t->step();
}

// Chooses what the enemy card shows: a notice during a fight, the opponent already held, the saved
// opponent fetched by its id, or a newly searched one. The card reads "loading" until a fetch
// answers, and stays so when there is no arena database.
void ScrArena::drawOpponent(const std::shared_ptr<Group>& card)
{
    Game& g = game_;
    const double s = g.layout.scale;
    cleanGroup(card);
    g.ostrel.add_bg(card, "kv_2", g.rows.rowW(), g.rows.rowH() * 1.5, true);
    auto status = label(g, card, g.get_txt("loading"), 20 * s, 0, 0);
    if (g.mainGroup.arenaBar) {
        retext(g, status, g.get_txt("fighting"));
        return;
    }
    if (!g.kavor.arenadb) return;
    std::weak_ptr<Group> weak = card;
    // An answer may arrive after refresh() has made a new card. This gives the card if it still
    // exists and is the one now shown, else null, and the callbacks then drop the answer.
    auto current = [this, weak] {
        auto c = weak.lock();
        return c && c == enemyCard_.lock() ? c : nullptr;
    };
    json& login = g.login;
    std::string kept = js::text(login, "enemyArenaUid");
    if (!kept.empty()) {
        // The opponent is already in memory, so a redraw needs no fetch.
        if (enemyParty) {
            drawCard(card, *enemyParty, false);
            return;
        }
        arena::fetchCard(*g.kavor.arenadb, kept, knownUnits(g), [this, current, kept](std::optional<json> c, bool failed) {
            auto cardNow = current();
            if (!cardNow) return;
            // A failed fetch keeps the saved id, so a later redraw asks for the same opponent
            // again.
            if (failed) {
                game_.print("Network error!");
                return;
            }
            // The fetch worked but gave no card for this id. Forgetting the id before drawing
            // again sends the second call to the search below, instead of back to this fetch.
            if (!c) {
                game_.login.erase("enemyArenaUid");
                enemyParty.reset();
                drawOpponent(cardNow);
                return;
            }
            (*c)["uid"] = kept;
            enemyParty = *c;
            drawCard(cardNow, *c, false);
        });
        return;
    }
    enemyParty.reset();
    auto shuffler = [&g](std::vector<json>& v) {
        shuffle(v, g.random());
        shuffle(v, g.random());
    };
    // Searches with the player's own id and the id set aside by the last reset. A found opponent
    // has its id saved, so later redraws keep it until a win or a reset clears it.
    arena::fetchOpponent(*g.kavor.arenadb, onlineId(), avoidUid, knownUnits(g), shuffler,
                         [this, current](std::optional<json> c, bool failed) {
                             auto cardNow = current();
                             if (!cardNow) return;
                             if (failed) game_.print("Network error!");
                             if (!c) return;
                             game_.login["enemyArenaUid"] = (*c)["uid"];
                             enemyParty = *c;
                             drawCard(cardNow, *c, false);
                         });
}

// Replaces the window's rows with one row per slot: a hero row for a filled slot, which can be
// tapped to change the member, and a half-height plus row for an empty one.
void ScrArena::showMyTeamPicker()
{
    Game& g = game_;
    const Layout& L = g.layout;
    cleanGroup(list_->group);
    // Below the list mask's fading top, which grows with the window on tall screens.
    double y = std::max(L.wndTitleY + L.wndTitleD, wnd_->listTop() + 2 * L.scale);
    for (int i = 0; i < 3; ++i) {
        json* h = member(i);
        if (h && g.heroPicker) {
            g.heroPicker->addHero(list_->group, *h, 0, y + L.wndItemH / 2, [this, i](json&) { pick(i); });
            y += L.wndItemH;
            continue;
        }
        auto r = newGroup(list_->group);
        r->name = "pickarenamember" + std::to_string(i + 1);
        r->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 4);
        g.ostrel.add_bg(r, "kv_2", g.rows.rowW(), L.wndItemH / 2, true);
        icon(g, r, "image/gui/kv_plus.png", L.scale, 0, 0);
        iniBtn(g, r, g.rows.rowW(), L.wndItemH / 2)->act = [this, i] { pick(i); };
        g.links[r->name] = r;
        // Each empty row overwrites this shared link, so it ends at the last empty slot, while the
        // numbered link keeps each row apart.
        g.links["pickarenamember"] = r;
        y += L.wndItemH / 2;
    }
    wnd_->refreshScroll();
}

// Opens the hero picker for one slot. The choice arrives later through `perform`, which stores the
// finder, saves the id, shows the arena window and uploads the team.
void ScrArena::pick(int slot)
{
    Game& g = game_;
    if (!g.heroPicker) return;
    PickerRules rules{PickerRule::rule("not_in_quest")};
    // Adds one rule per slot from its present member, read now, before the choice changes the
    // slot.
    for (int i = 0; i < 3; ++i) rules.push_back(PickerRule::heroRule(member(i)));
    g.heroPicker->perform = [this, slot](json& hero) {
        Game& gg = game_;
        slots_[slot] = heroFinder(gg, hero);
        json& saved = gg.login["arena"];
        if (!saved.is_object()) saved = json::object();
        // A hero without an id must clear the old entry; otherwise the next refresh would find the
        // former hero by its saved id and put it back in the slot.
        if (hero.contains("id")) saved[slotName(slot)] = hero["id"];
        else saved.erase(slotName(slot));
        if (wnd_->isVisible()) refresh();
        else wnd_->on();
        upload();
    };
    g.putScene(g.heropickermc, wnd_);
    g.heroPicker->on(std::move(rules));
}

// Sends the team to the arena database. An empty slot or a dead member stops it at once, so what
// is sent has three living heroes; it also needs the database and a valid online id.
void ScrArena::upload()
{
    Game& g = game_;
    json* m[3] = {member(0), member(1), member(2)};
    for (json* h : m)
        if (isDead(h)) return;
    if (!g.kavor.arenadb || onlineId().empty()) return;
    arena::Player p{&g.login, onlineId()};
    json team = teamRecord();
    // Members that get an id now keep their slot across restarts; their finders follow the id.
    if (arena::uploadTeam(*g.kavor.arenadb, p, m, js::text(team, "nick"), js::num(team, "clvl", 1)))
        for (int i = 0; i < 3; ++i) slots_[i] = heroFinder(g, *m[i]);
    g.saveGame();
}

// Does one of three things: passes the tap to a fight row that exists, opens the bank when there
// is no ticket, or fetches the enemy team and starts a fight.
void ScrArena::tapBattle()
{
    Game& g = game_;
    if (auto* row = dynamic_cast<ArenaFightRow*>(g.mainGroup.arenaBar.get())) {
        // A finished fight is collected here, and act() then destroys the row, so `row` must not
        // be used after this call.
        row->act();
        if (wnd_->isVisible()) refresh();
        return;
    }
    // This is a check and takes nothing; the ticket is spent in startFight(), once the enemy team
    // has arrived.
    if (g.getMat("tickets_arena") < 1) {
        if (g.scrBank) g.scrBank->on("tickets_arena");
        return;
    }
    // Heroes may have died or left since the last refresh, so the slots are checked again before
    // the upload.
    dropDead();
    for (int i = 0; i < 3; ++i)
        if (!member(i)) return;
    upload();
    auto card = enemyCard_.lock();
    if (card) {
        cleanGroup(card);
        g.ostrel.add_bg(card, "kv_2", g.rows.rowW(), g.rows.rowH() * 1.5, true);
        label(g, card, g.get_txt("loading"), 20 * g.layout.scale, 0, 0);
    }
    if (!enemyParty || !g.kavor.arenadb) return;
    const std::string uid = js::text(*enemyParty, "uid");
    // The opponent held so far is the one on the card; the team for the fight is fetched under the
    // same id, which is written back into it because the rank update at the end reads it.
    arena::fetchTeam(*g.kavor.arenadb, uid, knownUnits(g), [this, uid](std::optional<json> team) {
        if (!team) return;
        (*team)["uid"] = uid;
        startFight(std::move(*team));
        if (game_.questsmc) game_.questsmc->on();
    });
}

// Swaps the opponent for one diamond. Nothing is charged while no opponent is known, and nothing
// changes when the diamond cannot be taken.
void ScrArena::tapReset()
{
    Game& g = game_;
    if (!enemyParty || js::text(*enemyParty, "uid").empty()) return;
    if (!g.removeMat("diamonds", 1)) return;
    // The id must be read before `enemyParty` is cleared. With both the party and the saved id
    // gone, drawOpponent() starts a new search that is told to avoid this one.
    avoidUid = js::text(*enemyParty, "uid");
    enemyParty.reset();
    g.login.erase("enemyArenaUid");
    if (auto card = enemyCard_.lock()) drawOpponent(card);
    g.ostrelAnalytics->logevent("hard_currency",
                                json{{"category", "arena"}, {"item_id", "refresh_enemy"}, {"value", -1}});
}

// Turns the fetched team into a running fight. It runs after a network answer, so it checks again
// that no fight exists and that the three members are still found. The ticket goes after the last
// check, so a refusal costs nothing.
void ScrArena::startFight(json enemy)
{
    Game& g = game_;
    if (g.mainGroup.arenaBar) return;
    const json* m[3] = {member(0), member(1), member(2)};
    for (const json* h : m)
        if (!h) return;
    if (!arena::teamRested(m)) {
        g.show_msg("your gladiators is not rested");
        return;
    }
    g.removeMat("tickets_arena", 1);
    // The record takes its copies of the heroes before they are marked as busy below.
    json rec = arena::arenaBattleRecord(teamRecord(), std::move(enemy),
                                        [&g](int64_t lo, int64_t hi) { return static_cast<int64_t>(g.random().range(lo, hi)); });
    g.kavor.addStat("arena_battle", 1);
    for (int i = 0; i < 3; ++i) (*member(i))["act"] = "arena";
    // The row copies the three finders, so a later change of the slots in the window does not
    // alter who fights and who gets the experience.
    g.mainGroup.arenaBar = std::make_unique<ArenaFightRow>(g, std::move(rec), slots_);
    g.saveGame();
    g.ostrelAnalytics->logevent("battle_start", json{{"type", "arena"}});
    if (g.scrBarrack && g.roosmc) g.roosmc->ifRefresh();
    if (g.questsmc && g.questsmc->refresh) g.questsmc->refresh();
}

// ---- The fight row --------------------------------------------------------------------------------------

class ArenaFightRow::Events : public battle::BattleEvents {
public:
    // Carries the engine's events to the row's figures. Its drawing handlers need `animc_` and
    // `standing_`: before both sides are placed, figure() would build a figure too early, and
    // after dropUnits() there is no group left to draw in.
    explicit Events(ArenaFightRow& row) : row_(row) {}
    void actionStarted(const battle::BattleUnit& u, const std::string& action, double) override
    {
        if (!row_.animc_ || !row_.standing_) return;
        // A unit without art has no actions to play; its face just stands there.
        if (auto& a = row_.figure(u.index).actor; a && a->unit_data) a->setAct(action);
    }
    void floatingText(const battle::BattleUnit& u, const std::string& text) override
    {
        if (!row_.animc_ || !row_.standing_) return;
        Game& g = row_.game_;
        const double s = g.layout.scale;
        const auto& v = row_.figure(u.index).view;
        auto t = glyphRun(g, text, 16 * s);
        t->setPosition(v->x, v->y - 30 * s);
        row_.animc_->insert(t);
        // The text has 900 of animate()'s time units to live.
        row_.floaters_.push_back({t, 900});
    }
    void stunOn(const battle::BattleUnit& u) override { stars(u, true); }
    void stunOff(const battle::BattleUnit& u) override { stars(u, false); }
    void died(const battle::BattleUnit& u) override
    {
        if (!row_.animc_ || !row_.standing_) return;
        auto& f = row_.figure(u.index);
        // Without art there is no death action, so the face is dimmed instead.
        if (f.actor && f.actor->unit_data) f.actor->setAct("death");
        else f.view->alpha = 0.35;
    }
    void fightStarted() override { row_.fightStarted(); }
    void fightBar(double a, double b) override
    {
        // The two bars exist from fightStarted() until dropUnits(), so an update outside that span
        // is ignored.
        if (row_.fbar1_) row_.fbar1_->refresh(a);
        if (row_.fbar2_) row_.fbar2_->refresh(b);
    }
    void complete(bool win) override { row_.complete(win); }

private:
    void stars(const battle::BattleUnit& u, bool on)
    {
        if (!row_.animc_ || !row_.standing_) return;
        // The stars are missing when their picture could not be made.
        if (auto& st = row_.figure(u.index).stars) st->isVisible = on;
    }
    ArenaFightRow& row_;
};

ArenaFightRow::ArenaFightRow(Game& game, json record, std::function<json*()> slots[3]) : game_(game), record_(std::move(record))
{
    for (int i = 0; i < 3; ++i) party_[i] = slots[i];
    events_ = std::make_unique<Events>(*this);
    // A plain child of the quests window's list: the quests window gives it its place.
    view_ = game_.scrQuests ? newGroup(game_.scrQuests->list()->group) : Group::make();
    view_->name = "arenaBar";
    game_.links["arenaBar"] = view_;
    layout();
}

ArenaFightRow::~ArenaFightRow()
{
    if (view_) view_->removeSelf();
}

// Fits the row to the present row size. It runs at construction, when the side bars appear and
// when the size changes, so it replaces the background and title but makes the status label once,
// keeping its text.
void ArenaFightRow::layout()
{
    Game& g = game_;
    const double s = g.layout.scale;
    w_ = g.rows.rowW();
    h_ = g.rows.rowH();
    if (bg_) bg_->view->removeSelf();
    bg_ = g.rows.addItemBG(view_);
    bg_->view->toBack();
    if (title_) {
        // The outline is made of separate copies of the text, so it has to be removed along with
        // the title.
        g.ostrel.removeOutline(title_);
        title_->removeSelf();
    }
    title_ = label(g, view_, g.get_txt("arena"), 18 * s, 0, -h_ / 2 + 14 * s);
    if (!status_) status_ = label(g, view_, g.get_txt("fighting"), 18 * s, 0, 20 * s);
    if (fbar_) {
        // With w_ = 400 and a scale of 1, each bar is 180 wide and centred 94 from the middle,
        // which leaves a gap of 8 between them.
        const double bw = w_ / 2 - 20 * s;
        fbar1_->view->setPosition(-bw / 2 - 4 * s, h_ / 2 - 14 * s);
        fbar2_->view->setPosition(bw / 2 + 4 * s, h_ / 2 - 14 * s);
    }
    for (auto& [i, f] : figures_) placeFigure(f);
    iniBtn(g, view_, w_, h_)->act = [this] { act(); };
}

// Builds the engine and its units, the player's first and the enemy's after them, then the
// figures, and starts the battle last.
void ArenaFightRow::startQuest()
{
    Game& g = game_;
    animc_ = newGroup(view_);
    animc_->name = "animc";
    retext(g, status_, "");
    engine_ = std::make_unique<battle::BattleEngine>(battleServices(g, [this] { return &record_; }, events_.get()));
    for (int i = 0; i < 3; ++i) {
        json* h = party_[i] ? party_[i]() : nullptr;
        const json* type = h ? g.unitsData.get(js::text(*h, "uid")) : nullptr;
        engine_->addHeroToQuest(party_[i], type, false);
    }
    for (int i = 0; i < 3; ++i) {
        const std::string slot = slotName(i);
        // Looks the enemy up in the record on each call instead of keeping a pointer, and gives
        // null when the slot is missing. The slot name is captured by value because the finder
        // outlives this loop.
        auto finder = [this, slot]() -> json* {
            json& e = record_["enemy"];
            return e.is_object() && e.contains(slot) && e[slot].is_object() ? &e[slot] : nullptr;
        };
        const json* type = g.unitsData.get(js::text(record_["enemy"][slot], "uid"));
        auto& u = engine_->addHeroToQuest(finder, type, false);
        // The side must be set before the figures are made, as figure() reads it for the place,
        // the direction and the bar's colour.
        u.gid = battle::enemy_gid;
    }
    // Both sides stand in place from the start, member 1 of each next to the middle; the
    // engine's events draw from here on.
    for (size_t i = 0; i < engine_->units().size(); ++i) figure(i);
    // Set before the battle starts, so that events raised by startBattle() are already drawn.
    standing_ = true;
    engine_->startBattle();
}

// Gives the figure of a unit, building it on the first request. The index is the unit's position
// in the engine's list, which animate() uses as well.
ArenaFightRow::Figure& ArenaFightRow::figure(size_t index)
{
    auto it = figures_.find(index);
    if (it != figures_.end()) return it->second;
    Game& g = game_;
    const double s = g.layout.scale;
    const auto& u = engine_->units()[index];
    const bool mine = u.gid == battle::player_gid;
    // The unit's place on its side: 1, 2, 3 from the middle.
    size_t place = 1;
    // Counts the earlier units of the same side. With the player's units at 0 to 2 and the enemy's
    // at 3 to 5, index 4 has one before it and gets place 2.
    for (size_t k = 0; k < index; ++k) place += engine_->units()[k].gid == u.gid;
    Figure f;
    f.place = static_cast<int>(place);
    f.mine = mine;
    f.view = newGroup(animc_);
    f.actor = std::make_shared<objUnit>(g, u.artId.empty() ? u.uid : u.artId, mine ? battle::player_gid : battle::enemy_gid);
    f.actor->gid = f.actor->_gid = u.gid;
    if (f.actor->unit_data) {
        f.view->insert(f.actor->group());
        f.actor->setDir(mine ? 1 : -1, 0);
        f.actor->setAct(u._dead ? "death" : "idle");
    } else {
        // No art for this unit: its face stands in, turned towards the other side.
        auto face = g.rows.addAvaEx(f.view, json{{"uid", u.uid}});
        if (!mine) face->setScale(-1, 1);
    }
    f.hp = g.ostrel.add_bar(f.view, "gui/kv_bar2", 34 * s, std::nullopt, mine ? 0.2f : 0.9f, mine ? 0.8f : 0.1f, 0.1f);
    if ((f.stars = g.ostrel.pixelImage("image/rate_star.png"))) {
        f.stars->isVisible = false;
        f.view->insert(f.stars);
    }
    placeFigure(f);
    return figures_.emplace(index, std::move(f)).first->second;
}

void ArenaFightRow::placeFigure(Figure& f)
{
    const double s = game_.layout.scale;
    // At a scale of 1, place 2 stands at -80 for the player and at 80 for the enemy, so member 1
    // of each side is next to the middle.
    f.view->setPosition((f.mine ? -1.0 : 1.0) * f.place * 40 * s, -2 * s);
    if (f.actor && f.actor->unit_data) {
        f.actor->group()->setScale(s, s);
        f.actor->group()->setPosition(0, 10 * s);
    }
    if (f.hp) f.hp->view->setPosition(0, 24 * s);
    if (f.stars) {
        f.stars->setScale(0.3 * s, 0.3 * s);
        f.stars->setPosition(0, -28 * s);
    }
}

// Adds one health bar per side, once; a repeated event leaves the first pair. The bars are made
// without a position, and layout() places them now that `fbar_` exists.
void ArenaFightRow::fightStarted()
{
    Game& g = game_;
    const double s = g.layout.scale;
    if (fbar_) return;
    fbar_ = newGroup(view_);
    fbar_->name = "fbar";
    const double bw = w_ / 2 - 20 * s;
    fbar1_ = g.ostrel.add_bar(fbar_, "gui/kv_bar1", bw, std::nullopt, 0.2f, 0.8f, 0.2f);
    fbar2_ = g.ostrel.add_bar(fbar_, "gui/kv_bar1", bw, std::nullopt, 0.9f, 0.1f, 0.1f);
    layout();
}

void ArenaFightRow::animate(double dtime)
{
    if (!engine_) return;
    for (auto& [i, f] : figures_) {
        auto& u = engine_->units()[i];
        const double hpmax = u.hps.hpmax();
        // Health below zero shows as an empty bar, and a unit with no maximum avoids the division.
        f.hp->refresh(hpmax > 0 ? std::max(0.0, u.hps.hp()) / hpmax : 0);
    }
    const double s = game_.layout.scale;
    for (auto& f : floaters_) {
        f.left -= dtime;
        f.text->y -= dtime * 0.03 * s;
        // The text stays opaque until 400 of its 900 remain and then fades: at 200 left its alpha
        // is 0.5. Over its whole life it rises by 27 units of scale.
        f.text->alpha = std::clamp(f.left / 400, 0.0, 1.0);
    }
    std::erase_if(floaters_, [](const Floater& f) {
        if (f.left > 0) return false;
        f.text->removeSelf();
        return true;
    });
}

// Drives the fight by the record's state: "loading" builds it, "end" shows the result, and
// otherwise the engine takes one step.
void ArenaFightRow::refresh(double dtime)
{
    if (w_ != game_.rows.rowW() || h_ != game_.rows.rowH()) layout();
    const std::string state = js::text(record_, "state");
    if (state == "loading") {
        startQuest();
        return;
    }
    if (state == "end") {
        showEnd();
        return;
    }
    if (!engine_) return;
    engine_->handleBattle(dtime, 100);
    // Each engine call can end the fight through complete(), which clears the figures. The state
    // is therefore read again after each one, before going on.
    if (js::text(record_, "state") == "end") return;
    engine_->refresh();
    if (js::text(record_, "state") != "end") animate(dtime);
}

// Takes the fight's drawing down. `standing_` goes first, so an event the engine still raises
// finds nothing to draw on; removing `animc_` takes the figures and floating texts off the row.
void ArenaFightRow::dropUnits()
{
    // The engine stays until the row goes: it may still be inside the call that ended the fight.
    standing_ = false;
    figures_.clear();
    floaters_.clear();
    if (animc_) animc_->removeSelf();
    animc_.reset();
    if (fbar_) fbar_->removeSelf();
    fbar_.reset();
    fbar1_.reset();
    fbar2_.reset();
}

// Called from inside an engine step. It writes the result into the record, marks the heroes as
// done and reports the fight, but pays nothing: the reward waits for the tap handled by act().
void ArenaFightRow::complete(bool win)
{
    Game& g = game_;
    dropUnits();
    record_["win"] = win;
    record_["loot"] = json::array();
    record_["state"] = "end";
    record_["xp"] = win ? 1 : 0;
    std::string heroes;
    double levels = 0;
    int n = 0;
    for (auto& f : party_) {
        json* h = f ? f() : nullptr;
        if (!h) continue;
        (*h)["act"] = "done";
        levels += js::num(*h, "lvl", 1);
        // Joins unit ids and levels with slashes: ids "a" at level 3 and "b" at level 5 give
        // "a3/b5".
        heroes += (n++ ? "/" : "") + js::text(*h, "uid") + js::numberText(js::num(*h, "lvl", 1));
    }
    g.ostrelAnalytics->logevent("battle_finish", json{{"type", "arena"}, {"number_heroes", n},
                                                      {"heroes_sum_level", levels}, {"heroes", heroes},
                                                      {"result", win}, {"exp", win ? 1 : 0}, {"resourses", ""}});
    showEnd();
    if (g.roosmc) g.roosmc->ifRefresh();
    g.saveGame();
    if (g.questsmc) g.questsmc->ifRefresh();
}

// Shows the result and reports it to the ranking. refresh() comes here again while the record is
// at "end", so the flag keeps the rewards from being drawn twice and the rank from being sent
// twice by one row.
void ArenaFightRow::showEnd()
{
    Game& g = game_;
    if (shownEnd_) return;
    shownEnd_ = true;
    const double s = g.layout.scale;
    const bool win = js::truthy(record_, "win");
    // Experience is rounded up to two decimals: 1.234 becomes 123.4, then 124, and shows as 1.24.
    std::string line = "+" + js::numberText(std::ceil(js::num(record_, "xp", 0) * 100) / 100) + " " + g.get_txt("xp_sc");
    retext(g, status_, line);
    if (win) {
        rewards_ = newGroup(view_);
        rewards_->setPosition(0, -6 * s);
        icon(g, rewards_, g.mpath + "honor.png", s * 0.7, -50 * s, 0);
        label(g, rewards_, js::numberText(js::num(record_, "honor", 1)), 16 * s, -30 * s, 0, 0);
        icon(g, rewards_, g.mpath + "diamonds.png", s * 0.45, 20 * s, 0);
        label(g, rewards_, js::numberText(js::num(record_, "diamonds", 1)), 16 * s, 40 * s, 0, 0);
        // A win frees the window to look for a new opponent; after a loss the same one stays.
        g.login.erase("enemyArenaUid");
        if (g.scrArena) g.scrArena->enemyParty.reset();
        if (g.arenamc) g.arenamc->ifRefresh();
    }
    // The rank is updated after a loss as well as after a win.
    if (g.kavor.arenadb) {
        const json& p = record_["party"];
        const json& e = record_["enemy"];
        arena::updateRank(*g.kavor.arenadb, js::text(p, "uid"), js::text(e, "uid"), win);
    }
}

// Collects a finished fight. Diamonds and honor are paid for a win, while experience is worked out
// for each hero still found and the hero is sent to rest. An unfinished or already collected
// record makes the tap do nothing.
void ArenaFightRow::act()
{
    Game& g = game_;
    if (js::text(record_, "state") != "end" || js::truthy(record_, "dead")) return;
    if (js::truthy(record_, "win")) {
        g.addMat("diamonds", js::num(record_, "diamonds", 0));
        g.addMat("honor", js::num(record_, "honor", 0));
    }
    const double xp = js::num(record_, "xp", 0);
    for (auto& f : party_) {
        json* h = f ? f() : nullptr;
        if (!h) continue;
        (*h)["xp"] = js::num(*h, "xp", 0) + arena::arenaXpGain(xp, js::num(*h, "exp", 0));
        (*h)["act"] = "rest";
    }
    // Closes the record to a second payment, since the check at the top refuses a record marked
    // this way.
    record_["dead"] = true;
    g.saveGame();
    // A collected record takes its row out of the quests list; this object lives until `keep`
    // goes at the end of the call.
    auto keep = std::move(g.mainGroup.arenaBar);
    // The move above has already emptied `arenaBar`, so the refreshes below see no fight and the
    // arena window can show an opponent again.
    view_->removeSelf();
    if (g.roosmc) g.roosmc->ifRefresh();
    if (g.questsmc && g.questsmc->refresh) g.questsmc->refresh();
    if (g.arenamc) g.arenamc->ifRefresh();
}

} // namespace kv
