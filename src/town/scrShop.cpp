/*
 * Runs the shop, where sold items wait out a timer and pay on a tap, and the rules window, which
 * sets up selling by tier and quality without taps. Entries live in the save's selling list. A
 * tap, the way back and the automatic sale only mark an entry as sold; shopTurn erases it on its
 * next run and takes its tile away. That same method keeps tiles_, order_ and the two special
 * tiles in step with the list. rulesTurn runs on a clock kept in the save and uses the speed and
 * bonus that writePower derives from the crafters.
 */
#include "town/scrShop.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/ShopRules.h"
#include "town/scrInventory.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kv {

namespace {

std::string sidOf(const json& e)
{
    // The id may be stored as text or as a number; both come out as the same key, so 7 and "7"
    // name one tile.
    const json* sid = js::get(e, "sid");
    if (!sid) return "";
    if (auto t = js::asText(*sid)) return *t;
    if (auto n = js::asNum(*sid)) return js::numberText(*n);
    return "";
}

} // namespace

ScrShop::ScrShop(Game& game) : game_(game), shop_(game.shopmc), rules_(game.rulesmc)
{
    tilesGroup_ = newGroup(shop_->group());
    tilesGroup_->name = "tiles";
    shop_->refresh = [this] { refresh(); };
    shop_->onHandler = [this](const json&) { refresh(); };
    shop_->offHandler = [this] {
        if (game_.layout.scrOneMode && game_.invmc) game_.invmc->on();
    };
    shop_->turn = [this](double) { shopTurn(); };
    rulesList_ = rules_->addScrollableGroup()->group;
    rules_->refresh = [this] { refreshRules(); };
    rules_->onHandler = [this](const json&) { refreshRules(); };
    rules_->offHandler = [this] { shop_->on(); };
    rules_->turn = [this](double) { rulesTurn(); };
}

ScrShop::~ScrShop() = default;

// ---- The rules window ---------------------------------------------------------------------------------

void ScrShop::writePower()
{
    Game& g = game_;
    static const json none = json::array();
    const json* crafters = js::list(g.login, "crafters");
    // Stored in the save because rulesTurn reads speed and bonus from there, not from the
    // crafters.
    const auto p = shop::managersPower(crafters ? *crafters : none);
    g.login["autoSellBonus"] = p.bonus;
    g.login["autoSellSpeed"] = p.speed;
    g.login["autoSellPause"] = 60;
    // Only a missing clock is set, so opening the rules window doesn't put off a sale that is due.
    if (!js::optNum(g.login, "autoSellTimer")) g.login["autoSellTimer"] = g.getSeconds();
}

