/*
 * Draws the outland window as one scrollable list, rebuilt from the save for each view. A view
 * starts with begin, which empties the list and notes its level, adds rows through row, where `y_`
 * is the running cursor, and ends with finish. Taps lead from the zones to a zone's quests and on
 * through the hero picker to send, which writes the expedition and hands over to the quests
 * window. onClose reads `lvl_` to tell a step back from a close.
 */
#include "battles/scrOutlandWnd.h"

#include "battles/rules/outlandRules.h"
#include "battles/scrOutland.h"
#include "battles/scrQuests.h"
#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "online/guildScores.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/scrHeroPicker.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

std::string tagOf(const json& j) { return js::text(j, "tag"); }

// A picture of the resource tree scaled by k at (x, y) of parent.
std::shared_ptr<DisplayObject> picture(Game& g, const std::shared_ptr<Group>& parent, const std::string& path, double k,
                                       double x, double y)
{
    // The result is null when no image can be had, so a caller that goes on to use it must test
    // it, as petRow does with the face. The position is used as given: callers multiply it by the
    // layout scale themselves, while k is scaled here.
    auto img = wndlook::image(g, path);
    if (!img) return nullptr;
    const double s = g.layout.scale;
    img->setScale(k * s, k * s);
    img->setPosition(x, y);
    parent->insert(img);
    return img;
}

std::shared_ptr<Text> label(Game& g, const std::shared_ptr<Group>& parent, const std::string& t, double size, double x,
                            double y, TextAlign align = TextAlign::Center)
{
    const double s = g.layout.scale;
    auto txt = g.makeText(t, size * s, 0, align);
    // Left-aligned texts start at x.
    if (align == TextAlign::Left) txt->anchorX = 0;
    txt->setPosition(x, y);
    parent->insert(txt);
    g.ostrel.addOutline(txt);
    return txt;
}

} // namespace

// The scroll list is made once and kept; the views only empty and refill its group. The handlers
// capture `this`, so the window object has to live as long as they can be called.
ScrOutlandWnd::ScrOutlandWnd(Game& game) : g_(game), wnd_(game.outlandmc)
{
    list_ = wnd_->addScrollableGroup();
    wnd_->refresh = [this] { refresh(); };
    wnd_->onHandler = [this](const json&) { refresh(); };
    wnd_->onClose = [this] { return onClose(); };
}

void ScrOutlandWnd::begin(int lvl, const std::string& title)
{
    wnd_->addBG();
    wnd_->addTitle(title);
    wnd_->addX();
    wnd_->addO([this] { help(); }, {"kv_red_question.png", "kv_red_question.png"}, [] { return false; });
    cleanGroup(list_->group);
    // A list opened from a scrolled one would otherwise start partway down.
    list_->setY(0);
    lvl_ = lvl;
    const Layout& L = g_.layout;
    // `y_` is the top edge of the next free slot, not its centre.
    y_ = wnd_->listTop();
}

void ScrOutlandWnd::finish() { wnd_->refreshScroll(); }

// Takes the next slot and centres the row in it. With wndItemH 60 and scale 1, a full row moves
// the cursor by 60 and sits 30 below the old one; a half row moves it by 30, sits 15 below and is
// drawn (60 - 4) / 2 = 28 high, which leaves a gap of 2 between neighbours.
std::shared_ptr<Group> ScrOutlandWnd::row(const std::string& name, bool half)
{
    const Layout& L = g_.layout;
    const double s = L.scale;
    const double h = half ? (L.wndItemH - 4 * s) / 2 : g_.rows.rowH();
    const double slot = half ? L.wndItemH / 2 : L.wndItemH;
    auto r = newGroup(list_->group);
    r->name = name;
    // Half the scrollbar's width to the left, so that the row and the bar together are centred.
    r->setPosition(-g_.rows.scrollbarW() / 2, y_ + slot / 2);
    y_ += slot;
    if (half)
        g_.ostrel.add_bg(r, "kv_2", g_.rows.rowW(), h, true);
    else
        g_.rows.addItemBG(r);
    // A rebuilt list uses the same names again, so the link is overwritten and points at the row
    // now shown.
    g_.links[name] = r;
    return r;
}

