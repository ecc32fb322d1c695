/*
 * Draws the sheet of one hero and handles what starts from it: changing equipment, renaming and
 * consuming. The hero is remembered by key, not by pointer, and every handler looks the record up
 * again, since the roster can change between drawing and tapping. Each change goes into the save
 * record first, and the sheet is then cleared and rebuilt from it. Consuming has two paths: one
 * unit type feeds on an item and gets a perk at once, the other picks a hero and confirms in an
 * overlay. The meal shown there is only a display, because the save is already written when it
 * starts.
 */
#include "town/scrDress.h"

#include "battles/objUnit.h"
#include "core/EquipRules.h"
#include "core/Game.h"
#include "core/mainColumns.h"
#include "core/mainEquip.h"
#include "core/mainExtra.h"
#include "core/mainFace.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"
#include "toolkit/ostrelShaderMulti.h"
#include "toolkit/scrWnd.h"
#include "town/ConsumeRules.h"
#include "town/HeroFaces.h"
#include "town/HeroPickerRules.h"
#include "town/HeroStats.h"
#include "town/scrBarrack.h"
#include "town/scrHeroPicker.h"
#include "town/scrInventory.h"

#include <cmath>

namespace kv {

namespace {

// A hero of the consume overlay: its unit actor at twice the scale, idle, facing (dx, dy); a type
// without a figure of its own shows its face in the actor's place.
std::shared_ptr<objUnit> consumeActor(Game& g, const std::shared_ptr<Group>& stage, const json& hero, double x,
                                      double y, double dx, double dy)
{
    const double s = g.layout.scale;
    const std::string uid = js::text(hero, "uid");
    auto u = std::make_shared<objUnit>(g, uid, 2);
    u->group()->setPosition(x, y);
    u->group()->setScale(2 * s, 2 * s);
    stage->insert(u->group());
    if (!u->_sprite_mc) {
        if (auto img = g.ostrel.pixelImage(heroFacePath(g, uid))) u->group()->insert(img);
    }
    u->setDir(dx, dy);
    u->setAct("idle");
    return u;
}

// Shrinks the text one step at a time until it fits `maxW`, but not below size 5; a `maxW` of 0
// turns the fitting off. The outline comes last, when size and place are final.
std::shared_ptr<Text> outlinedText(Game& g, const std::shared_ptr<Group>& parent, const std::string& s, double size,
                                   double x, double y, double maxW)
{
    auto t = g.makeText(s, size, 0, TextAlign::Center);
    while (maxW > 0 && t->width() > maxW && t->size() > 5) t->setSize(std::max(5.0, t->size() - 1));
    t->setPosition(x, y);
    parent->insert(t);
    g.ostrel.addOutline(t);
    return t;
}

// A framed button with a label or a price; its group and registered button.
std::pair<std::shared_ptr<Group>, BtnPtr> frameButton(Game& g, const std::shared_ptr<Group>& parent,
                                                      const std::string& kind, double w, double h, double x, double y,
                                                      const std::string& label, const std::string& icon)
{
    const double s = g.layout.scale;
    auto b = newGroup(parent);
    b->setPosition(x, y);
    g.ostrel.add_bg(b, kind, w, h, true);
    double tx = 0;
    if (!icon.empty())
        if (auto ic = g.ostrel.pixelImage(icon)) {
            ic->setScale(s / 2, s / 2);
            ic->setPosition(label.empty() ? 0 : -w / 2 + 16 * s, 0);
            b->insert(ic);
            // With an icon on the left, the label moves 10 to the right and has that much less
            // width to fit into.
            tx = 10 * s;
        }
    // The label goes in after the background and the icon: the consume overlay later finds it as
    // the last child of the group.
    if (!label.empty()) {
        auto t = g.makeText(label, 18 * s, 0, TextAlign::Center);
        while (t->width() > w - tx - 8 * s && t->size() > 5) t->setSize(t->size() - 1);
        t->setPosition(tx, 0);
        b->insert(t);
    }
    auto btn = iniBtn(g, b, w, h);
    return {b, btn};
}

} // namespace

ScrDress::ScrDress(Game& game) : game_(game), wnd_(game.dressmc)
{
    content_ = newGroup(wnd_->group());
    content_->name = "sheet";
    // Closing the sheet leads back to the roster it was opened from.
    wnd_->offHandler = [this] {
        if (game_.roosmc) game_.roosmc->on();
    };
    if (game_.scrBarrack) game_.scrBarrack->openSheet = [this](json& h) { toggleFor(h); };
    // The consume overlay's backdrop: a first tap outside the frame arms it, a second closes it.
    game_.inputListeners.push_back([this](const InputEvent& e) {
        const auto* t = std::get_if<TouchEvent>(&e);
        if (!t || t->phase != TouchPhase::ended || !overlay_ || overlay_->isRemoved()) return;
        // The tap that opened the overlay can reach this listener in the same moment. The equal
        // time marks it, so that it does not arm the backdrop.
        if (game_.getTimer() == overlayOpened_) return; // the tap that opened it
        // Child 1 is the frame, because `showConsumeConfirmation` inserts the backdrop first and
        // the frame second. That order must stay.
        auto frame = overlay_->numChildren() > 1 ? overlay_->child(1) : nullptr;
        if (frame) {
            Bounds b = frame->contentBounds();
            if (t->x > b.xMin && t->x < b.xMax && t->y > b.yMin && t->y < b.yMax) return;
        }
        if (!armed_) armed_ = true;
        else closeConsumeOverlay();
    });
}

// Null when no hero has been chosen or the hero has left the roster, so every caller tests it.
json* ScrDress::hero() { return key_ ? findHeroInRooster(game_, *key_) : nullptr; }

// Chooses the hero and ties the window's refresh to this sheet; later refreshes find the hero
// through the key.
void ScrDress::refreshEx(json& hero)
{
    key_ = heroKey(hero);
    wnd_->refresh = [this] { refresh(); };
    draw(hero);
}

void ScrDress::refresh()
{
    json* h = hero();
    if (!h) {
        // The hero is gone, so the sheet is emptied instead of showing old data.
        cleanGroup(content_);
        return;
    }
    // The name may have changed: the key follows the record.
    draw(*h);
}

// A second call for the hero on show switches the window; for another hero it redraws the sheet
// and keeps it open.
void ScrDress::toggleFor(json& h)
{
    if (wnd_->isVisible() && key_ && *key_ == heroKey(h)) {
        wnd_->switch_();
        return;
    }
    refreshEx(h);
    wnd_->on();
}

// Slots count from 1. A number out of range, or a slot removed by a redraw, gives null.
std::shared_ptr<Group> ScrDress::slotGroup(int k) const
{
    if (k < 1 || k > static_cast<int>(slots_.size())) return nullptr;
    return slots_[static_cast<size_t>(k - 1)].lock();
}

// Returns only the perk lines still alive; it is empty when the perks are behind the list button.
std::vector<std::shared_ptr<Text>> ScrDress::addonLines() const
{
    std::vector<std::shared_ptr<Text>> out;
    for (const auto& w : addonLines_)
        if (auto t = w.lock()) out.push_back(t);
    return out;
}

// Clears the sheet and builds it from top to bottom, with `y` carrying the lower edge of what is
// drawn so far. The perks come after the stats because they get only the room that is left above
// the bottom rows.
void ScrDress::draw(json& h)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    key_ = heroKey(h);
    // A redraw ends the choice of an equipment slot and closes an open name field; the field
    // belongs to the window, so clearing the content would not remove it.
    if (game_.equip) game_.equip->sel.reset();
    if (wnd_->nativetxt) wnd_->nativetxt->removeMe();
    cleanGroup(content_);
    slots_.clear();
    addonLines_.clear();
    const std::string uid = js::text(h, "uid");
    wnd_->addBG();
    wnd_->addTitle(uid);
    wnd_->addX();
    wnd_->addO([this] { renameMe(); }, {"kv_red_rename.png", "kv_red_rename.png"}, [] { return false; });

