/*
 * Fills the equip window with one row per item that fits a slot, and turns a tap on a row into
 * moves between the hero's slots and the inventory. `refresh` builds the rows together with
 * `rows_`, and each row's button carries its index into that list for `press`. `press` finds the
 * hero through `sel` and the item by comparing records, so `sel` must be set before a tap can
 * change anything. A change ends in `afterChange`, which clears `sel`, redraws the windows
 * concerned and saves; the hero sheet is then shown again.
 */
#include "core/mainEquip.h"

#include "core/EquipRules.h"
#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainFace.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/HeroFaces.h"
#include "town/HeroStats.h"

#include <algorithm>

namespace kv {

MainEquip::MainEquip(Game& game) : game_(game), wnd_(game.equipmc)
{
    list_ = wnd_->addScrollableGroup();
    wnd_->offHandler = [this] {
        if (game_.dressmc) game_.dressmc->on();
    };
}

void MainEquip::undressByQType(json& hero, const std::string& kind)
{
    json& slots = ensureSlots(hero);
    for (size_t i = 0; i < slots.size() && i < heroSlotCount; ++i) {
        if (!slots[i].is_object()) continue;
        const json* uid = js::get(slots[i], "uid");
        // The slot record holds only the item's uid; its kind is in the catalogue record. A slot
        // with no numeric uid, or with a uid the catalogue lacks, is left as it is.
        const json* cat = uid && uid->is_number() ? game_.itemsData.getItem(uid->get<double>()) : nullptr;
        if (!cat || js::text(*cat, "qtype") != kind) continue;
        game_.addItemObj(slots[i]);
        // Set to null rather than erased, because the array position is the slot number and
        // erasing would shift every later slot.
        slots[i] = nullptr;
    }
}

void MainEquip::refresh(int slot, int cls, const std::string& uid, json& hero)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    slot_ = slot;
    heroKey_ = heroKey(hero);
    wnd_->addBG();
    wnd_->addTitle("equip");
    wnd_->addX();
    wnd_->addO([this] {
        if (game_.helpitems) game_.helpitems->on();
    }, {"kv_red_question.png", "kv_red_question.png"}, [] { return false; });
    cleanGroup(list_->group);
    // Cleared together with the row buttons, whose captured indices point into this list.
    rows_.clear();
    (void)cls;
    const json* unit = g.unitsData.get(uid);
    auto rows = equipRows(js::ensureList(g.login, "items"), hero, slot, g.itemsData, unit);
    double y = L.wndTitleY + L.wndTitleD;
    for (const auto& r : rows) {
        auto row = newGroup(list_->group);
        row->name = r.current ? "current" : "item";
        // Rows are placed by their centre while `y` tracks the top edge, hence the half height:
        // with rows 60 high, centres lie 30, 90 and 150 below the start.
        row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 2);
        y += L.wndItemH;
        g.rows.addItemBG(row);
        const std::string id = js::numberText(js::num(*r.item, "uid"));
        // An item without a picture of its own shows the slot's silhouette.
        std::string pic = g.ipath + "item_" + id + ".png";
        if (!g.images().exists(pic)) pic = g.ipath + "_slot" + std::to_string(slot) + ".png";
        auto ava = g.rows.addAvatar(row, pic, MainRows::itemsIconScale, "_bg2.png");
        const Colour q = g.qualityLib.get(js::num(*r.item, "quality", 1));
        if (ava->bg) ava->bg->setFillColor(float(q.r), float(q.g), float(q.b));
        // The frame must match the background as drawn, so its width is multiplied by its scale;
        // `fabs` keeps a mirrored background from giving a negative size.
        const double aw = ava->bg ? ava->bg->width() * std::fabs(ava->bg->xScale) : 88 * s;
        auto frame = g.ostrel.add_bg(ava->view, "kv_5", aw, aw, false);
        if (r.current && frame) frame->view->alpha = 0.5;
        auto title = g.rows.addLabel(row, g.get_name(js::text(*r.cat, "tag")), MainRows::itemTitleSize);
        title->text->setFillColor(float(q.r), float(q.g), float(q.b));
        title->addOutline();
        if (const json* p = js::get(*r.cat, "prms"); p && p->is_string())
            g.rows.addItemDesc(row, p->get<std::string>(), js::num(*r.item, "quality", 1));
        // Puts a small icon in a lower corner of the avatar, `dx` 1 for right and -1 for left.
        // With `aw` 88 and `s` 1 it lands at x 36 or -36 and y 36.
        auto mark = [&](const std::string& image, const std::string& hint, double dx) {
            auto img = g.ostrel.pixelImage("image/mini/" + image + ".png");
            if (!img) return;
            img->setScale(s, s);
            img->setPosition(dx * aw / 2 - dx * 8 * s, aw / 2 - 8 * s);
            ava->view->insert(img);
            auto b = iniBtn(g, img, 16 * s, 16 * s, nullptr, false);
            b->hint = hint;
        };
        auto tr = [&g](const std::string& k) { return g.get_txt(k); };
        if (r.favourite) mark("love", g.get_txt("favorite_weapon") + ": " + perkDescParser(favoriteBonus, tr).text, 1);
        else if (r.wrong) mark("pain", g.get_txt("wrong_weapon"), 1);
        if (!r.clash.empty()) mark("secondhand", g.get_txt("secondhand"), 1);
        if (r.current) mark("hand", g.get_txt("equipped"), -1);
        // Read before the push, so it equals the position of the new entry. The button captures
        // the index because a reference would dangle once the vector grows.
        const size_t index = rows_.size();
        rows_.push_back(RowRef{r.current, *r.item, r.wrong, r.clash, ava->view});
        auto btn = iniBtn(g, row, L.wndW, L.wndItemH - 10 * s, ava->view);
        btn->act = [this, index] { press(index); };
    }
    if (rows.empty()) {
        auto t = g.makeText(g.get_txt("nothing_to_wear"), 14 * s, 0, TextAlign::Center, g.fontMain);
        while (t->width() > L.wndW - 2 * L.wndInnerW * s && t->size() > 5) t->setSize(t->size() - 1);
        t->setPosition(0, L.wndTitleY + L.wndTitleD + 20 * s);
        t->name = "nothing";
        list_->group->insert(t);
        g.ostrel.addOutline(t);
    }
    wnd_->refreshScroll();
}