void ScrOutlandWnd::refresh()
{
    begin(1, "outland");
    // begin leaves `zone_` alone, so the top list has to clear it or zone() would still tell the
    // zone just left.
    zone_.clear();
    for (const json& z : outland::zones()) zoneRow(z);
    if (js::object(g_.login, "petparts"))
        for (const std::string& pet : outland::ownedPets(g_.login)) petRow(pet);
    // Has to follow the zone rows: drawing them may raise the tickets by the daily refill, and the
    // badge counts tickets.
    renewBadge();
    if (g_.guildScores) g_.guildScores->statsUp();
    finish();
}

void ScrOutlandWnd::zoneRow(const json& zone)
{
    const double s = g_.layout.scale;
    const std::string tag = tagOf(zone);
    auto r = row("outland_zone_" + tag, false);
    auto btn = iniBtn(g_, r, g_.rows.rowW(), g_.rows.rowH());
    btn->act = [this, tag] { showZone(tag); };
    g_.ostrel.addOverOutBrightness(*btn);
    g_.rows.addAvatar(r, "image/buildingsIco/" + tag + ".png");
    g_.rows.addLabel(r, g_.get_name(tag))->addOutline();
    // The daily refill happens while the row is drawn, so it must come before the label below
    // reads the ticket count. The save is written only when tickets were raised, not on each
    // redraw.
    if (outland::applyDailyTickets(g_.login, tag, outlandServices(g_))) {
        if (g_.questsmc) g_.questsmc->ifRefresh();
        g_.saveGame();
    }
    const double x = g_.rows.contentX();
    picture(g_, r, "image/materials/" + outland::ticketsId(tag) + ".png", 0.8, x - 30 * s, 10 * s);
    label(g_, r, js::numberText(g_.getMat(outland::ticketsId(tag))) + "/" + js::numberText(outland::dailyTickets), 20,
          x + 2 * s, 10 * s, TextAlign::Left)
        ->name = "tickets";
}

void ScrOutlandWnd::petRow(const std::string& pet)
{
    const double s = g_.layout.scale;
    const auto st = outland::petRow(g_.login, pet);
    auto r = row("outland_pet_" + pet, true);
    auto face = picture(g_, r, g_.fpath + pet + ".png", 1, -g_.rows.rowW() / 2 + 34 * s, 0);
    if (face) face->name = "face";
    // Level 0 means parts have been collected but the pet is not yet gained: its face is grey and
    // half transparent.
    if (face && st.lvl < 1) {
        g_.ostrel.setGroupGray(face, true);
        face->alpha = 0.5;
    }
    const double textX = -g_.rows.rowW() / 2 + 68 * s;
    // At level 0 petString gives nothing, so the name stands alone in the middle of the row; from
    // level 1 it moves up to make room for the bonus cells.
    label(g_, r, g_.get_txt(pet), 14, textX, st.lvl >= 1 ? -13 * s : 0, TextAlign::Left);
    if (auto bonus = outland::petString(pet, st.lvl)) {
        double x = textX + 24 * s;
        for (auto& cell : g_.rows.addItemDesc(r, *bonus)) {
            cell->setPosition(x, 10 * s);
            x += 58 * s;
        }
    }
    const double bx = g_.rows.rowW() / 2 - 56 * s;
    // Reads as held/needed, such as 7/10 for a level 0 pet with 7 parts; at the top level there is
    // no need and only the number held is shown.
    std::string parts = js::numberText(st.parts);
    if (st.need) parts += "/" + js::numberText(*st.need);
    auto box = newGroup(r);
    box->name = "parts";
    box->setPosition(bx, 0);
    wndlook::frame(g_, box, st.canUpgrade ? "kv_btn1_green" : "kv_btn1_blue", 90 * s, 30 * s, 0, 0, true);
    label(g_, box, parts, 16, 0, 0)->name = "parts_txt";
    // Grey means short of parts. At the top level nothing is needed, so the box stays blue without
    // going grey.
    if (st.need && !st.canUpgrade) g_.ostrel.setGroupGray(box, true);
    auto btn = iniBtn(g_, r, g_.rows.rowW(), (g_.layout.wndItemH - 4 * s) / 2);
    g_.ostrel.addOverOutBrightness(*btn);
    // One tap does one of two things: it spends the parts at once when they suffice, or else lists
    // the levels. The closures copy `pet`, because the reference points into a list that refresh
    // drops after its loop.
    if (st.canUpgrade)
        btn->act = [this, pet] {
            if (outlandUpgradePet(g_, pet)) refresh();
        };
    else
        btn->act = [this, pet] { showPetLevels(pet); };
}