    const double pw = L.wndW - L.wndInnerW * s;
    // Five item rows high, or less when the screen is too low for that.
    const double ph = std::min(5 * L.wndItemH - L.wndInnerH * s, L.H - 120 * s - L.wndTitleY);
    const double top = L.wndTitleY + L.wndTitleD;
    auto panel = newGroup(content_);
    panel->setPosition(0, top + ph / 2);
    g.ostrel.add_bg(panel, "kv_2", pw, ph, true);
    const double bottom = top + ph;

    // Gauges, both counting experience from 0.
    const double gw = std::min(L.wndW / 2 - 20, 160 * s);
    const double gy = top + 16 * s;
    const double hp = js::num(h, "hp"), hpmax = js::num(h, "hpmax");
    auto hb = g.ostrel.add_bar(content_, "gui/kv_bar1", gw, std::nullopt, 0.9f, 0.1f, 0.1f);
    hb->view->setPosition(-gw / 2 - 4 * s, gy);
    // A hero without a maximum shows an empty gauge instead of dividing by zero.
    hb->refresh(hpmax > 0 ? hp / hpmax : 0);
    outlinedText(g, content_, js::numberText(std::floor(hp)) + "/" + js::numberText(hpmax), 14 * s, -gw / 2 - 4 * s, gy, gw);
    // The goal is the total for the level above: a hero of level 3 is measured against the value
    // for level 4.
    const double next = getXpMaxByLvl(js::num(h, "lvl", 1) + 1);
    auto xb = g.ostrel.add_bar(content_, "gui/kv_bar1", gw, std::nullopt, 160 / 255.f, 50 / 255.f, 238 / 255.f);
    xb->view->setPosition(gw / 2 + 4 * s, gy);
    xb->refresh(next > 0 ? js::num(h, "xp") / next : 0);
    outlinedText(g, content_, js::numberText(std::floor(js::num(h, "xp"))) + "/" + js::numberText(next), 14 * s,
                 gw / 2 + 4 * s, gy, gw);