void ScrShop::refreshRules()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    rules_->addBG();
    rules_->addTitle("rules");
    rules_->addX();
    rules_->addO([this] { showAutoSellTutorial(); }, {"kv_red_question.png", "kv_red_question.png"},
                 [] { return false; });
    cleanGroup(rulesList_);
    json& rules = js::ensureObject(g.login, "shoprules");
    writePower();
    double y = L.wndTitleY + L.wndTitleD + 14 * s;
    auto line = [&](const std::string& text, const std::string& name) {
        auto t = g.makeText(text, 16 * s, L.wndW - 40 * s, TextAlign::Center);
        t->name = name;
        t->setPosition(0, y + t->height() / 2);
        rulesList_->insert(t);
        g.ostrel.addOutline(t);
        y += t->height() + 10 * s;
    };
    line(g.get_txt("auto_sell"), "about");
    static const json none = json::array();
    const json* crafters = js::list(g.login, "crafters");
    const auto p = shop::managersPower(crafters ? *crafters : none);
    line(g.get_txt("managers") + ":" + std::to_string(p.count) + ", " + js::numberText(p.bonus) + "%, " +
             js::numberText(p.speed) + "/" + g.get_txt("time_perminute"),
         "power");
    const double h = (L.wndItemH - 4 * s) / 2;
    const double w = g.rows.rowW();
    for (const char* rule : {"tier", "quality"}) {
        const std::optional<double> value = js::optNum(rules, rule);
        for (int n = 1; n <= 4; ++n) {
            auto row = newGroup(rulesList_);
            row->name = std::string(rule) + std::to_string(n);
            row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 4);
            g.ostrel.add_bg(row, "kv_2", w, h, true);
            // The stored number is an upper bound in the display: with quality at 3, rows 1 to 3
            // show a minus and row 4 a plus.
            const bool on = value && n <= *value;
            if (auto icon = g.ostrel.pixelImage(on ? "image/gui/kv_minus.png" : "image/gui/kv_plus.png")) {
                icon->setScale(s * 0.8, s * 0.8);
                icon->x = -w / 2 + 30 * s;
                icon->name = on ? "minus" : "plus";
                row->insert(icon);
            }
            std::string text = g.get_txt(std::string("shop_rule_") + rule);
            if (auto at = text.find("VAL"); at != std::string::npos) text.replace(at, 3, std::to_string(n));
            auto t = g.makeText(text, 18 * s);
            t->anchorX = 0;
            t->x = -w / 2 + 60 * s;
            if (std::string(rule) == "quality") {
                const Colour c = g.qualityLib.get(n);
                t->setFillColor(float(c.r), float(c.g), float(c.b));
            }
            row->insert(t);
            g.ostrel.addOutline(t);
            auto b = iniBtn(g, row, w, h);
            const std::string r = rule;
            b->act = [this, r, n] { tapRule(r, n); };
            g.links["rule_" + r + std::to_string(n)] = row;
            y += L.wndItemH / 2;
        }
    }
    rules_->refreshScroll();
}

void ScrShop::tapRule(const std::string& rule, int n)
{
    Game& g = game_;
    json& rules = js::ensureObject(g.login, "shoprules");
    const bool had = shop::anyRule(rules);
    // With quality at 3, a tap on row 3 removes the rule, while a tap on row 2 or 4 sets it to
    // that number. Tier and quality are separate keys and don't touch each other.
    if (js::optNum(rules, rule) == double(n)) rules.erase(rule);
    else rules[rule] = n;
    // The first rule after none starts the clock now: no burst for the time nothing was set.
    if (!had && shop::anyRule(rules)) g.login["autoSellTimer"] = g.getSeconds();
    g.saveGame("shoprules");
    refreshRules();
    shop_->ifRefresh();
}

void ScrShop::rulesTurn()
{
    Game& g = game_;
    json& login = g.login;
    json& rules = js::ensureObject(login, "shoprules");
    const double now = g.getSeconds();
    if (!js::optNum(login, "autoSellTimer")) login["autoSellTimer"] = now;
    if (!js::optNum(login, "autoSellSpeed")) login["autoSellSpeed"] = 1;
    if (!js::optNum(login, "autoSellPause")) login["autoSellPause"] = 60;
    // The clock stands still without a rule, which is why tapRule sets it anew with the first one.
    if (!shop::anyRule(rules)) return;
    if (js::num(login, "autoSellTimer") > now) return;
    // The speed comes from the save and bounds the loop below; the limits also keep the cast to
    // int in range. The fraction is cut: 2.7 gives 2 steps.
    const double speed = std::clamp(js::num(login, "autoSellSpeed"), 0.0, 1000.0);
    const auto bonus = js::optNum(login, "autoSellBonus");
    bool any = false;
    // A step does up to two things: it puts the first matching item on sale and, if a bonus is
    // stored, pays one ready entry.
    for (int step = 0; step < static_cast<int>(speed); ++step) {
        if (const json* items = js::list(login, "items")) {
            if (auto i = shop::firstMatch(*items, g.itemsData, rules)) {
                // A copy, because sellItem may change the list the match stands in.
                const json record = (*items)[*i];
                if (g.scrInventory) g.scrInventory->sellItem(record);
                any = true;
                if (g.invmc) g.invmc->ifRefresh();
                shop_->ifRefresh();
            }
        }
        if (bonus) {
            if (json* selling = js::list(login, "selling")) {
                if (auto i = shop::lastReadyUnsold(*selling)) {
                    json& e = (*selling)[*i];
                    // Marked at once, or the next step would find and pay the same entry again. e
                    // mustn't be used after ifRefresh, which can lead to shopTurn erasing it.
                    e["sold"] = true;
                    g.addMoney(shop::bonusPay(js::num(e, "cost"), *bonus));
                    any = true;
                    shop_->ifRefresh();
                }
            }
        }
    }
    // Each manager gains one xp per run that sold something, however many steps it took.
    if (any)
        if (json* crafters = js::list(login, "crafters"))
            for (json& c : *crafters)
                if (c.is_object() && js::text(c, "tag") == "manager") storeNum(c["xp"], js::num(c, "xp") + 1);
    // Counts from the old due time, not from now, so missed runs are made up one per call: due at
    // 1000 with a pause of 60 and now at 1250, five runs follow until the clock reads 1300.
    storeNum(login["autoSellTimer"], js::num(login, "autoSellTimer") + js::num(login, "autoSellPause", 60));
}