// Shows what each level gives, with no buttons on the rows. The boxes are green up to the level
// reached: for a pet at level 3, boxes 1 to 3 are green and 4 and 5 are blue.
void ScrOutlandWnd::showPetLevels(const std::string& pet)
{
    const double s = g_.layout.scale;
    begin(2, "outland");
    for (int n = 1; n <= outland::maxPetLvl; ++n) {
        auto r = row("outland_petlvl_" + std::to_string(n), true);
        picture(g_, r, g_.fpath + pet + ".png", 1, -g_.rows.rowW() / 2 + 34 * s, 0);
        if (auto bonus = outland::petString(pet, n)) {
            double x = -g_.rows.rowW() / 2 + 80 * s;
            for (auto& cell : g_.rows.addItemDesc(r, *bonus)) {
                cell->setPosition(x, 0);
                x += 64 * s;
            }
        }
        auto box = newGroup(r);
        box->setPosition(g_.rows.rowW() / 2 - 40 * s, 0);
        wndlook::frame(g_, box, n <= outland::getPetLvl(g_.login, pet) ? "kv_btn1_green" : "kv_btn1_blue", 44 * s,
                       30 * s, 0, 0, true);
        label(g_, box, std::to_string(n), 16, 0, 0);
    }
    finish();
}

void ScrOutlandWnd::showZone(const std::string& zone)
{
    // Tested before begin, so an unknown zone leaves the present list standing.
    const json* z = outland::findZone(zone);
    if (!z) return;
    const double s = g_.layout.scale;
    begin(3, zone);
    zone_ = zone;
    if (outland::giftDue(g_.login, zone)) {
        auto r = row("outland_gift", true);
        picture(g_, r, "image/buildingsIco/gift.png", 1, -g_.rows.rowW() / 2 + 34 * s, 0);
        label(g_, r, g_.get_txt("outland_gift"), 16, -g_.rows.rowW() / 2 + 64 * s, 0, TextAlign::Left);
        auto btn = iniBtn(g_, r, g_.rows.rowW(), (g_.layout.wndItemH - 4 * s) / 2);
        g_.ostrel.addOverOutBrightness(*btn);
        btn->act = [this, zone] { showGift(zone); };
    }
    for (const json& q : (*z)["quests"]) questRow(*z, q);
    if (outland::anyBossDead(g_.login, zone)) {
        auto r = row("outland_reset", true);
        picture(g_, r, "image/gui/restart.png", 0.6, -g_.rows.rowW() / 2 + 34 * s, 0);
        label(g_, r, g_.get_txt("outland_reset"), 16, -g_.rows.rowW() / 2 + 64 * s, 0, TextAlign::Left);
        picture(g_, r, "image/materials/" + outland::ticketsId(zone) + ".png", 0.8, g_.rows.rowW() / 2 - 72 * s, 0);
        label(g_, r, "x1", 16, g_.rows.rowW() / 2 - 34 * s, 0);
        auto btn = iniBtn(g_, r, g_.rows.rowW(), (g_.layout.wndItemH - 4 * s) / 2);
        g_.ostrel.addOverOutBrightness(*btn);
        btn->act = [this, zone] {
            // A refused reset tells why, while a missing ticket does nothing. After a reset,
            // refresh goes to the top list, which redraws the ticket counts and the badge.
            switch (outland::zoneReset(g_.login, zone, outlandServices(g_))) {
                case outland::ResetResult::Refused: g_.show_msg("some heroes still on hunting"); break;
                case outland::ResetResult::NoTicket: break;
                case outland::ResetResult::Done:
                    refresh();
                    g_.saveGame();
                    break;
            }
        };
    }
    finish();
}