    // The name: a button that starts the rename, green under the pointer.
    auto name = outlinedText(g, content_, displayNick(h), MainRows::heroTitleSize * s, 0, top + 44 * s, pw - 20 * s);
    name->name = "nick";
    name_ = name;
    {
        // At least 60 wide, so that a very short name can still be hit.
        auto b = iniBtn(g, name, std::max(60 * s, name->width()), name->height(), nullptr, false);
        b->act = [this] { renameMe(); };
        std::weak_ptr<Text> weak = name;
        b->onOver = [weak] {
            if (auto t = weak.lock()) t->setFillColor(0.2f, 1, 0.2f);
        };
        b->onOut = [weak] {
            if (auto t = weak.lock()) t->setFillColor(1, 1, 1);
        };
    }

    // Figure and slots.
    double y = drawSlots(h, top + 64 * s);

    // Stats, then the training row.
    auto grid = g.rows.showStats(content_, h);
    grid->setPosition(0, y + 18 * s);
    // The bounds are in screen coordinates, so the content's own origin is taken off. A grid that
    // ends at 500 on a sheet that starts at 200 gives 300, plus the gap.
    y = grid->contentBounds().yMax - content_->localToContent(0, 0).y + 4 * s;
    {
        // Only values other than 0 are copied, so skills the hero never trained take no space, and
        // without any the row is left out.
        json train = json::object();
        std::vector<std::string> keys;
        for (const char* k : {"lvl", "sparring", "shooting", "casting", "mining"})
            if (js::num(h, k) != 0) {
                train[k] = js::num(h, k);
                keys.push_back(k);
            }
        if (!keys.empty()) {
            auto row = g.rows.showStats(content_, train, keys);
            // The width is shared by at least three, so one or two entries do not drift far apart.
            // Positions are centred: three entries stand at -1, 0 and 1 steps, two at -0.5 and
            // 0.5.
            const double step = std::min(80 * s, (L.wndW - 2 * L.wndInnerW * s) / std::max<double>(keys.size(), 3));
            for (size_t i = 0; i < row->numChildren(); ++i)
                row->child(i)->setPosition(step * (static_cast<double>(i) - (keys.size() - 1) / 2.0), 0);
            row->name = "training";
            row->setPosition(0, y + 18 * s);
            y += 40 * s;
        }
    }

    // Perks: the own perk, then the consumed ones while they fit above the bottom row.
    auto tr = [&g](const std::string& k) { return g.get_txt(k); };
    const bool consumer = uid == "mag_black" || uid == "dwarrior";
    // Writes into the save record: a consumer without a perk list gets an empty one here.
    if (consumer && !js::list(h, "addons")) h["addons"] = json::array();
    const json* addons = js::list(h, "addons");
    const size_t n = addons && addons->is_array() ? addons->size() : 0;
    // Laid out from the bottom up: spells, then the consume button, then `limit`, the lowest point
    // the perks may reach. Other heroes have no button, so their limit lies lower.
    const double spellsY = bottom - 24 * s;
    const double buttonY = spellsY - 40 * s;
    const double limit = (consumer ? buttonY - 20 * s : spellsY - 24 * s);
    if (auto a = js::optText(h, "addon"); a && !a->empty() && y + 20 * s <= limit) {
        outlinedText(g, content_, perkDescParser(*a, tr).text, 14 * s, 0, y + 12 * s, pw - 16 * s)->name = "addon";
        y += 20 * s;
    }
    bool listButton = false;
    if (n > 0) {
        const double room = limit - y;
        // All perks are shown or none. At scale 1 four lines span 60 and need a room above 72;
        // with 70 left the list button takes their place.
        if ((static_cast<double>(n) - 1) * 20 * s < room - 12 * s) {
            for (size_t i = 0; i < n; ++i) {
                auto t = outlinedText(g, content_, perkDescParser(js::text(json{{"a", (*addons)[i]}}, "a"), tr).text,
                                      14 * s, 0, y + 12 * s + 20 * s * static_cast<double>(i), pw - 16 * s);
                t->name = "addons" + std::to_string(i + 1);
                addonLines_.push_back(t);
            }
        } else {
            listButton = true;
        }
    }