// ---- The shop -----------------------------------------------------------------------------------------

void ScrShop::refresh()
{
    Game& g = game_;
    shop_->addBG();
    shop_->addTitle("shop");
    shop_->addX();
    const json* crafters = js::list(g.login, "crafters");
    static const json none = json::array();
    // Without a manager the button explains automatic selling instead of opening the rules.
    const bool managers = shop::managersPower(crafters ? *crafters : none).count > 0;
    if (managers) {
        shop_->addOMulti([this] { rules_->on(); },
                         [&g] {
                             const json* r = js::object(g.login, "shoprules");
                             return std::string(r && shop::anyRule(*r) ? "kv_red_plus_yellow.png" : "kv_red_plus.png");
                         });
    } else {
        shop_->addOMulti([this] { showAutoSellTutorial(); }, [] { return std::string("kv_red_plus_.png"); });
    }
    tilesGroup_->toFront();
    // No layout has this count, so shopTurn is sure to place the tiles again even if their number
    // is the same.
    laidOut_ = size_t(-1);
    shopTurn();
}

std::shared_ptr<Group> ScrShop::specialTile(const std::string& image, const std::string& text, const std::string& hint)
{
    Game& g = game_;
    const double s = g.layout.scale;
    const double d = g.layout.wndTitleY;
    auto tile = newGroup(tilesGroup_);
    g.ostrel.add_bg(tile, "kv_2", d, d, true);
    if (auto img = g.ostrel.pixelImage(g.ipath + image)) {
        // Fits the height to the tile; the lower limit of 1 avoids a division by zero for an image
        // without height.
        const double k = (d - 10 * s) / std::max(1.0, img->height());
        img->setScale(k, k);
        tile->insert(img);
    }
    if (!text.empty()) {
        auto t = g.makeText(text, 14 * s, 0, TextAlign::Center);
        t->y = d / 2 - 10 * s;
        tile->insert(t);
        g.ostrel.addOutline(t);
    }
    auto b = iniBtn(g, tile, d, d);
    b->hint = hint;
    return tile;
}

