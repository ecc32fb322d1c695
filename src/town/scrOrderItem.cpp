/*
 * Offers one crafter's possible orders as rows and, on a tap, pays for the chosen one and writes
 * it into the crafter's record. refreshEx binds the window by place and tag; refresh then asks for
 * the options, keeps copies of the records each would consume and draws a row per option, whose
 * button hands its place to pick. Crafter and items are looked up in the save anew at each use,
 * because both may change while the rows stand. pick does its checks before it takes anything.
 */
#include "town/scrOrderItem.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/scrCrafters.h"

#include <cmath>

namespace kv {

namespace cr = crafting;

ScrOrderItem::ScrOrderItem(Game& game) : game_(game), wnd_(game.ordermc)
{
    list_ = wnd_->addScrollableGroup()->group;
    wnd_->refresh = [this] { refresh(); };
    wnd_->offHandler = [this] {
        if (game_.craftersmc) game_.craftersmc->on();
    };
}

// The tag is compared as well as the place, so a record of another kind that has moved into this
// place is refused. The pointer leads into the save's list and holds only until that list changes,
// which is why callers ask again instead of keeping it.
json* ScrOrderItem::crafterRecord() const
{
    json* list = js::list(game_.login, "crafters");
    if (!bound_ || !list || index_ >= list->size()) return nullptr;
    json& rec = (*list)[index_];
    if (!rec.is_object() || js::text(rec, "tag") != tag_) return nullptr;
    return &rec;
}

void ScrOrderItem::refreshEx(const std::vector<int>&, size_t crafterIndex, const CrafterKind& kind)
{
    bound_ = true;
    index_ = crafterIndex;
    tag_ = kind.tag;
    refresh();
}

void ScrOrderItem::refresh()
{
    if (!bound_) return;
    Game& g = game_;
    const Layout& L = g.layout;
    wnd_->addBG();
    wnd_->addTitle("order");
    wnd_->addX();
    wnd_->addO(
        [this] {
            sort = sort == "all" ? "craftable" : "all";
            refresh();
        },
        {"kv_red_minus.png", "kv_red_plus.png"}, [this] { return sort == "all"; });
    cleanGroup(list_);
    list_->y = 0;
    options_.clear();
    consumed_.clear();
    json* rec = crafterRecord();
    const CrafterKind* kind = g.kavor.getCrafterByTag(tag_);
    double y = L.wndTitleY + L.wndTitleD;
    if (rec && kind) {
        // A record without a level gets level 1 written into the save before orderOptions sees it.
        if (!js::has(*rec, "lvl")) (*rec)["lvl"] = 1;
        static const json noItems = json::array();
        const json* items = js::list(g.login, "items");
        options_ = cr::orderOptions(*kind, *rec, items ? *items : noItems, g.itemsData, sort == "all",
                                    [&g](const std::string& m, double n) { return g.checkMat(m, n); });
        for (size_t i = 0; i < options_.size(); ++i) {
            // The option names its records by their place in items, and places shift when the list
            // changes; copies let pick find equal records later. They are pushed before optionRow
            // runs, as that reads consumed_ at the same place.
            std::vector<json> copies;
            for (size_t k : options_[i].consumes) copies.push_back((*items)[k]);
            consumed_.push_back(std::move(copies));
            optionRow(options_[i], i, y);
            y += L.wndItemH;
        }
    }
    if (options_.empty()) {
        // No row has moved y yet, so the message stands where the middle of the first row would
        // be. It also shows when the crafter's record or kind is not found.
        auto t = g.makeText(g.get_txt("not_enough_materials"), 18 * L.scale, L.wndW - 40 * L.scale, TextAlign::Center);
        t->name = "empty";
        t->setPosition(0, y + L.wndItemH / 2);
        list_->insert(t);
        g.ostrel.addOutline(t);
    }
    wnd_->refreshScroll();
}

std::shared_ptr<Group> ScrOrderItem::optionRow(const cr::OrderOption& o, size_t n, double y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    const json* item = g.itemsData.getItem(static_cast<double>(o.itemId));
    auto row = newGroup(list_);
    row->name = "option:" + std::to_string(o.itemId);
    row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 2);
    g.rows.addItemBG(row);
    auto ava = g.rows.addAvatar(row, g.ipath + "item_" + std::to_string(o.itemId) + ".png", 2,
                                o.quality ? "_bg2.png" : "_bg.png");
    auto title = g.rows.addLabel(row, item ? g.get_name(js::text(*item, "tag")) : std::to_string(o.itemId),
                                 MainRows::itemTitleSize);
    if (o.quality) {
        const Colour c = g.qualityLib.get(*o.quality);
        title->text->setFillColor(float(c.r), float(c.g), float(c.b));
        if (ava->bg) ava->bg->setFillColor(float(c.r), float(c.g), float(c.b));
    }
    if (item && o.itemId != potionItemId && o.kind != cr::OptionKind::value)
        g.rows.addItemDesc(row, js::text(*item, "prms"), o.quality.value_or(1));