// Draws the loot from left to right with `x` as the cursor, and the diamonds after the last kind.
// At scale 1 from x = 100, two kinds stand at 100 and 170 and the diamonds at 240. `quest` is
// const, so its "loot" key must exist: nlohmann's const operator[] does not add a missing one.
void ScrOutlandWnd::lootLine(const std::shared_ptr<Group>& r, const json& quest, double x, double y)
{
    const double s = g_.layout.scale;
    for (auto it = quest["loot"].begin(); it != quest["loot"].end(); ++it) {
        picture(g_, r, g_.fpath + it.key() + ".png", 0.7, x, y);
        label(g_, r, "x" + js::numberText(it.value().get<double>()), 16, x + 20 * s, y, TextAlign::Left);
        x += 70 * s;
    }
    picture(g_, r, g_.mpath + "diamonds.png", 0.7, x, y);
    label(g_, r, js::numberText(js::num(quest, "diamonds")), 16, x + 16 * s, y, TextAlign::Left);
}

void ScrOutlandWnd::questRow(const json& zone, const json& quest)
{
    const double s = g_.layout.scale;
    const std::string ztag = tagOf(zone), qtag = tagOf(quest);
    auto r = row("outland_quest_" + qtag, false);
    const json* entry = outland::bossEntry(g_.login, ztag, qtag);
    // A boss with no entry in the save has no hit points to show, so its row gets the usual face
    // and no percentage.
    const auto hp = entry ? std::optional(outland::bossHp(*entry)) : std::nullopt;
    const bool dead = hp && hp->dead();
    auto ava = g_.rows.addAvatar(r, g_.fpath + (dead ? std::string("_tomb") : js::text(quest, "ico")) + ".png");
    if (hp) {
        // Rounded down, so 999 of 1000 shows 99% and a boss at half a percent shows 0% while still
        // alive; only `dead` gives RIP.
        const std::string t = dead ? "RIP" : js::numberText(std::floor(hp->remaining * 100 / hp->max)) + "%";
        label(g_, r, t, 16, ava->view->x, ava->view->y + 30 * s)->name = "hp";
    }
    g_.rows.addLabel(r, g_.get_name(qtag))->addOutline();
    lootLine(r, quest, g_.rows.contentX() - 60 * s, 14 * s);
    // The row of a dead boss gets no button. pickFor and send test again, since the boss can die
    // while this list or the picker is open.
    if (dead) return;
    auto btn = iniBtn(g_, r, g_.rows.rowW(), g_.rows.rowH());
    g_.ostrel.addOverOutBrightness(*btn);
    btn->act = [this, ztag, qtag] { pickFor(ztag, qtag); };
}

void ScrOutlandWnd::showGift(const std::string& zone)
{
    const double s = g_.layout.scale;
    begin(2, zone);
    zone_ = zone;
    for (const std::string& pet : outland::zonePets(zone)) {
        auto r = row("outland_gift_" + pet, true);
        picture(g_, r, g_.fpath + pet + ".png", 1, -g_.rows.rowW() / 2 + 34 * s, 0);
        label(g_, r, g_.get_txt(pet), 16, -g_.rows.rowW() / 2 + 64 * s, 0, TextAlign::Left);
        label(g_, r, "x" + js::numberText(outland::giftParts), 16, g_.rows.rowW() / 2 - 40 * s, 0);
        auto btn = iniBtn(g_, r, g_.rows.rowW(), (g_.layout.wndItemH - 4 * s) / 2);
        g_.ostrel.addOverOutBrightness(*btn);
        btn->act = [this, zone, pet] {
            // Only a gift really taken is saved; a refused one also leads back to the top list.
            if (outland::takeGift(g_.login, zone, pet, outlandServices(g_))) g_.saveGame();
            refresh();
        };
    }
    finish();
}