    // The consume button (and the list button when the perks did not fit).
    if (consumer) {
        // A price above 0 gives the blue button with the diamonds on it, a free meal the green one
        // with a plus. With a list button beside it, it moves 60 to the left.
        const double price = consumePrice(h);
        const double bx = listButton ? -60 * s : 0;
        auto [b, btn] = price > 0 ? frameButton(g, content_, "kv_btn1_blue", 90 * s, 32 * s, bx, buttonY,
                                                js::numberText(price), g.mpath + "diamonds.png")
                                  : frameButton(g, content_, "kv_btn1_green", 90 * s, 32 * s, bx, buttonY, "",
                                                "image/gui/kv_btn_ico_plus.png");
        b->name = "consume";
        btn->hint = g.get_txt(uid == "dwarrior" ? "consume_item_hint" : "consume_hero_hint");
        btn->act = [this] { consume(); };
        if (uid == "dwarrior") {
            // The lines are fetched when the pointer arrives, since a redraw replaces them. Behind
            // a list button there are none, and nothing is coloured.
            btn->onOver = [this] {
                auto lines = addonLines();
                if (lines.size() >= dwarriorPerkCap) lines.front()->setFillColor(1, 0.2f, 0.1f);
            };
            btn->onOut = [this] {
                auto lines = addonLines();
                if (!lines.empty()) lines.front()->setFillColor(1, 1, 1);
            };
        }
        g.links["consume"] = b;
        if (listButton) {
            auto [lb, lbtn] = frameButton(g, content_, "kv_btn1_violet", 90 * s, 32 * s, 60 * s, buttonY,
                                          js::numberText(static_cast<double>(n)), g.mpath + "consumed.png");
            lb->name = "perklist";
            lbtn->hint = g.get_txt("list");
            lbtn->act = [this] {
                // The list is read at the tap, so it shows the perks the hero has by then.
                json* h = hero();
                if (!h || !game_.modalBox) return;
                std::vector<std::string> lines;
                auto tr = [this](const std::string& k) { return game_.get_txt(k); };
                if (const json* a = js::list(*h, "addons"))
                    for (const auto& p : *a)
                        if (auto t = js::asText(p)) lines.push_back(perkDescParser(*t, tr).text);
                game_.modalBox->showSquareWnd(game_.get_txt("list"), lines);
            };
        }
    }

    // Spells in one centred row near the bottom.
    if (const json* sp = js::list(h, "spells"); sp && sp->is_array()) {
        const double cnt = static_cast<double>(sp->size());
        for (size_t i = 0; i < sp->size(); ++i) {
            std::string id = js::asText((*sp)[i]).value_or("");
            std::string path = "image/spells/" + id + ".png";
            // The id becomes part of a file path, so anything but a plain name gets the
            // placeholder, as does a spell without a picture.
            if (!isPlainName(id) || !g.images().exists(path)) path = "image/spells/_noico.png";
            auto ic = g.ostrel.pixelImage(path);
            if (!ic) continue;
            ic->setScale(s * 2 / 3, s * 2 / 3);
            // Centred on the sheet: at scale 1 three spells stand at -50, 0 and 50.
            ic->setPosition(50 * s * (static_cast<double>(i) - (cnt - 1) / 2), spellsY);
            ic->name = "spell:" + id;
            content_->insert(ic);
            auto b = iniBtn(g, ic, 40 * s, 40 * s);
            b->hint = g.get_txt(id + "_hint");
        }
    }
    // Runs on every draw, and so also after an equipment change that redraws the sheet.
    g.itemAchievement().checkHeroDress(dressedSlots(h));
}

