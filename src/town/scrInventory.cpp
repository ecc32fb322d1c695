/*
 * Shows the item records of `login` as rows in three windows: one sells, one hands a record to a
 * caller, and one explains parameter keys. The first two share ItemList, whose update() matches
 * the current records to the rows kept from last time by key, then leaves buildVisible() to create
 * views near the visible part, again on each scroll. Taps come back as a key, not a record, and
 * the windows look that key up in the current data before acting. After a sale the inventory
 * saves, then refreshes, so the rows follow the changed list.
 */
#include "town/scrInventory.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "platform/time/Easing.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/CraftingRules.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace cr = crafting;

// ---- The list of item rows --------------------------------------------------------------------------

ItemList::ItemList(Game& game, Wnd& wnd, bool priceTags) : game_(game), wnd_(wnd), priceTags_(priceTags)
{
    scroll_ = wnd_.addScrollableGroup();
    scroll_->onScroll = [this] { buildVisible(); };
}

// The pointer leads into `rows_`, so it is good only until the next update() or clear(); null
// means no such row.
const ItemList::Row* ItemList::row(const std::string& key) const
{
    auto it = rows_.find(key);
    return it == rows_.end() ? nullptr : &it->second;
}

// Views go at once, without the fade that update() gives to dropped rows. With no rows kept, the
// next update() makes them all anew.
void ItemList::clear()
{
    for (auto& [key, r] : rows_)
        if (r.view) r.view->removeSelf();
    rows_.clear();
    order_.clear();
}

void ItemList::update(bool stacked)
{
    Game& g = game_;
    const Layout& L = g.layout;
    // Keys have a different form in each mode, and the count badge is made just for stacked rows,
    // so nothing can be carried over when the mode changes.
    if (stacked != stacked_) clear();
    stacked_ = stacked;
    static const json none = json::array();
    const json* itemsp = js::list(g.login, "items");
    const json& items = itemsp ? *itemsp : none;

    // The rows the list needs now, in order, with the record each stands for.
    struct Want {
        std::string key;
        size_t first, count;
    };
    std::vector<Want> want;
    if (stacked) {
        for (const auto& s : cr::stacksOf(items)) want.push_back({s.key, s.records.front(), s.records.size()});
    } else {
        // A record is known by its content and how many equal ones stand behind it: new records
        // come in front, so the older ones keep their names.
        std::map<std::string, size_t> seen;
        std::vector<std::string> keys(items.size());
        // Counting runs from the back. Equal records at 0, 2 and 5 get keys ending in #2, #1 and
        // #0; another one added in front gets #3 and the three keep their rows.
        for (size_t i = items.size(); i-- > 0;) {
            std::string d = items[i].dump();
            keys[i] = d + "#" + std::to_string(seen[d]++);
        }
        // Entries that are not objects get no row, but `first` still counts them, so it stays a
        // true index into `items`.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].is_object()) want.push_back({keys[i], i, 1});
    }

    std::map<std::string, Row> next;
    order_.clear();
    const double top = L.wndTitleY + L.wndTitleD;
    for (size_t n = 0; n < want.size(); ++n) {
        const Want& w = want[n];
        // Rows are placed by their centre: with top 80 and a row height of 100, the first is at
        // 130 and the second at 230.
        const double y = top + n * L.wndItemH + L.wndItemH / 2;
        auto old = rows_.find(w.key);
        Row r;
        if (old != rows_.end()) {
            // A kept row is moved out of `rows_` and its entry erased, so what is left there after
            // the loop is exactly the rows to drop. A row without a view has nothing to slide.
            r = std::move(old->second);
            rows_.erase(old);
            if (r.view && r.y != y) {
                TransitionOptions o;
                o.time = 200;
                o.easing = easing::inQuad;
                g.runtime().transitions.to(r.view, {{"y", y}}, o);
            }
        } else {
            r.key = w.key;
            r.record = items[w.first];
        }
        r.first = w.first;
        // The row takes its final place at once while its view is still sliding, so buildVisible()
        // judges it by where it will end up.
        r.y = y;
        if (r.count != w.count) {
            r.count = w.count;
            if (r.badge) r.badge->setText("x" + std::to_string(r.count));
        }
        order_.push_back(w.key);
        next.emplace(w.key, std::move(r));
    }
    // Rows no longer needed stop answering and fade away.
    for (auto& [key, r] : rows_) {
        if (!r.view) continue;
        // The view stays on screen while it fades; disabling the button keeps a tap from acting
        // for a row that is already gone. The completion holds a weak pointer, as the view may
        // have been removed before the fade ends.
        if (r.btn) r.btn->disabled = true;
        TransitionOptions o;
        o.time = 200;
        o.onComplete = [weak = std::weak_ptr<DisplayObject>(r.view)] {
            if (auto v = weak.lock()) transitionRemoveSelfHandler(v);
        };
        g.runtime().transitions.to(r.view, {{"alpha", 0}}, o);
    }
    rows_ = std::move(next);

    // The list's full height, whether or not every row is built.
    if (spacer_) spacer_->removeSelf();
    auto spacer = Rect::make(2, 2);
    spacer->setFillColor(0, 0, 0, 0);
    spacer->name = "end";
    // The invisible spacer marks the end of the last row, so unbuilt rows still count toward the
    // scroll height. Three rows of 100 from top 80 put it at 379.
    spacer->y = top + want.size() * L.wndItemH - 1;
    scroll_->group->insert(spacer);
    spacer_ = spacer;
    buildVisible();
}