// refresh is the one way back, so a zone's list, the gift choices and a pet's levels all return to
// the top list.
bool ScrOutlandWnd::onClose()
{
    if (lvl_ == 1) return false;
    refresh();
    return true;
}

void ScrOutlandWnd::pickFor(const std::string& zone, const std::string& quest)
{
    const json* entry = outland::bossEntry(g_.login, zone, quest);
    if (entry && outland::bossHp(*entry).dead()) return;
    if (!g_.heroPicker || !g_.heropickermc) return;
    // The picker belongs to the Game and is used from elsewhere too, so its action is set anew for
    // this zone and quest, and a closing handler left by an earlier user is cleared. Both names
    // are copied, as the choice comes later.
    g_.heroPicker->perform = [this, zone, quest](json& hero) { send(zone, quest, hero); };
    g_.heropickermc->offHandler = nullptr;
    // Only a resting hero may go (slaves too): one activity at a time.
    PickerRules rules;
    for (const char* n : {"rest", "not_in_quest"}) rules.push_back(PickerRule::rule(n));
    g_.heroPicker->on(std::move(rules));
    // The picker may still be closed after on, and only a visible one is put in this window's
    // place.
    if (g_.heropickermc->isVisible()) g_.putScene(g_.heropickermc, wnd_);
}

bool ScrOutlandWnd::send(const std::string& zone, const std::string& quest, json& hero)
{
    const json* z = outland::findZone(zone);
    const json* q = outland::findZoneQuest(zone, quest);
    // The hero's state is tested again at the moment of sending, because time may have passed
    // since the picker listed the hero.
    if (!z || !q || js::text(hero, "act") != "rest") return false;
    if (const json* entry = outland::bossEntry(g_.login, zone, quest); entry && outland::bossHp(*entry).dead()) return false;
    Game& g = g_;
    const json& rec = outland::sentParty(g.login, {&hero}, *q, *z, static_cast<int64_t>(std::floor(g.getSeconds())),
                                         outlandServices(g));
    // `rec` refers into the `outlands` list, where adding or removing an entry can move it; the id
    // needed further down is copied while the reference is good.
    const std::string oid = js::text(rec, "oid");
    g.saveGame();
    g.ostrelAnalytics->logevent("battle_start", {{"type", "outland"},
                                                 {"monster_level", oid},
                                                 {"monster_unlocked", js::num(g.login, "questlvlmax")}});
    // The order matters: this window closes first, then `roosmc` redraws the hero's new state, and
    // the quests list is rebuilt so that the new expedition has its row before the window is
    // shown.
    wnd_->off();
    if (g.roosmc && g.roosmc->isVisible() && g.roosmc->refresh) g.roosmc->refresh();
    if (g.scrQuests) g.scrQuests->refresh();
    if (g.questsmc && !g.questsmc->isVisible()) g.questsmc->on();
    return true;
}

// Takes the old badge down and sets the count to 0 before any test, so each early return leaves no
// badge. `badge_` is set only after drawing, so badgeShown tells what is on the screen: 3 and 1
// tickets with one gift due give 5.
void ScrOutlandWnd::renewBadge()
{
    auto& badge = g_.face.badgeOf(*wnd_);
    if (badge.notification) badge.notification->removeSelf();
    badge.notification.reset();
    badge_ = 0;
    const json* u = js::object(g_.login, "unlocks");
    if (!u || !js::flag(*u, "outland")) return;
    const double n = outland::badgeCount(g_.login, outlandServices(g_));
    if (n <= 0) return;
    auto at = g_.face.botBadgePoint("outland");
    if (!at) return;
    badge.notification = g_.face.addNotification(g_.mainGroup.view, at->x, at->y, n);
    badge.nval = n;
    badge_ = n;
}

void ScrOutlandWnd::help()
{
    if (!g_.tutorials) return;
    std::vector<TutorialStep> steps(7);
    for (auto& st : steps) st.title = "outland";
    g_.tutorials->startHelp({"outland"}, std::move(steps));
}

} // namespace kv