// Draws the figure in the middle with the slots in two columns beside it. Returns the height below
// three rows of slots, where the stats begin.
double ScrDress::drawSlots(json& h, double top)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    const std::string uid = js::text(h, "uid");
    const json* unit = g.unitsData.get(uid);
    const double pw = L.wndW - L.wndInnerW * s;
    const double cx = pw / 2 - 50 * s;
    const double step = 64 * s;
    const double figureY = top + step;

    // The figure (the face while the type has no figure of its own).
    std::string fig = isPlainName(uid) ? "image/unitsIco/" + uid + ".png" : "";
    // Scale of the full figure; the face that stands in for it is drawn at 2 instead.
    double figScale = 2.5 * s;
    if (fig.empty() || !g.images().exists(fig)) {
        fig = heroFacePath(g, uid);
        figScale = 2 * s;
    }
    if (auto img = g.ostrel.pixelImage(fig)) {
        img->setScale(figScale, figScale);
        img->setPosition(0, figureY);
        img->name = "figure";
        content_->insert(img);
        const std::string hairPath = "image/unitsIco/" + uid + "_hair.png";
        if (const json* hair = js::get(h, "hair"); hair && hair->is_array() && isPlainName(uid) && g.images().exists(hairPath))
            if (auto hi = g.ostrel.pixelImage(hairPath)) {
                // Same scale and position as the figure, so that the tinted hair lies exactly over
                // it.
                hi->setScale(figScale, figScale);
                hi->setPosition(0, figureY);
                applyHairTint(g.fillEffects, *hi, *hair);
                content_->insert(hi);
            }
    }

    const json* items = js::list(g.login, "items");
    for (int k = 1; k <= heroSlotCount; ++k) {
        // Odd slots go left and even ones right, two to a row: slots 1 and 2 are in row 0, slot 5
        // is on the left of row 2.
        const int row = (k - 1) / 2;
        const double x = (k % 2 == 1) ? -cx : cx;
        const double y = top + step * row + 30 * s;
        auto slot = newGroup(content_);
        slot->name = "slot" + std::to_string(k);
        slot->setPosition(x, y);
        g.ostrel.add_bg(slot, "kv_4", 60 * s, 60 * s, true);
        const json* item = slotItem(h, k);
        const json* cat = nullptr;
        if (item) {
            if (auto id = js::optNum(*item, "uid")) cat = g.itemsData.getItem(*id);
        }
        std::shared_ptr<Image> pic;
        if (item) {
            if (auto bg = g.ostrel.pixelImage(g.fpath + "_bg2.png")) {
                // Stretches the background to 56 whatever its own size: at scale 1 a picture 112
                // wide gets 0.5. The lower bound of 1 avoids a division by zero.
                bg->setScale(56 * s / std::max(1.0, bg->width()), 56 * s / std::max(1.0, bg->height()));
                const Colour q = g.qualityLib.get(js::num(*item, "quality", 1));
                bg->setFillColor(float(q.r), float(q.g), float(q.b));
                slot->insert(bg);
            }
            const std::string path = g.ipath + "item_" + js::numberText(js::num(*item, "uid")) + ".png";
            pic = g.images().exists(path) ? g.ostrel.pixelImage(path) : nullptr;
            if (pic) pic->setScale(s, s);
        }
        if (!pic) {
            // The slot's own silhouette: on an empty slot, and for an item without a picture yet.
            pic = g.ostrel.pixelImage(g.ipath + "_slot" + std::to_string(k) + ".png");
            if (pic) {
                pic->setScale(s, s);
                pic->alpha = 0.5;
            }
        }
        if (pic) slot->insert(pic);
        // An empty slot counts the inventory entries of its class. An entry counts once, whatever
        // its amount, and one that is not in the catalogue counts 0.
        if (!item && items) {
            int count = 0;
            for (const auto& it : *items) {
                auto id = js::optNum(it, "uid");
                const json* c = id ? g.itemsData.getItem(*id) : nullptr;
                count += c && js::num(*c, "utype") == slotClass(k);
            }
            if (count > 0) g.face.addNotification(slot, 22 * s, -22 * s, count)->name = "badge";
        }
        auto btn = iniBtn(g, slot, 60 * s, 60 * s);
        if (k == 1 && unit && js::has(*unit, "weapons")) {
            auto tr = [&g](const std::string& t) { return g.get_name(t); };
            btn->hint = weaponHint(unit, tr);
        }
        btn->act = [this, k, uid] {
            Game& g = game_;
            json* h = hero();
            if (!h || !g.equip) return;
            // Tells the equipment window which slot of which hero it works on; the next draw of
            // this sheet clears it.
            g.equip->sel = MainEquip::Sel{k, heroKey(*h)};
            // Hidden and not closed, since closing the sheet is what brings the roster up.
            wnd_->setVisible(false);
            g.equipmc->setVisible(true);
            g.equip->refresh(k, slotClass(k), uid, *h);
        };
        slots_.push_back(slot);
        (void)cat;
    }
    return top + step * 3;
}

// ---- Rename ---------------------------------------------------------------------------------------