// A row is built when its centre lies within the screen or two row heights beyond it. With the
// group at y -500, a screen height of 800 and rows of 100, that is 300 to 1500. Built rows are
// kept when they scroll away.
void ItemList::buildVisible()
{
    const Layout& L = game_.layout;
    const double from = -scroll_->group->y - L.wndItemH * 2;
    const double to = -scroll_->group->y + L.H + L.wndItemH * 2;
    for (const auto& key : order_) {
        Row& r = rows_[key];
        if (r.view || r.y < from || r.y > to) continue;
        build(r);
    }
}

// Draws from the record stored in the row, not from `items`, whose indexes may have shifted since.
// Setting `view` at the end is what marks the row as built.
void ItemList::build(Row& r)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    const json& rec = r.record;
    const int uid = static_cast<int>(js::num(rec, "uid"));
    const double q = js::num(rec, "quality", 1);
    const json* item = g.itemsData.getItem(static_cast<double>(uid));
    const Colour c = g.qualityLib.get(q);

    auto row = newGroup(scroll_->group);
    row->name = "item:" + cr::stackKey(rec);
    row->setPosition(-g.rows.scrollbarW() / 2, r.y);
    g.rows.addItemBG(row);
    auto ava = g.rows.addAvatar(row, g.ipath + "item_" + std::to_string(uid) + ".png", 2, "_bg2.png");
    if (ava->bg) ava->bg->setFillColor(float(c.r), float(c.g), float(c.b));
    auto title = g.rows.addLabel(row, item ? g.get_name(js::text(*item, "tag")) : std::to_string(uid),
                                 MainRows::itemTitleSize);
    title->text->setFillColor(float(c.r), float(c.g), float(c.b));
    title->addOutline();
    // Tall rows carry the name across the top.
    const double bgH = ava->bg ? ava->bg->height() * ava->bg->yScale : 0;
    // For example, at scale 1 a row height of 150 and a portrait background 48 high give 146 - 24
    // = 122, which reaches 118, so the name moves up and may use nearly the full row width.
    // Otherwise it stays where addLabel put it.
    if ((L.wndItemH - 4) * s - bgH / 2 >= 118 * s) {
        title->text->setPosition(0, -g.rows.rowH() / 2 + 16 * s);
        title->fitW(g.rows.rowW() - 20 * s);
        title->addOutline();
    }
    if (item) g.rows.addItemDesc(row, js::text(*item, "prms"), q);
    if (stacked_) {
        r.badge = g.makeText("x" + std::to_string(r.count), 16 * s);
        r.badge->name = "count";
        r.badge->setPosition(ava->view->x + 24 * s, 28 * s);
        row->insert(r.badge);
        g.ostrel.addOutline(r.badge);
    }
    // The handlers hold a copy of the key, because update() moves Row objects into a new map and a
    // reference to this one would dangle.
    const std::string key = r.key;
    // In a priced list just the tag is a button, so a tap elsewhere on the row sells nothing;
    // otherwise the whole row answers.
    if (priceTags_) {
        auto tag = g.rows.addPriceTag(row, "kv_btn1_green", std::string("money"), cr::getCost(rec, item));
        tag.amount->name = "price";
        if (L.scrOneMode) {
            auto sell = g.makeText(g.get_txt("sell"), 16 * s);
            sell->anchorX = 1;
            sell->setPosition(tag.view->x - tag.w / 2 - 8 * s, tag.view->y);
            row->insert(sell);
            g.ostrel.addOutline(sell);
        }
        auto b = iniBtn(g, tag.view, tag.w, tag.h, tag.body ? tag.body->view : nullptr);
        b->act = [this, key] {
            if (onTap) onTap(key);
        };
        r.btn = b;
        // Links are named by uid, so among rows with the same uid the one built last holds the
        // link.
        g.links["inv_sell_" + std::to_string(uid)] = tag.view;
    } else {
        auto b = iniBtn(g, row, g.rows.rowW(), g.rows.rowH());
        b->act = [this, key] {
            if (onTap) onTap(key);
        };
        r.btn = b;
        g.links["pick_" + std::to_string(uid)] = row;
    }
    r.view = row;
}

