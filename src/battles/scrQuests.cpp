/*
 * Runs the quests window and the window shown when a quest ends. The quest rows are made once;
 * refresh updates them, matches the expedition rows to the save, fills the two unlock slots and
 * then places what is visible. showEnd stores the finished row, its party and its experience, and
 * the end window's potion, log and restart buttons work from these. Party members are looked up
 * afresh through heroFinder at each use instead of being kept by pointer. payTask charges for an
 * unlock only while its row still holds the slot.
 */
#include "battles/scrQuests.h"

#include "battles/questTemp.h"
#include "battles/questsModule.h"
#include "battles/rules/UnlockTasks.h"
#include "battles/rules/QuestCatalogue.h"
#include "battles/rules/QuestEndRules.h"
#include "battles/rules/QuestRules.h"
#include "toolkit/modalBox.h"
#include "core/Catalogues.h"
#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainFace.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/scrBarrack.h"
#include "town/scrCastle.h"

#include <algorithm>
#include <cmath>

namespace kv {

ScrQuests::ScrQuests(Game& game) : g_(game), wnd_(game.questsmc), end_(game.questend)
{
    list_ = wnd_->addScrollableGroup();
    endList_ = end_->addScrollableGroup();
    for (size_t i = 0; i < g_.quests.size(); ++i) {
        // The stored "i" counts from 1, while `g_.bars` and row count from 0: the first quest gets
        // "i" 1 and bar 0. The bars are added in quest order, and row depends on that.
        storeNum(g_.quests[i], "i", static_cast<double>(i + 1));
        g_.bars.push_back(std::make_unique<QuestRow>(g_, i, list_->group));
    }
    wnd_->refresh = [this] { refresh(); };
    // Showing the quests list puts the end window away, so the two are not open together.
    wnd_->onHandler = [this](const json&) {
        refresh();
        if (end_->isVisible()) end_->off();
    };
    g_.kavor.clearRunningQuests = [this] { prestigeCleanup(); };
    g_.kavor.dropQuestTempRows = [this] { dropTempRows(); };
    // Unlock rows are dropped on a resize instead of being adjusted; the next refresh finds their
    // slots empty and makes them again.
    wnd_->onResize = [this] { dropTempRows(); };
    wnd_->offHandler = [this] {
        if (g_.layout.scrOneMode && g_.roosmc) g_.roosmc->on();
    };
    end_->offHandler = [this] {
        if (g_.questsmc) g_.questsmc->on();
        // `endRow_` is null until showEnd has run, so there may be no quest record to hand over.
        if (endRow_ && g_.mainGroup.showRateMeWnd) g_.mainGroup.showRateMeWnd(endRow_->questRecord());
    };
}

// Null for an index past the end, and for a bar that is not a QuestRow.
QuestRow* ScrQuests::row(size_t questIndex) const
{
    return questIndex < g_.bars.size() ? dynamic_cast<QuestRow*>(g_.bars[questIndex].get()) : nullptr;
}

// Brings the expedition rows in line with the save in three passes: rows without a record go, then
// records marked `dead` go with their rows, and what remains is given a row if it lacks one and
// refreshed.
void ScrQuests::refreshExpeditions()
{
    json* outlands = js::list(g_.login, "outlands");
    // A row whose record left the save some other way (a new run, a loaded save) goes too.
    for (auto it = g_.expeditionRows.begin(); it != g_.expeditionRows.end();) {
        bool listed = false;
        if (outlands)
            for (const json& rec : *outlands)
                if (rec.is_object() && js::get(rec, "id") && outlandRowKey(rec) == it->first) listed = true;
        it = listed ? std::next(it) : g_.expeditionRows.erase(it);
    }
    if (!outlands) return;
    // Collected expeditions leave the save and their rows go with them.
    for (size_t i = outlands->size(); i-- > 0;) {
        json& rec = (*outlands)[i];
        if (!rec.is_object() || !js::flag(rec, "dead")) continue;
        g_.expeditionRows.erase(outlandRowKey(rec));
        outlands->erase(outlands->begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (size_t i = 0; i < outlands->size(); ++i) {
        const json& rec = (*outlands)[i];
        if (!rec.is_object() || !js::get(rec, "id")) continue;
        const std::string key = outlandRowKey(rec);
        // operator[] adds an empty entry for a new key. Both failing paths below erase it again,
        // so that other code walking the map meets no null row.
        auto& row = g_.expeditionRows[key];
        if (!row) {
            if (!g_.kavor.addOutlandBar) {
                g_.expeditionRows.erase(key);
                continue;
            }
            // Read before the bar is made, so the choice below rests on the state the save held.
            const std::string state = js::text(rec, "state");
            // Cuts the seven-character prefix that outlandRowKey puts before the id. A change to
            // the form of that key has to be matched here.
            row = g_.kavor.addOutlandBar(list_->group, key.substr(7));
            if (!row) {
                g_.expeditionRows.erase(key);
                continue;
            }
            // An expedition already at its end has no walk or fight to take up again; its new row
            // is only refreshed.
            if (state != "end") row->restore();
        }
        row->refresh(0);
    }
}

void ScrQuests::refresh()
{
    const Layout& L = g_.layout;
    wnd_->addBG();
    wnd_->addTitle("quests");
    wnd_->addX();
    if (!js::has(g_.login, "settings_quest_order")) g_.login["settings_quest_order"] = true;
    wnd_->addO(
        [this] {
            g_.login["settings_quest_order"] = !js::truthy(g_.login, "settings_quest_order");
            refresh();
        },
        {"kv_red_down.png", "kv_red_up.png"}, [this] { return js::truthy(g_.login, "settings_quest_order"); });
    // Expedition rows and unlock rows join the same group as the quest rows, so both must be made
    // or removed before the placement below.
    refreshExpeditions();
    for (size_t i = 0; i < g_.bars.size(); ++i)
        if (g_.bars[i]) g_.bars[i]->refresh(0);
    if (!js::has(g_.login, "potion")) g_.login["potion"] = 0;
    unlockTasks();
    if (temp1_) temp1_->refresh();
    if (temp2_) temp2_->refresh();
    // Placement: every shown row takes the next place from the top.
    const auto& kids = list_->group->children();
    const bool newestFirst = js::truthy(g_.login, "settings_quest_order");
    // The centre of the first slot; each visible row moves it down by one slot.
    double y = L.wndTitleY + L.wndTitleD + L.wndItemH / 2;
    for (size_t k = 0; k < kids.size(); ++k) {
        // New rows are added at the end of the group, so newest first means walking it backwards:
        // children A, B, C are placed as C, B, A. Hidden rows take no place.
        const auto& c = kids[newestFirst ? kids.size() - 1 - k : k];
        if (!c->isVisible) continue;
        c->setPosition(-g_.rows.scrollbarW() / 2, y);
        y += L.wndItemH;
    }
    wnd_->refreshScroll();
}

// Keeps the address of `row`, which has to stay alive as long as the end window can be used. The
// win is read before refreshEnd, because that draws the buttons by it. Only a win counts for the
// achievement and for `questlvlmax`.
void ScrQuests::showEnd(QuestRow& row, std::vector<PartyResult> party, double xp)
{
    endRow_ = &row;
    endParty_ = std::move(party);
    endXp_ = xp;
    json* sv = row.save();
    endWin_ = sv && js::truthy(*sv, "win");
    showLog_ = false;
    end_->refresh = [this] { refreshEnd(); };
    refreshEnd();
    if (endWin_) {
        const double lvl = js::num(row.questRecord(), "lvl");
        g_.itemAchievement().checkQuestLvl(lvl);
        // Only rises: with 9 stored, a won quest of level 7 leaves 9. A missing field starts at
        // the level just won.
        g_.login["questlvlmax"] = std::max(js::num(g_.login, "questlvlmax", lvl), lvl);
    }
    end_->on();
}

// Draws the whole end window afresh from the stored party; showLog and usePotions call it again
// after their change. Does nothing before the first showEnd.
void ScrQuests::refreshEnd()
{
    if (!endRow_) return;
    const double s = g_.layout.scale;
    const Layout& L = g_.layout;
    const json& q = endRow_->questRecord();
    const std::string pface = js::text(q, "pface");
    end_->addBG();
    if (auto t = end_->addTitle(pface).first) t->setText(g_.get_name(pface));
    end_->addX();
    auto& G = endList_->group;
    cleanGroup(G);
    double y = L.wndTitleY + L.wndTitleD + 50 * s;
    // The enemy's card: portrait and its figures at this castle level.
    auto card = newGroup(G);
    card->setPosition(-L.wndW / 2 + 70 * s, y);
    if (auto bg = wndlook::image(g_, "image/unitsFaces/_bg.png")) {
        bg->setScale(2 * s, 2 * s);
        card->insert(bg);
    }
    if (auto face = wndlook::image(g_, "image/unitsFaces/" + pface + ".png")) {
        face->setScale(2 * s, 2 * s);
        card->insert(face);
    }
    const json* entry = g_.unitsData.get(pface);
    const json* kills = js::get(g_.login, "kills");
    const double castle = js::num(g_.login, "castle_lvl", 1);
    auto figures = battle::questEndFigures(entry ? *entry : json::object(), castle,
                                           battle::isBossLevel(g_.quests, js::num(q, "lvl")),
                                           kills ? js::num(*kills, pface) : 0, js::num(q, "time"));
    double fx = 60 * s, fy = -30 * s;
    for (size_t i = 0; i < figures.size(); ++i) {
        const auto& f = figures[i];
        auto cell = newGroup(card);
        cell->setPosition(fx + static_cast<double>(i % 3) * 90 * s, fy + static_cast<double>(i / 3) * 30 * s);
        auto ico = wndlook::image(g_, "image/mini2/" + f.key + ".png");
        if (!ico) ico = wndlook::image(g_, "image/mini2/__noico.png");
        if (ico) {
            ico->setScale(s, s);
            cell->insert(ico);
            auto b = iniBtn(g_, ico);
            std::string hint = g_.get_txt(f.key);
            // The hint splits a raised figure into its catalogue part and the rest: 120 with a
            // catalogue value of 100 reads (100+20). An unchanged figure gets no split.
            if (f.catalogue != f.value) hint += " (" + js::numberText(f.catalogue) + "+" + js::numberText(f.value - f.catalogue) + ")";
            b->hint = hint;
        }
        auto t = g_.makeText(f.text, 16 * s);
        t->anchorX = 0;
        t->setPosition(16 * s, 0);
        cell->insert(t);
        g_.ostrel.addOutline(t);
    }
    y += 110 * s;
    // The party: one column per hero with its bars and gain.
    double holy = 0, dark = 0, dwarf = 0;
    // Columns are 90 wide at most and shrink to fit: at scale 1 in a window 320 wide, four heroes
    // get (320 - 20) / 4 = 75 each, and the first stands at -75 * 3 / 2 = -112.5. The max keeps an
    // empty party from dividing by zero.
    const double colW = std::min(90 * s, (L.wndW - 20 * s) / std::max<double>(1, static_cast<double>(endParty_.size())));
    double x = -colW * (static_cast<double>(endParty_.size()) - 1) / 2;
    for (auto& r : endParty_) {
        // The roster's record is preferred, so a potion just drunk shows in the bar. For a hero no
        // longer in the roster, the copy kept with the result is drawn.
        const json* live = heroFinder(g_, r.hero)();
        const json& h = live ? *live : r.hero;
        holy += js::truthy(h, "holy");
        dark += js::truthy(h, "dark");
        dwarf += js::truthy(h, "dwarf");
        auto col = newGroup(G);
        col->setPosition(x, y);
        if (auto face = wndlook::image(g_, "image/unitsFaces/" + js::text(h, "uid") + ".png")) {
            face->setScale(2 * s, 2 * s);
            col->insert(face);
        }
        const double hpmax = js::num(h, "hpmax");
        auto hp = g_.ostrel.add_bar(col, "gui/kv_bar2", colW - 10 * s, std::nullopt, 0.9f, 0.1f, 0.1f);
        hp->view->setPosition(0, 44 * s);
        hp->refresh(hpmax > 0 ? std::clamp(js::num(h, "hp") / hpmax, 0.0, 1.0) : 0);
        const double lvl = js::num(h, "lvl", 1);
        const double t0 = getXpMaxByLvl(lvl), t1 = getXpMaxByLvl(lvl + 1);
        auto xpb = g_.ostrel.add_bar(col, "gui/kv_bar2", colW - 10 * s, std::nullopt, 160 / 255.f, 50 / 255.f, 238 / 255.f);
        xpb->view->setPosition(0, 58 * s);
        // The bar shows progress within the present level, not total experience: with thresholds
        // 100 and 300, an xp of 150 gives 50 / 200 = 0.25. Equal thresholds give an empty bar
        // instead of a division by zero.
        xpb->refresh(t1 > t0 ? std::clamp((js::num(h, "xp") - t0) / (t1 - t0), 0.0, 1.0) : 0);
        auto gain = g_.makeText(battle::xpText(battle::ceilTenths(r.gain)), 18 * s, 0, TextAlign::Center);
        gain->setPosition(0, 78 * s);
        gain->setFillColor(0.5f, 1, 0.4f);
        col->insert(gain);
        g_.ostrel.addOutline(gain);
        x += colW;
    }
    g_.itemAchievement().checkGroup(holy, dark, dwarf);
    y += 120 * s;
    // Buttons: potion, log, automatic restart, manual restart, OK.
    struct B {
        std::string image, link;
        std::function<void()> act;
    };
    std::vector<B> buttons;
    buttons.push_back({"image/arts/item_410.png", "questEndPotion", [this] { usePotions(); }});
    buttons.push_back({"image/arts/item_105.png", "questEndLog", [this] { showLog(); }});
    // Automatic restart takes castle level 3 and a won quest; otherwise a lock stands in its
    // place, so the number of buttons and their spacing do not change.
    if (castle >= 3 && endWin_)
        buttons.push_back({"image/gui/auto.png", "questEndAuto", [this] { restart(true); }});
    else
        buttons.push_back({"image/buildingsIco/lock.png", "questEndAutoLocked", [this, castle] {
                               g_.face.closeHangs();
                               if (g_.tutorials) g_.tutorials->hide();
                               if (g_.modalBox)
                                   g_.modalBox->showSquareWnd(g_.get_txt("quest_auto"),
                                                              {g_.get_txt("quest_auto_hint"), g_.get_txt("locked"), "",
                                                               g_.get_txt("require_prestige2") + " (" +
                                                                   js::numberText(castle) + "/3)"});
                           }});
    buttons.push_back({"image/gui/restart.png", "questEndRestart", [this] { restart(false); }});
    buttons.push_back({"image/gui/ok.png", "questEndOk", [this] {
                           end_->off();
                           if (g_.roosmc && g_.roosmc->isVisible() && g_.roosmc->refresh) g_.roosmc->refresh();
                       }});
    // The five buttons share the width evenly: at scale 1 and a window 340 wide, gap is 300 / 5 =
    // 60, the first stands at -120, and each is min(60, 54) = 54 wide.
    const double gap = (L.wndW - 40 * s) / static_cast<double>(buttons.size());
    double bx = -gap * (static_cast<double>(buttons.size()) - 1) / 2;
    const double bw = std::min(60 * s, gap - 6 * s);
    for (auto& b : buttons) {
        auto bg = newGroup(G);
        bg->setPosition(bx, y);
        bg->name = b.link;
        wndlook::frame(g_, bg, "kv_btn1_blue", bw, 40 * s, 0, 0, true);
        if (auto ico = wndlook::image(g_, b.image)) {
            ico->setScale(s, s);
            bg->insert(ico);
        }
        auto btn = iniBtn(g_, bg, bw, 40 * s);
        btn->act = b.act;
        g_.links[b.link] = bg;
        bx += gap;
    }
    y += 40 * s;
    logLines_ = 0;
    json* sv = endRow_->save();
    if (showLog_ && sv) {
        // Only the lines that fit the window are drawn: boss fights write thousands.
        const auto* lines = battleLogs(g_).logs_get(g_.login, *sv);
        const double lineH = 18 * s;
        // Cut off at 0, because a negative double must not be converted to size_t.
        const double room = std::max(0.0, L.H - y - 60 * s);
        const size_t fit = static_cast<size_t>(room / lineH);
        if (lines) {
            // The last lines are kept, not the first: room for 5 of 2000 lines starts at index
            // 1995.
            const size_t first = lines->size() > fit ? lines->size() - fit : 0;
            for (size_t i = first; i < lines->size(); ++i) {
                auto t = g_.makeText((*lines)[i], 14 * s, 0, TextAlign::Center);
                fitTextFildByW(*t, L.wndW - 30 * s);
                t->setPosition(0, y);
                G->insert(t);
                y += lineH;
                ++logLines_;
            }
        }
    }
    end_->refreshScroll();
    // Once the end has been drawn the trip's state leaves the save; restart writes a new one.
    if (sv) sv->erase("state");
}

// Sends the same party on the same quest again. The first loop only tests and collects, so one
// missing or busy hero refuses the restart before any hero has been changed.
bool ScrQuests::restart(bool autoMode)
{
    if (!endRow_) return false;
    const std::string tag = endRow_->tag();
    std::vector<json*> heroes;
    for (auto& r : endParty_) {
        json* h = heroFinder(g_, r.hero)();
        // A hero sent elsewhere meanwhile keeps the party home.
        if (!h || js::text(*h, "act") != "rest" || (js::has(*h, "quest") && js::text(*h, "quest") != tag)) {
            std::string msg = g_.get_txt("need_more_NAME_rest");
            const std::string nick = h ? js::text(*h, "nick") : js::text(r.hero, "nick");
            if (auto at = msg.find("NAME"); at != std::string::npos) msg.replace(at, 4, nick);
            g_.face.addMiniTxt(g_.layout.W / 2, g_.layout.H / 2, msg);
            return false;
        }
        // These pointers lead into the roster, so no hero may be added or removed until the loop
        // below has used them.
        heroes.push_back(h);
    }
    if (heroes.empty()) return false;
    refresh();
    for (json* h : heroes) {
        (*h)["act"] = "quest";
        (*h)["quest"] = tag;
    }
    json* sv = endRow_->save();
    if (!sv) return false;
    battleLogs(g_).logs_clear(g_.login, *sv, autoMode ? "restart_auto" : "restart_manual");
    (*sv)["state"] = "walking";
    if (autoMode)
        (*sv)["auto"] = true;
    else
        sv->erase("auto");
    storeNum(g_.quests[endRow_->quest], "p", 0);
    // Comes after the party, the state and the progress are written, so the row takes up a trip
    // that is complete in the save.
    endRow_->restore();
    g_.saveGame();
    // Closing runs `offHandler`, which brings the quests window back.
    end_->off();
    return true;
}

// Gives one potion to each wounded hero in party order while potions last: with 2 potions and
// three wounded, the third gets none. A potion heals up to 100 and is spent whole, so a hero at
// 250 of 300 uses one for 50 points.
void ScrQuests::usePotions()
{
    for (auto& r : endParty_) {
        json* h = heroFinder(g_, r.hero)();
        if (!h) continue;
        const double hp = js::num(*h, "hp"), hpmax = js::num(*h, "hpmax");
        if (hp < hpmax && js::num(g_.login, "potion") > 0) {
            storeNum(g_.login, "potion", js::num(g_.login, "potion") - 1);
            storeNum(*h, "hp", std::min(hp + 100, hpmax));
        }
    }
    refreshEnd();
    g_.facemc.refresh();
    if (g_.roosmc && g_.roosmc->refresh) g_.roosmc->refresh();
    g_.saveGame();
}

void ScrQuests::showLog()
{
    showLog_ = true;
    refreshEnd();
}

namespace {

// Turns a single price into the list form that checkPrice and payTask read: an array of one
// object, told apart by "mtype" as an item with id and count or a material with name and amount.
json priceList(const battle::PriceEntry& p)
{
    if (p.item) return json::array({{{"mtype", "item"}, {"id", p.id}, {"count", p.amount}}});
    return json::array({{{"mtype", "mat"}, {"attr", p.attr}, {"val", p.amount}}});
}

// A save without `unlocks` reads as having nothing unlocked.
bool unlocked(const json& login, const char* flag)
{
    const json* u = js::get(login, "unlocks");
    return u && js::truthy(*u, flag);
}

} // namespace

// Offers the next unlocks as rows in the quest list. The rules are told which slots are taken, so
// repeated refreshes add no second row to a filled slot.
void ScrQuests::unlockTasks()
{
    const json* rooster = js::list(g_.login, "rooster");
    bool hasDwarf = false;
    if (rooster)
        for (const json& h : *rooster) hasDwarf = hasDwarf || (h.is_object() && js::truthy(h, "dwarf"));
    // The castle lot's price and the build-castle row read the castle buff: roll it first.
    if (!temp1_ && g_.scrCastle) {
        const bool castle = unlocked(g_.login, "castle"), site = unlocked(g_.login, "castle_site");
        const bool expeditions = (castle || js::num(g_.login, "questlvlmax") > 9) && !unlocked(g_.login, "outland");
        const bool dig = (castle || site) && !unlocked(g_.login, "dwarf_mine") && hasDwarf;
        // The roll is made only when slot 1 is free and one of the two castle rows could take it.
        // Expeditions come first: with `questlvlmax` 10 and outland still locked that row takes
        // the slot, and nothing is rolled. A possible dig likewise holds back the build-castle
        // row.
        if (!expeditions && ((!castle && !site) || (site && !castle && !dig))) g_.scrCastle->checkBuff();
    }
    for (const auto& t : battle::unlockTasks(g_.login, hasDwarf, temp1_ != nullptr, temp2_ != nullptr)) {
        auto row = addQuestTemp(g_, list_->group, t.titleKey, t.icon, priceList(t.price));
        row->view()->name = "unlock_" + t.task;
        g_.links[row->view()->name] = row->view();
        const std::string task = t.task;
        // The task name is copied into the closure, as `t` lives only for this loop.
        row->act = [this, task] { payTask(task); };
        (t.slot == 2 ? temp2_ : temp1_) = row;
        (t.slot == 2 ? temp2Task_ : temp1Task_) = task;
    }
}

// Clears the task name along with the row, so a late tap on the removed row fails the match in
// payTask.
void ScrQuests::freeSlot(int slot)
{
    auto& row = slot == 2 ? temp2_ : temp1_;
    if (row) row->remove();
    row.reset();
    (slot == 2 ? temp2Task_ : temp1Task_).clear();
}

void ScrQuests::dropTempRows()
{
    freeSlot(1);
    freeSlot(2);
}

// Charges for an unlock and carries it out. Each branch pays before it sets a flag and returns
// unchanged when the price is not met; it also frees the slot, so that the next refresh can offer
// another task.
void ScrQuests::payTask(const std::string& task)
{
    const int slot = task == "arena" ? 2 : 1;
    // A copy of the pointer, not a reference to the slot: freeSlot lets go of the row while its
    // own `act` is still running, and `task` may refer to the string held in that closure.
    auto row = slot == 2 ? temp2_ : temp1_;
    if (!row || (slot == 2 ? temp2Task_ : temp1Task_) != task) return;
    // Copied, so that the amounts stay readable after the row is gone.
    const json price = row->price();
    // Checked and taken in one step: a short price changes nothing.
    auto pay = [this, &price] {
        if (!g_.checkPrice(price)) return false;
        for (const json& e : price) {
            if (js::text(e, "mtype") == "mat") g_.removeMat(js::text(e, "attr"), js::num(e, "val"));
            else if (js::text(e, "mtype") == "item") g_.removeItems(static_cast<int>(js::num(e, "id")), js::num(e, "count"));
        }
        return true;
    };
    // Makes the object when it is missing, so the branches can set their flags directly.
    json& unlocks = js::ensureObject(g_.login, "unlocks");
    auto refreshBarrack = [this] {
        if (g_.roosmc && g_.roosmc->refresh) g_.roosmc->refresh();
    };
    auto openCastle = [this] {
        if (g_.castlemc) g_.castlemc->on();
    };
    auto botItem = [this](const char* tag) {
        if (g_.shortcuts) g_.shortcuts->restoreBotItem(tag);
    };
    if (task == "expeditions") {
        if (!pay()) return;
        freeSlot(1);
        wnd_->off();
        unlocks["outland"] = true;
        g_.saveGame();
        botItem("outland");
        g_.resizeHandler();
    } else if (task == "castle_lot") {
        if (!pay()) return;
        g_.facemc.refresh();
        // At castle level 1 the lot brings the castle with it, and the castle is opened at once.
        // At higher levels only `castle_site` is set, and the castle itself is left to the
        // build_castle task.
        if (js::num(g_.login, "castle_lvl", 1) == 1) {
            unlocks["castle"] = true;
            g_.itemAchievement().createAchievement(5);
            showCastle1Tutorial();
            if (g_.ostrelAnalytics)
                g_.ostrelAnalytics->logevent("castle_unlock", {{"monster_unlocked", js::num(g_.login, "questlvlmax")}});
            openCastle();
        }
        unlocks["castle_site"] = true;
        freeSlot(1);
        refreshBarrack();
        wnd_->off();
        g_.saveGame();
    } else if (task == "dig") {
        // removeMat both tests and takes the teak, so its false result ends the task with nothing
        // unlocked.
        if (!g_.removeMat("teak", js::num(price[0], "val"))) return;
        g_.facemc.refresh();
        unlocks["dwarf_mine"] = true;
        freeSlot(1);
        refreshBarrack();
        wnd_->off();
        openCastle();
        g_.saveGame();
    } else if (task == "arena") {
        if (!pay()) return;
        unlocks["arena"] = true;
        g_.saveGame();
        freeSlot(2);
        botItem("arena");
        if (g_.roosmc) g_.roosmc->ifRefresh();
        g_.facemc.refresh();
        wnd_->off();
    } else if (task == "build_castle") {
        // Two passes, since this price may list several materials: every one is tested before the
        // first is taken, so a shortage of the last does not cost the others.
        for (const json& e : price)
            if (js::text(e, "mtype") == "mat" && !g_.checkMat(js::text(e, "attr"), js::num(e, "val"))) return;
        for (const json& e : price)
            if (js::text(e, "mtype") == "mat") g_.removeMat(js::text(e, "attr"), js::num(e, "val"));
        g_.facemc.refresh();
        unlocks["castle"] = true;
        unlocks["prestige"] = true;
        showCastle1Tutorial();
        freeSlot(1);
        refreshBarrack();
        wnd_->off();
        g_.itemAchievement().createAchievement(5);
        if (g_.shortcutsmc) g_.shortcutsmc->ifRefresh();
        botItem("castle");
        botItem("prestige");
        g_.saveGame();
        openCastle();
    }
}

// Queues the first castle tutorial unless it has been seen. payTask calls it before opening
// `castlemc`, so the step that points there is left out only when that window was open already.
void ScrQuests::showCastle1Tutorial()
{
    if (!g_.tutorials || unlocked(g_.login, "tutorial_castle1_1")) return;
    Tutorials& t = *g_.tutorials;
    // A tutorial already in progress is only redrawn; steps pushed now would mix with its own.
    if (!t.empty()) {
        t.redraw();
        return;
    }
    // The two steps that lead to a window are added only while that window is closed: with both
    // closed there are six steps, with both open just the four of castle2.
    if (!(g_.roosmc && g_.roosmc->isVisible())) t.push(json{{"title", "castle1"}, {"high", "bot_barrack"}});
    if (!(g_.castlemc && g_.castlemc->isVisible())) t.push(json{{"title", "castle1"}, {"high", "open_castle"}});
    for (int i = 0; i < 4; ++i) t.push(json{{"title", "castle2"}});
    t.restep();
    t.step();
}

// Marks the title of one hero who could be sent. The selected hero is taken if resting, whatever
// the hit points; otherwise it is the first resting hero in roster order with hit points above 0.
void ScrQuests::highlightPickableHero()
{
    if (!g_.scrBarrack || !g_.roosmc || !g_.roosmc->isVisible()) return;
    json* rooster = js::list(g_.login, "rooster");
    if (!rooster) return;
    auto titleOf = [this](const json& hero) -> std::shared_ptr<DisplayObject> {
        auto rowView = g_.scrBarrack->getMCbyObj(hero);
        if (!rowView) return nullptr;
        for (const auto& c : rowView->children())
            if (c->name == "titletxt") return c;
        return nullptr;
    };
    // The titles go back to white first, so a mark from an earlier call does not remain beside the
    // new one.
    for (const json& h : *rooster)
        if (auto t = titleOf(h)) t->setFillColor(1, 1, 1);
    const json* pick = nullptr;
    if (json* sel = g_.scrBarrack->sel(); sel && js::text(*sel, "act") == "rest") pick = sel;
    if (!pick)
        for (const json& h : *rooster)
            if (h.is_object() && js::text(h, "act") == "rest" && js::num(h, "hp") > 0) {
                pick = &h;
                break;
            }
    if (!pick) return;
    if (auto t = titleOf(*pick)) t->setFillColor(0.4f, 0.9f, 0.3f);
}

// Ends the quests under way for a prestige reset. A start time, loot or a party is each enough to
// count as a trip, so a half-finished one is cleared too, and idle rows are left alone.
void ScrQuests::prestigeCleanup()
{
    for (size_t i = 0; i < g_.bars.size(); ++i)
        if (QuestRow* r = row(i)) {
            json* sv = r->save();
            if (!sv) continue;
            if (js::has(*sv, "stime") || js::has(*sv, "loot") || r->hasParty()) r->clearTrip();
        }
}

} // namespace kv