void ScrDress::renameMe()
{
    // Works as a switch: with the field already open, a second tap removes it and leaves the name
    // as it was.
    Game& g = game_;
    if (wnd_->nativetxt) {
        wnd_->nativetxt->removeMe();
        return;
    }
    json* h = hero();
    auto name = name_.lock();
    if (!h || !name) return;
    const double s = g.layout.scale;
    auto field = wnd_->newNativeText(name->x, name->y, 200 * s, 30 * s, [this](const std::string& text) {
        Game& g = game_;
        // The field can stay open for a while, so the hero is looked up again when the text
        // arrives.
        json* h = hero();
        if (!h) return;
        (*h)["nick"] = text;
        // The key depends on the name. Unless it is renewed here, `hero()` would search for the
        // old name and find nobody.
        key_ = heroKey(*h);
        if (auto n = name_.lock()) {
            n->setText(displayNick(*h));
            // The outline was made for the old text, so it is added again for the new one.
            g.ostrel.addOutline(n);
        }
        if (g.roosmc) g.roosmc->ifRefresh();
        g.saveGame("rename");
    });
    // The field starts with the stored nick, which can differ from what `displayNick` shows on the
    // sheet.
    field->setText(js::text(*h, "nick"));
    field->focus();
}

// ---- Consume --------------------------------------------------------------------------------------

void ScrDress::consume()
{
    // Starts a meal and only opens a picker; the record is changed later, in `consumeItem` or
    // `doConsume`. The picker's callback keeps the key and not the pointer, because the roster may
    // change before a choice is made.
    Game& g = game_;
    json* h = hero();
    if (!h) return;
    const json key = heroKey(*h);
    const double price = consumePrice(*h);
    if (js::text(*h, "uid") == "dwarrior") {
        // Nothing is charged until a perk is granted.
        if (!g.checkMat("diamonds", price) || !g.scrItemPicker || !g.itempickermc) return;
        g.scrItemPicker->perform = [this, key, price](const json& item) {
            // `consumeItem` takes a reference it may change, while the picker hands over a
            // constant, hence the copy.
            json chosen = item;
            consumeItem(key, chosen, price);
        };
        g.putScene(g.itempickermc, wnd_);
        g.itempickermc->on();
        return;
    }
    if (!g.heroPicker) return;
    json addons = js::list(*h, "addons") ? (*h)["addons"] : json::array();
    // Perks the consumer already has are given to the picker, so that heroes who would bring the
    // same one are left out.
    std::vector<std::string> exclude;
    for (const auto& a : addons)
        if (auto t = js::asText(a)) exclude.push_back(*t);
    g.heroPicker->perform = [this, key](json& target) {
        json* h = hero();
        if (!h) return;
        // The price is worked out again at the choice, from the consumer's state at that time.
        showConsumeConfirmation(key, heroKey(target), consumePrice(*h));
    };
    g.heroPicker->on({PickerRule::rule("not_in_quest"), PickerRule::heroRule(h), PickerRule::excludeAddon(exclude)});
}

// Turns an item into a perk. The perks on offer are worked out first, then the price is paid, then
// the perk is given and the item removed. An item with nothing to offer, or a payment that fails,
// therefore changes nothing.
void ScrDress::consumeItem(const json& consumerKey, json& item, double price)
{
    Game& g = game_;
    json* h = findHeroInRooster(g, consumerKey);
    if (!h) return;
    auto id = js::optNum(item, "uid");
    const json* cat = id ? g.itemsData.getItem(*id) : nullptr;
    const json* prms = cat ? js::get(*cat, "prms") : nullptr;
    auto candidates = prms ? consumeCandidates(*prms, js::num(item, "quality", 1)) : std::vector<std::string>{};
    if (candidates.empty()) {
        g.show_msg("this item have no usefull properties");
        return;
    }
    if (!g.removeMat("diamonds", price)) return;
    g.ostrelAnalytics->logevent("hard_currency",
                                json{{"category", "dwarrior_perk"}, {"item_id", "consume_ability"}, {"value", -price}});
    // One candidate at random, each with the same chance; the upper end is included, so three
    // candidates use 0 to 2.
    const std::string perk =
        candidates[static_cast<size_t>(g.random().range(0, static_cast<long long>(candidates.size()) - 1))];
    addDwarriorPerk(*h, perk);
    g.removeItem(item);
    // Saved once perk, payment and item are all booked, so that the save holds no half of the
    // trade.
    g.saveGame("consume");
    if (g.roosmc) g.roosmc->ifRefresh();
    wnd_->ifRefresh();
    if (g.invmc && g.invmc->refresh) g.invmc->refresh();
}

// May be called at any time, even with nothing open. Letting go of the actors also stops the meal:
// the steps of the animation test `soulActor_` and end when it is empty.
void ScrDress::closeConsumeOverlay()
{
    if (!overlay_) return;
    // Cleared only while it still points to this overlay, so that a window opened since then keeps
    // its place.
    if (auto w = game_.mainGroup.wnd.lock(); w && w == overlay_) game_.mainGroup.wnd.reset();
    overlay_->removeSelf();
    overlay_.reset();
    consumerActor_.reset();
    targetActor_.reset();
    soulActor_.reset();
}