// ---- The inventory --------------------------------------------------------------------------------

ScrInventory::ScrInventory(Game& game) : game_(game), wnd_(game.invmc)
{
    list_ = std::make_unique<ItemList>(game, *wnd_, true);
    list_->onTap = [this](const std::string& key) { sellRow(key); };
    wnd_->refresh = [this] { refresh(); };
    wnd_->onHandler = [this](const json&) { refresh(); };
    // Kept rows have sizes taken from the old layout, so they are dropped and the next update()
    // builds them for the new one.
    wnd_->onResize = [this] { list_->clear(); };
}

ScrInventory::~ScrInventory() = default;

bool ScrInventory::stacked() const
{
    return js::flag(game_.kavor.settings, "invStacked");
}

double ScrInventory::getCost(const json& record) const
{
    const json* item = game_.itemsData.getItem(js::num(record, "uid"));
    return cr::getCost(record, item);
}

// Returns the price, or 0 when nothing was removed. The record is copied first, since the argument
// may refer into the very list that removeItem() changes.
double ScrInventory::sellItem(const json& recordIn)
{
    Game& g = game_;
    json record = recordIn;
    // Only a record that is really in the list is sold: a stale row or rule can never make money.
    const json* items = js::list(g.login, "items");
    // The size before and after removal is the proof of sale; the list is fetched again because
    // removal may have changed it.
    const size_t before = items ? items->size() : 0;
    g.removeItem(record);
    items = js::list(g.login, "items");
    if (!items || items->size() == before) return 0;
    const double price = getCost(record);
    const json* item = g.itemsData.getItem(js::num(record, "uid"));
    if (!g.build.options_gameshop_on) {
        record["sold"] = true;
        g.addMoney(price);
        g.ostrelAnalytics->logevent("soft_currency",
                                    {{"category", "item_sold"}, {"item_id", record.value("uid", json())}, {"value", price}});
        g.ostrelAnalytics->logevent("item_flow", {{"event_type", "sold"},
                                                  {"item_name", record.value("uid", json())},
                                                  {"item_type", item ? js::text(*item, "rtype") : ""},
                                                  {"count", 1}});
    } else {
        json& selling = js::ensureList(g.login, "selling");
        // With the game shop on, no money is paid here; the item is queued with a time that grows
        // with the square root of the price. A price of 50 gives 10 seconds, 200 gives 20.
        selling.push_back({{"time", g.getSeconds() + std::ceil(std::sqrt(2 * price))},
                           {"id", record.value("uid", json())},
                           {"cost", price},
                           {"quality", js::num(record, "quality", 1)},
                           {"value", js::num(record, "value", 100)},
                           {"sid", "sid" + js::numberText(js::num(g.login, "selling_i"))}});
    }
    // The counter also forms the `sid` of a queued sale, so it moves on after that was written. It
    // advances in both modes.
    storeNum(g.login["selling_i"], js::num(g.login, "selling_i") + 1);
    return price;
}