    // Materials, red where short.
    bool shortOfAny = false;
    double x = g.rows.contentX() - (g.rows.rowW() / 2 - MainRows::avaDeltaX * s) + 30 * s;
    const double matsY = 26 * s;
    if (o.mats.is_object()) {
        for (auto it = o.mats.begin(); it != o.mats.end(); ++it) {
            const double need = js::asNum(*it).value_or(0);
            const bool ok = g.checkMat(it.key(), need);
            shortOfAny = shortOfAny || !ok;
            // Only a key that passes isPlainName becomes part of a file path; without a picture
            // the amount is still shown.
            if (auto icon = isPlainName(it.key()) ? g.ostrel.pixelImage(g.mpath + it.key() + ".png") : nullptr) {
                icon->setScale(s / 2, s / 2);
                icon->setPosition(x, matsY);
                row->insert(icon);
            }
            auto t = g.makeText(js::numberText(need), 16 * s);
            t->name = "mat:" + it.key();
            t->anchorX = 0;
            t->setPosition(x + 18 * s, matsY);
            if (!ok) t->setFillColor(1, 0.3f, 0.3f);
            row->insert(t);
            g.ostrel.addOutline(t);
            // Each pair of icon and number pushes the next one on by its own width: at scale 1 a
            // number 20 wide moves x by 62.
            x += 18 * s + t->width() + 24 * s;
        }
    }
    // Runs after the quality colour, so red wins on the title when something is short.
    if (shortOfAny) title->text->setFillColor(1, 0.3f, 0.3f);

    // The value preview: now, the rise and the result.
    if (o.kind == cr::OptionKind::value && item && !o.consumes.empty()) {
        const json& rec = consumed_[n].front();
        auto [before, after] = cr::valuePreview(*item, rec, *o.value);
        // px is shared by money and the text between, so the calls must stay in reading order:
        // price now, rise, result.
        double px = g.rows.contentX() - 90 * s;
        auto money = [&](double amount) {
            if (auto icon = g.ostrel.pixelImage(g.mpath + "money.png")) {
                icon->setScale(s / 2, s / 2);
                icon->setPosition(px, -4 * s);
                row->insert(icon);
            }
            auto t = g.makeText(js::numberText(amount), 16 * s);
            t->anchorX = 0;
            t->setPosition(px + 16 * s, -4 * s);
            row->insert(t);
            g.ostrel.addOutline(t);
            px += 16 * s + t->width() + 4 * s;
        };
        money(before);
        // The rise is the difference of the two percentages: from 100 to 110 reads " + 10% =".
        auto mid = g.makeText(" + " + js::numberText(*o.value - *o.oldValue) + "% =", 16 * s);
        mid->name = "rise";
        mid->anchorX = 0;
        mid->setPosition(px, -4 * s);
        row->insert(mid);
        g.ostrel.addOutline(mid);
        px += mid->width() + 20 * s;
        money(after);
    }