void ScrShop::shopTurn()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    const double d = L.wndTitleY;
    json& selling = js::ensureList(g.login, "selling");
    const double now = g.getSeconds();
    std::set<std::string> live;
    std::vector<std::string> order;
    // Walks backwards so that an erase moves only entries already visited; the test before the
    // decrement ends the unsigned count at 0.
    for (size_t i = selling.size(); i-- > 0;) {
        json& e = selling[i];
        if (!e.is_object()) continue;
        const std::string sid = sidOf(e);
        if (js::flag(e, "sold")) {
            selling.erase(selling.begin() + static_cast<std::ptrdiff_t>(i));
            g.saveGame("shop_sold");
            continue;
        }
        live.insert(sid);
        order.push_back(sid);
        // The first sight of an id creates an empty Tile, which the missing view tells apart;
        // later turns reuse it.
        Tile& t = tiles_[sid];
        if (!t.view) {
            t.view = newGroup(tilesGroup_);
            t.view->name = "entry:" + sid;
            g.ostrel.add_bg(t.view, "kv_2", d, d, true);
            const std::string id = js::numberText(js::num(e, "id"));
            if (auto img = g.ostrel.pixelImage(g.ipath + "item_" + id + ".png")) {
                const double k = (d - 12 * s) / std::max(1.0, img->height());
                img->setScale(k, k);
                img->y = -4 * s;
                t.view->insert(img);
            }
            t.text = g.makeText("", 14 * s, 0, TextAlign::Center);
            t.text->y = d / 2 - 10 * s;
            t.view->insert(t.text);
            t.btn = iniBtn(g, t.view, d, d);
            // Bound to the id and not the place, as places shift when entries are erased.
            t.btn->act = [this, sid] { tapEntry(sid); };
            g.links["shop_" + sid] = t.view;
        }
        // time is the moment the entry becomes ready: 1300 with now at 1240 shows 60.
        const double l = js::num(e, "time") - now;
        if (l > 0) {
            t.active = false;
            t.btn->disabled = true;
            const std::string txt = js::numberText(l);
            if (t.text->text() != txt) t.text->setText(txt);
        } else {
            e["ready"] = true;
            if (!t.active) {
                t.active = true;
                t.btn->disabled = defaultDisabledRule(g);
            }
            // Strip and coin are added once; without the flag each turn would pile up another
            // pair. The text goes to the front because the strip was inserted after it.
            if (!t.costShown) {
                t.costShown = true;
                auto strip = Rect::make(d - 6 * s, 18 * s);
                strip->setFillColor(0, 0, 0, 0.6f);
                strip->y = d / 2 - 10 * s;
                t.view->insert(strip);
                if (auto coin = g.ostrel.pixelImage(g.mpath + "money.png")) {
                    coin->setScale(s / 4, s / 4);
                    coin->setPosition(-d / 2 + 10 * s, d / 2 - 10 * s);
                    t.view->insert(coin);
                }
                t.text->setText(js::numberText(js::num(e, "cost")));
                t.text->toFront();
                g.ostrel.addOutline(t.text);
            }
        }
    }
    // The walk went from the end, so this restores the order of the list.
    std::reverse(order.begin(), order.end());
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second.view) it->second.view->removeSelf();
        it = tiles_.erase(it);
    }
    order_ = order;
    const size_t n = order_.size();
    // Selling all at once is offered from three entries on, the way back from one; entries still
    // waiting count too.
    if (n > 2 && !all_) {
        all_ = specialTile("all.png", "", g.get_txt("sell_all"));
        findBtn(g, all_.get())->act = [this] { tapAll(); };
        g.links["shop_all"] = all_;
    } else if (n <= 2 && all_) {
        all_->removeSelf();
        all_.reset();
    }
    if (n >= 1 && !back_) {
        back_ = specialTile("restore.png", "#", g.get_txt("back"));
        findBtn(g, back_.get())->act = [this] { tapBack(); };
        g.links["shop_back"] = back_;
    } else if (n == 0 && back_) {
        back_->removeSelf();
        back_.reset();
    }
    const size_t count = n + (all_ ? 1 : 0) + (back_ ? 1 : 0);
    if (count != laidOut_) layoutTiles();
}