// Shows the two heroes, the hints and the buttons, and changes nothing in the save. An overlay
// already open is closed first, which also drops its actors.
void ScrDress::showConsumeConfirmation(const json& consumerKey, const json& targetKey, double price)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    json* consumer = findHeroInRooster(g, consumerKey);
    json* target = findHeroInRooster(g, targetKey);
    if (!consumer || !target) return;
    closeConsumeOverlay();
    armed_ = false;
    overlayOpened_ = g.getTimer();
    overlay_ = newGroup(g.mainGroup.view);
    overlay_->name = "consumeOverlay";
    // The backdrop has to be child 0 and the frame child 1; the tap listener finds the frame by
    // that number.
    auto back = Rect::make(L._W / 2, L._H / 2, L._W, L._H);
    back->setFillColor(0, 0, 0, 0.7f);
    overlay_->insert(back);
    const double side = std::min(L.W, L.H) - 80 * s;
    auto frame = g.ostrel.add_bg_title(overlay_, "bg_3", side, side - 120 * s, g.get_txt("consume"), s);
    frame->view->setPosition(L._W / 2, L._H / 2);
    g.mainGroup.wnd = overlay_;
    if (g.columns) g.columns->setCloseMe(overlay_, [this] { closeConsumeOverlay(); });
    auto stage = newGroup(overlay_);
    stage->name = "actors";
    stage->setPosition(L._W / 2, L._H / 2);
    // The two heroes as unit actors of the enemy side, facing each other: the consumer stands up
    // left, the target down right.
    consumerActor_ = consumeActor(g, stage, *consumer, -50 * s, -20 * s, 1, 1);
    consumerActor_->group()->name = "consumer";
    targetActor_ = consumeActor(g, stage, *target, 50 * s, 20 * s, -1, -1);
    targetActor_->group()->name = "target";
    const double fh = side - 120 * s;
    auto texts = newGroup(overlay_);
    texts->setPosition(L._W / 2, L._H / 2);
    outlinedText(g, texts, g.get_txt("consume1_hint"), 20 * s, 0, fh / 2 - 110 * s, side - 30 * s);
    outlinedText(g, texts, g.get_txt("consume2_hint"), 20 * s, 0, fh / 2 - 86 * s, side - 30 * s);
    if (auto a = js::optText(*target, "addon"); a && !a->empty()) {
        auto tr = [&g](const std::string& k) { return g.get_txt(k); };
        outlinedText(g, texts, perkDescParser(*a, tr).text, 18 * s, 0, fh / 2 - 62 * s, side - 30 * s);
    }
    // This group must stay the last child of the overlay, because `doConsume` hides the last child
    // when the meal begins.
    auto buttons = newGroup(overlay_);
    buttons->name = "buttons";
    buttons->setPosition(L._W / 2, L._H / 2 + fh / 2 - 30 * s);
    auto width = [&](const std::string& label) {
        auto t = g.makeText(label, 18 * s);
        // As wide as the label plus 20, kept between 120 and 288 at scale 1: a label of 150 gives
        // 170, one of 400 gives 288.
        return std::min(std::max(120 * s, t->width() + 20 * s), 120 * s * 2.4);
    };
    const std::string cancel = g.get_txt("cancel"), eat = g.get_txt("consume");
    auto [cb, cbtn] = frameButton(g, buttons, "kv_btn1_green", width(cancel), 36 * s, -90 * s, 0, cancel, "");
    cbtn->disabled = false;
    cbtn->act = [this] { closeConsumeOverlay(); };
    g.links["consume_cancel"] = cb;
    auto [eb, ebtn] = frameButton(g, buttons, price > 0 ? "kv_btn1_blue" : "kv_btn1_green", width(eat), 36 * s,
                                  90 * s, 0, eat, "");
    ebtn->disabled = false;
    // Keys and price are copied into the handler. The price the player saw is the one charged, and
    // both heroes are looked up again at the tap.
    ebtn->act = [this, consumerKey, targetKey, price] { doConsume(consumerKey, targetKey, price); };
    if (price > 0) {
        // Under the pointer the button shows its price.
        std::weak_ptr<Group> weak = eb;
        const std::string priceText = js::numberText(price);
        ebtn->onOver = [this, weak, priceText] {
            auto b = weak.lock();
            // The label is expected as the last child; a group with fewer than two children has
            // only its background, so nothing is changed.
            if (!b || b->numChildren() < 2) return;
            if (auto t = std::dynamic_pointer_cast<Text>(b->child(b->numChildren() - 1))) t->setText(priceText + " \u2666");
            game_.ostrel.addBrightness(b, 0.1);
        };
        ebtn->onOut = [this, weak, eat] {
            auto b = weak.lock();
            if (!b || b->numChildren() < 2) return;
            if (auto t = std::dynamic_pointer_cast<Text>(b->child(b->numChildren() - 1))) t->setText(eat);
            game_.ostrel.removeBrightness(b);
        };
    }
    g.links["consume_ok"] = eb;
}