// The row pointer must not be used after refresh(), which rebuilds the map it points into.
void ScrInventory::sellRow(const std::string& key)
{
    Game& g = game_;
    const ItemList::Row* r = list_->row(key);
    json* items = js::list(g.login, "items");
    if (!r || !items) return;
    if (stacked()) {
        // Every record of the stack, from the end of the list toward the front.
        for (size_t i = items->size(); i-- > 0;) {
            // The size is read anew because sales shrink the list. If removal takes an equal
            // record further forward, the one at i drops to i - 1, which is visited next, so none
            // is skipped.
            if (i >= items->size()) continue;
            if ((*items)[i].is_object() && cr::stackKey((*items)[i]) == key) sellItem(json((*items)[i]));
        }
    } else {
        // A single row sells only while an equal record is still in the list; saving and
        // refreshing happen either way.
        bool there = false;
        for (const auto& it : *items) there = there || it == r->record;
        if (there) sellItem(json(r->record));
    }
    g.saveGame("inventory_sell");
    refresh();
    if (g.shopmc) g.shopmc->ifRefresh();
}

// Works from the records and not from the rows, since rows far from the visible part are not
// built.
void ScrInventory::markSeenKeys()
{
    // What building every row would mark: the keys of every record's parameters.
    Game& g = game_;
    const json* items = js::list(g.login, "items");
    if (!items) return;
    json& seen = js::ensureObject(g.login, "unlocked_prms");
    bool fresh = false;
    std::map<int, bool> done;
    for (const auto& it : *items) {
        const int uid = static_cast<int>(js::num(it, "uid"));
        // Parameters belong to the item definition, so one look per uid is enough however many
        // records share it.
        if (!done.emplace(uid, true).second) continue;
        const json* item = g.itemsData.getItem(static_cast<double>(uid));
        if (!item) continue;
        for (const auto& p : perkDescParserEx(js::text(*item, "prms"))) {
            // The old flag is tested before it is set; one key seen for the first time is enough
            // to refresh the glossary.
            if (!js::flag(seen, p.key)) fresh = true;
            seen[p.key] = true;
        }
    }
    if (fresh && g.helpitems) g.helpitems->ifRefresh();
}

void ScrInventory::toggleStacking()
{
    Game& g = game_;
    g.kavor.settings["invStacked"] = !stacked();
    // This reorders the records in `login` themselves, not just their display.
    if (json* items = js::list(g.login, "items")) cr::sortItems(*items);
    list_->clear();
    refresh();
    g.kavor.settingsSave();
}

void ScrInventory::refresh()
{
    Game& g = game_;
    wnd_->addBG();
    wnd_->addTitle("inventory");
    wnd_->addX();
    wnd_->addO(
        [&g] {
            // The question button opens the glossary. It has no second state, hence the same
            // picture twice and a state callback that answers false.
            if (g.helpitems) g.helpitems->on();
        },
        {"kv_red_question.png", "kv_red_question.png"}, [] { return false; });
    wnd_->addBtn3([this] { toggleStacking(); }, {"kv_red_plus.png", "kv_red_minus.png"},
                  [this] { return stacked(); });
    markSeenKeys();
    list_->update(stacked());
    // Comes after update(), which has by then placed the spacer that gives the list its full
    // height.
    wnd_->refreshScroll();
}

// ---- The item picker ----------------------------------------------------------------------------------

ScrItemPicker::ScrItemPicker(Game& game) : game_(game), wnd_(game.itempickermc)
{
    list_ = std::make_unique<ItemList>(game, *wnd_, false);
    list_->onTap = [this](const std::string& key) { pickRow(key); };
    wnd_->refresh = [this] { refresh(); };
    wnd_->onHandler = [this](const json&) { refresh(); };
    // Closing the picker, after a pick or without one, leads back to the dress window.
    wnd_->offHandler = [this] {
        if (game_.dressmc) game_.dressmc->on();
    };
    // A resize closes an open picker instead of laying it out again.
    wnd_->onResize = [this] {
        if (wnd_->isVisible()) wnd_->off();
    };
}