void MainEquip::afterChange()
{
    Game& g = game_;
    sel.reset();
    if (g.invmc && g.invmc->refresh) g.invmc->refresh();
    if (g.roosmc && g.roosmc->refresh) g.roosmc->refresh();
    if (g.dressmc && g.dressmc->refresh) g.dressmc->refresh();
    g.saveGame("equip");
}

void MainEquip::backToSheet()
{
    if (game_.dressmc) game_.dressmc->setVisible(true);
    wnd_->setVisible(false);
}

void MainEquip::press(size_t index)
{
    Game& g = game_;
    if (index >= rows_.size()) return;
    // A copy, so the row's data stays valid even if `rows_` is rebuilt while the change runs.
    const RowRef ref = rows_[index];
    // Looked up at each tap because the roster can move. With no selection, or no such hero,
    // nothing is changed and the tap just leads back to the sheet.
    json* hero = sel ? findHeroInRooster(g, sel->hero) : nullptr;
    const int slot = sel ? sel->id : slot_;
    if (ref.current) {
        if (hero) {
            json& slots = ensureSlots(*hero);
            // Slot numbers start at 1 and the array at 0, so slot 1 is `slots[0]`; the range test
            // also keeps out slot 0.
            if (slot >= 1 && slot <= static_cast<int>(slots.size()) && slots[slot - 1].is_object()) {
                g.addItemObj(slots[slot - 1]);
                slots[slot - 1] = nullptr;
            }
            afterChange();
        }
        backToSheet();
        return;
    }
    // A wrong weapon is refused before anything is taken off.
    if (ref.wrong) {
        // The avatar is held weakly, so the message is skipped if the row has gone. The window
        // stays open for another choice.
        if (auto a = ref.avatar.lock()) {
            Bounds b = a->contentBounds();
            g.face.addMiniTxt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, g.get_txt("wrong_weapon"));
        }
        return;
    }
    if (hero) {
        // Runs before the inventory search below, because it appends to the inventory and could
        // invalidate an iterator already found.
        if (!ref.clash.empty()) undressByQType(*hero, ref.clash);
        json& items = js::ensureList(g.login, "items");
        auto it = std::find(items.begin(), items.end(), ref.item);
        if (it != items.end()) {
            // Copied because returning the old item grows the inventory and may invalidate `it`.
            // The old item goes back first, while the slot still holds it; then the new one leaves
            // the inventory and takes the slot.
            json record = *it;
            json& slots = ensureSlots(*hero);
            if (slot >= 1 && slot <= static_cast<int>(slots.size()) && slots[slot - 1].is_object())
                g.addItemObj(slots[slot - 1]);
            g.removeItem(record);
            setSlot(*hero, slot, record);
        }
        afterChange();
    }
    backToSheet();
}

} // namespace kv