void ScrShop::layoutTiles()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double d = L.wndTitleY;
    const int per = shop::tilesPerLine(L.wndW, d);
    std::vector<std::shared_ptr<Group>> list;
    if (all_) list.push_back(all_);
    if (back_) list.push_back(back_);
    for (const auto& sid : order_)
        if (auto it = tiles_.find(sid); it != tiles_.end() && it->second.view) list.push_back(it->second.view);
    // Shares the inner width evenly: with wndW 320, wndInnerW 20, scale 1 and 5 per line, step is
    // 60 and the first middle lies at -120.
    const double step = (L.wndW - L.wndInnerW * L.scale) / per;
    for (size_t i = 0; i < list.size(); ++i) {
        const double col = double(i % per), line = double(i / per);
        list[i]->setPosition(-L.wndW / 2 + L.wndInnerW * L.scale / 2 + step * (col + 0.5),
                             L.wndTitleY + L.wndTitleD + d / 2 + 4 * L.scale + line * (d + 4 * L.scale));
        // Tiles only shrink, never grow, and keep 2 free between them: d 70 in a step of 60 gives
        // 58 / 70, about 0.83.
        list[i]->setScale(std::min(1.0, (step - 2) / d), std::min(1.0, (step - 2) / d));
    }
    laidOut_ = list.size();
}

void ScrShop::tapEntry(const std::string& sid)
{
    Game& g = game_;
    json* selling = js::list(g.login, "selling");
    if (!selling) return;
    for (json& e : *selling) {
        if (!e.is_object() || sidOf(e) != sid) continue;
        // A sold entry pays once only, however it is reached.
        if (js::flag(e, "sold") || !js::flag(e, "ready")) return;
        // Only the mark changes here; the entry stays in the list until shopTurn erases it, so the
        // loop's reference holds.
        e["sold"] = true;
        const double cost = js::num(e, "cost");
        g.addMoney(cost);
        g.ostrelAnalytics->logevent("soft_currency",
                                    {{"category", "shop_sold"}, {"item_id", e.value("id", json())}, {"value", cost}});
        g.saveGame("shop_tap");
        return;
    }
}

void ScrShop::tapAll()
{
    // Gathered first, so that nothing a payment sets off can disturb the walk over order_.
    std::vector<std::string> ready;
    for (const auto& sid : order_)
        if (tileActive(sid)) ready.push_back(sid);
    for (const auto& sid : ready) tapEntry(sid);
}

void ScrShop::tapBack()
{
    Game& g = game_;
    json* selling = js::list(g.login, "selling");
    if (!selling) return;
    bool old = false;
    for (json& e : *selling) {
        if (!e.is_object() || js::flag(e, "sold")) continue;
        // Without a quality the item can't be handed back as it was, so the entry stays on sale
        // and the message below tells of it.
        if (!js::optNum(e, "quality")) {
            old = true;
            continue;
        }
        // Goes back whether ready or still waiting, and pays no money.
        e["sold"] = true;
        g.addItem(static_cast<int>(js::num(e, "id")), 1, js::num(e, "quality"), js::optNum(e, "value"));
    }
    if (old) g.show_msg("error: some items are sold in old version");
    g.saveGame("shop_back");
    if (g.invmc) g.invmc->ifRefresh();
    // Run at once, so the returned tiles vanish now and not on the next turn.
    shopTurn();
}

void ScrShop::showAutoSellTutorial()
{
    // Four boxes titled "autosell"; the queue names them and shows the first, or, while another
    // tutorial runs, says so and draws that one again.
    std::vector<TutorialStep> steps(4);
    for (auto& st : steps) st.title = "autosell";
    game_.tutorials->startHelp({"autosell"}, std::move(steps));
}

std::vector<std::string> ScrShop::tileIds() const
{
    return order_;
}

bool ScrShop::tileActive(const std::string& sid) const
{
    // find and not the bracket operator, which would create a tile for an unknown id.
    auto it = tiles_.find(sid);
    return it != tiles_.end() && it->second.active;
}

} // namespace kv