ScrItemPicker::~ScrItemPicker() = default;

void ScrItemPicker::refresh()
{
    wnd_->addBG();
    wnd_->addTitle("select");
    wnd_->addX();
    list_->update(stacked);
    wnd_->refreshScroll();
}

// `stacked` has to stay true for this lookup, as it compares stack keys. Stacks are computed from
// the current items, so a key whose stack is gone matches nothing and the picker stays open.
void ScrItemPicker::pickRow(const std::string& key)
{
    Game& g = game_;
    const json* items = js::list(g.login, "items");
    if (!items) return;
    for (const auto& s : cr::stacksOf(*items)) {
        if (s.key != key) continue;
        // A copy, so the callback may change `items` while it uses the record.
        const json chosen = (*items)[cr::oldestOfStack(s)];
        // The callback is taken out and cleared before the call, so it runs once and may itself
        // set a new `perform` without losing it.
        auto fn = std::move(perform);
        perform = nullptr;
        if (fn) fn(chosen);
        g.saveGame("item_picked");
        wnd_->off();
        return;
    }
}

// ---- The glossary ---------------------------------------------------------------------------------

ScrItemsHelp::ScrItemsHelp(Game& game) : game_(game), wnd_(game.helpitems)
{
    list_ = wnd_->addScrollableGroup()->group;
    wnd_->refresh = [this] { refresh(); };
    wnd_->onHandler = [this](const json&) { refresh(); };
}

// The glossary is rebuilt whole each time; `keys_` keeps the order in which the rows were made.
void ScrItemsHelp::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    wnd_->addBG();
    wnd_->addTitle("prms");
    wnd_->addX();
    cleanGroup(list_);
    keys_ = cr::glossaryKeys(g.login);
    const double h = L.wndItemH * 0.7;
    const double w = g.rows.rowW();
    double y = L.wndTitleY + L.wndTitleD;
    for (const auto& key : keys_) {
        auto row = newGroup(list_);
        row->name = "prm:" + key;
        row->setPosition(-g.rows.scrollbarW() / 2, y + h / 2);
        g.ostrel.add_bg(row, "kv_2", w, h - 4 * s, true);
        const double ix = -w / 2 + 28 * s;
        std::shared_ptr<Image> icon;
        // A key becomes part of a file path only if isPlainName() accepts it; other keys, and
        // those without a picture, get the fallback icon.
        if (isPlainName(key) && g.images().exists("image/mini2/" + key + ".png"))
            icon = g.ostrel.pixelImage("image/mini2/" + key + ".png");
        if (!icon) icon = g.ostrel.pixelImage("image/mini2/__noico.png");
        if (icon) {
            icon->setScale(s, s);
            icon->x = ix;
            row->insert(icon);
        }
        g.ostrel.add_bg(row, "kv_5", 34 * s, 34 * s, false)->view->x = ix;
        std::string name = g.get_txt(key);
        if (key == "crit_c") name += " (!)";
        if (key == "finisher") name += " (!!)";
        auto hint = g.get_txt_force(key + "_hint");
        const double tx = ix + 28 * s;
        auto t = g.makeText(name, 18 * s);
        t->name = "name";
        t->anchorX = 0;
        // With a hint the name moves up to leave room for the second line; without one it sits on
        // the row's centre.
        t->setPosition(tx, hint ? -10 * s : 0);
        row->insert(t);
        g.ostrel.addOutline(t);
        if (hint) {
            auto ht = g.makeText(*hint, 13 * s);
            ht->name = "hint";
            ht->anchorX = 0;
            ht->setPosition(tx, 12 * s);
            ht->setFillColor(0.85f, 0.8f, 0.65f);
            row->insert(ht);
            fitTextFildByW(*ht, w / 2 - tx - 10 * s);
        }
        y += h;
    }
    wnd_->refreshScroll();
}

} // namespace kv