    // The records a merge or an enchantment takes, each in its quality colour.
    if (o.kind == cr::OptionKind::merge || o.kind == cr::OptionKind::enchant) {
        // Filled from the right edge inwards: at scale 1 the icons stand 22, 46, 70 and 94 from it
        // for four records. One without a picture is skipped and leaves no gap.
        double cx = g.rows.rowW() / 2 - 22 * s;
        for (const json& rec : consumed_[n]) {
            auto icon = g.ostrel.pixelImage(g.ipath + "item_" + std::to_string(o.itemId) + ".png");
            if (!icon) continue;
            const Colour c = g.qualityLib.get(js::num(rec, "quality", 1));
            icon->setFillColor(float(c.r), float(c.g), float(c.b));
            icon->setScale(s * 0.6, s * 0.6);
            icon->setPosition(cx, matsY);
            icon->name = "consumed";
            row->insert(icon);
            cx -= 24 * s;
        }
    }

    auto b = iniBtn(g, row, g.rows.rowW(), g.rows.rowH());
    b->act = [this, n] { pick(n); };
    g.links["order_" + std::to_string(o.itemId)] = row;
    return row;
}

void ScrOrderItem::pick(size_t n)
{
    Game& g = game_;
    if (n >= options_.size()) return;
    // Taken by value, since a rebuild clears both vectors and would leave references hanging.
    const cr::OrderOption o = options_[n];
    const std::vector<json> copies = consumed_[n];
    json* rec = crafterRecord();
    // The crafter may have gone (a prestige) or started another order since the window opened.
    if (!rec || cr::hasOrder(*rec)) {
        wnd_->off();
        return;
    }
    // 1. Materials.
    if (o.mats.is_object()) {
        // The whole list is checked before any of it is paid, so a shortage of the second material
        // doesn't cost the first.
        for (auto it = o.mats.begin(); it != o.mats.end(); ++it) {
            const double need = js::asNum(*it).value_or(0);
            if (!g.checkMat(it.key(), need)) {
                if (g.mainGroup.needMoreMats) g.mainGroup.needMoreMats(it.key(), need);
                else g.show_msg(g.get_txt("not_enough_materials"));
                return;
            }
        }
    }
    // The records to consume must still be there.
    json* items = js::list(g.login, "items");
    // Equal copies are counted, not just looked for: a merge of four equal records with three left
    // in items gives found 3 against wanted 4, and the window is rebuilt with nothing paid.
    for (const json& c : copies) {
        size_t found = 0;
        if (items)
            for (const auto& it : *items) found += it == c;
        size_t wanted = 0;
        for (const json& d : copies) wanted += d == c;
        if (found < wanted) {
            refresh();
            return;
        }
    }
    if (o.mats.is_object())
        for (auto it = o.mats.begin(); it != o.mats.end(); ++it) g.removeMat(it.key(), js::asNum(*it).value_or(0));
    // 2. The consumed records.
    for (const json& c : copies) g.removeItem(c);
    // 3. Back to the workshop.
    if (g.craftersmc) g.craftersmc->on();
    wnd_->off(false);
    // 4. The order fields (the workshop's rebuild may have moved nothing: find the record anew).
    rec = crafterRecord();
    if (!rec) return;
    cr::writeOrder(*rec, o, g.itemsData.getItem(static_cast<double>(o.itemId)), g.getSeconds());
    // 5.
    g.saveGame("crafting_order");
    // The workshop opened before the order was written, so its row needs one more refresh to show
    // it.
    if (g.scrCrafters)
        if (CrafterRow* row = g.scrCrafters->rowOf(rec)) row->refresh();
    if (g.invmc) g.invmc->ifRefresh();
    g.sound_play("crafting");
}

} // namespace kv