// Pays, moves the target's perk and items over, removes the target and saves; only then does the
// animation run. If a hero is gone, the overlay is closed or the payment fails, nothing happens.
void ScrDress::doConsume(const json& consumerKey, const json& targetKey, double price)
{
    Game& g = game_;
    json* consumer = findHeroInRooster(g, consumerKey);
    json* target = findHeroInRooster(g, targetKey);
    if (!consumer || !target || !overlay_) return;
    if (!g.removeMat("diamonds", price)) return;
    g.ostrelAnalytics->logevent("hard_currency",
                                json{{"category", "necro_perk"}, {"item_id", "consume_ability"}, {"value", -price}});
    // The items handed back by `consumeHero` go into the inventory; a missing quality counts as 1
    // and a missing value as 100.
    consumeHero(*consumer, *target, [&g](const json& item) {
        auto id = js::optNum(item, "uid");
        if (id) g.addItem(static_cast<int>(*id), 1, js::num(item, "quality", 1), js::num(item, "value", 100));
    });
    // `consumer` and `target` point into the roster, so neither is used after this removal; the
    // animation works with the actors alone.
    if (g.mainGroup.removeHeroFromRooster) g.mainGroup.removeHeroFromRooster(target);
    // Saved before the meal is shown, so leaving the game in the middle of it loses nothing.
    g.saveGame("consume");
    if (g.roosmc) g.roosmc->ifRefresh();
    wnd_->ifRefresh();
    if (g.castlemc) g.castlemc->ifRefresh();
    if (g.equipmc && g.equipmc->isVisible()) g.equipmc->off();

    // The meal: the buttons go, the target dies, its soul comes out of it and walks into the
    // consumer, then all closes.
    if (auto b = overlay_->numChildren() > 0 ? overlay_->child(overlay_->numChildren() - 1) : nullptr) b->isVisible = false;
    auto stage = consumerActor_ ? consumerActor_->group()->parent() : nullptr;
    // Without actors there is nothing to play, so the overlay closes at once; the meal itself is
    // already booked.
    if (!stage || !targetActor_) {
        closeConsumeOverlay();
        return;
    }
    targetActor_->setAct("death");
    const double s = g.layout.scale;
    soulActor_ = std::make_shared<objUnit>(g, "magic_camouflage", 2);
    auto soul = soulActor_->group();
    soul->name = "soul";
    soul->setScale(2 * s, 2 * s);
    // Starts on the target, invisible, and fades in from there.
    soul->setPosition(targetActor_->group()->x, targetActor_->group()->y);
    soul->alpha = 0;
    stage->insert(soul);
    // The direction is goal minus start: at scale 1, from (50, 20) to (-50, -20) gives (-100,
    // -40).
    soulActor_->setDir(consumerActor_->group()->x - soul->x, consumerActor_->group()->y - soul->y);
    soulActor_->setAct("idle");

    // Each step starts the next from its `onComplete`: 500 ms wait, 500 to fade in, 1500 to walk,
    // 500 to fade out, about 3 seconds in all.
    TransitionOptions in;
    in.time = 500;
    in.delay = 500;
    // Copied now, so that the later step does not need the consumer's actor.
    const double toX = consumerActor_->group()->x, toY = consumerActor_->group()->y;
    in.onComplete = [this, toX, toY] {
        // The player may have closed the overlay in the meantime; the soul is gone then and the
        // chain ends here.
        if (!soulActor_) return;
        soulActor_->setAct("go");
        TransitionOptions walk;
        walk.time = 1500;
        walk.onComplete = [this] {
            if (!soulActor_) return;
            soulActor_->setAct("idle");
            TransitionOptions out;
            out.time = 500;
            out.onComplete = [this] { closeConsumeOverlay(); };
            game_.runtime().transitions.to(soulActor_->group(), {{"alpha", 0}}, out);
        };
        game_.runtime().transitions.to(soulActor_->group(), {{"x", toX}, {"y", toY}}, walk);
    };
    // The chain is started last, when all its steps are set up.
    g.runtime().transitions.to(soul, {{"alpha", 1}}, in);
}

} // namespace kv
