/*
 * Shows one row for each crafter record in the save whose kind is known and runs the batches those
 * records describe. On each turn the window writes progress into a record and refreshes its row; a
 * row that finds progress at 100 books the unit, and a finished batch waits until `collect` moves
 * it into the inventory. The save record holds the whole state: a row keeps only a place and a tag
 * and looks its record up again through `save()`. Buttons pass that place back to the window,
 * which changes the record first, then the row, then saves. Relocate mode sorts the records by
 * where their rows were dropped, and the rows must be rebuilt afterwards because their places have
 * changed.
 */
#include "town/scrCrafters.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainFace.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/CraftingRules.h"
#include "town/scrOrderItem.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace cr = crafting;

namespace {

// Callers treat null as a save that has no crafters.
json* crafterList(Game& g)
{
    return js::list(g.login, "crafters");
}

} // namespace

// ---- A row ------------------------------------------------------------------------------------------

CrafterRow::CrafterRow(ScrCrafters& owner, size_t index, const CrafterKind& kind)
    : owner_(&owner), game_(&owner.game()), index_(index), tag_(kind.tag), kind_(&kind)
{
}

// Looks the record up on every call and never caches the pointer, because `dropRow` replaces the
// whole list. The place finds the record and the tag confirms it: a row whose place now holds
// another kind gets null, not a stranger's record.
json* CrafterRow::save() const
{
    json* list = crafterList(*game_);
    if (!list || index_ >= list->size()) return nullptr;
    json& rec = (*list)[index_];
    if (!rec.is_object() || js::text(rec, "tag") != tag_) return nullptr;
    return &rec;
}

const std::string& CrafterRow::titleText() const
{
    // The function returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    return title_ && title_->text ? title_->text->text() : none;
}

// Makes one button of the row, hidden at first; `refresh` shows the ones that the record's state
// allows.
std::shared_ptr<DisplayObject> CrafterRow::batchButton(const std::string& name, const std::string& skin,
                                                       const std::string& icon, double x,
                                                       void (ScrCrafters::*act)(size_t))
{
    Game& g = *game_;
    const double s = g.layout.scale;
    auto b = newGroup(view_);
    b->name = name;
    b->setPosition(x, 24 * s);
    g.ostrel.add_bg(b, skin, 42 * s, 28 * s, true);
    if (auto img = g.ostrel.pixelImage(icon)) {
        img->setScale(0.8 * s, 0.8 * s);
        b->insert(img);
    }
    auto btn = iniBtn(g, b, 42 * s, 28 * s);
    // The handler captures the window and the place, not the row: collecting can rebuild the
    // window and destroy this row while the handler is still running.
    ScrCrafters* owner = owner_;
    const size_t index = index_;
    btn->act = [owner, index, act] { (owner->*act)(index); };
    b->isVisible = false;
    return b;
}

// Draws the look without an order: avatar with level, and the experience bar. It needs a live
// record; the window's `refresh` writes the tag before it builds the row, so `save()` finds one.
void CrafterRow::buildIdle()
{
    Game& g = *game_;
    const double s = g.layout.scale;
    json& rec = *save();
    if (idle_) idle_->removeSelf();
    idle_ = newGroup(view_);
    idle_->name = "idle";
    auto ava = g.rows.addAvatar(idle_, "image/stations_icos/" + tag_ + ".png", 2);
    ava->addLvl(js::numberText(js::num(rec, "lvl", 1)));
    auto [a, b] = cr::xpBar(rec);
    const double w = g.rows.rowW() - 2 * MainRows::avaDeltaX * s - 16 * s;
    auto bar = g.ostrel.add_bar(idle_, "gui/kv_bar2", w, std::nullopt, 0.36f, 0.62f, 0.95f);
    bar->view->setPosition(g.rows.contentX(), 14 * s);
    // The share of the level already earned: 30 of 120 fills a quarter. A negative amount counts
    // as 0, and a level that needs nothing leaves the bar empty instead of dividing by zero.
    bar->refresh(b > 0 ? std::max(0.0, a) / b : 0);
    auto txt = g.makeText(js::numberText(a) + "/" + js::numberText(b), 14 * s, 0, TextAlign::Center);
    txt->name = "xp";
    txt->setPosition(g.rows.contentX(), 14 * s);
    idle_->insert(txt);
    g.ostrel.addOutline(txt);
}

// Builds the look of a running order and hides the idle one. `orderShown_` makes `refresh` call
// this once per order; after that only the bar, the text and the buttons change.
void CrafterRow::buildOrderLook()
{
    Game& g = *game_;
    const double s = g.layout.scale;
    json& rec = *save();
    if (order_) order_->removeSelf();
    order_ = newGroup(view_);
    order_->name = "order";
    const int id = cr::orderItem(rec).value_or(0);
    g.rows.addAvatar(order_, g.ipath + "item_" + std::to_string(id) + ".png", 2, "_bg.png");
    // The bar spans the content column under the title; the buttons sit below it on the right.
    const double w = g.rows.rowW() - 2 * MainRows::avaDeltaX * s - 16 * s;
    bar_ = g.ostrel.add_bar(order_, "gui/kv_bar1", w, std::nullopt, 0.95f, 0.72f, 0.2f);
    bar_->view->setPosition(g.rows.contentX(), -4 * s);
    batch_ = g.makeText("", 16 * s, 0, TextAlign::Left);
    batch_->name = "batch";
    batch_->anchorX = 0;
    batch_->setPosition(g.rows.contentX() - w / 2, 24 * s);
    order_->insert(batch_);
    // The buttons are older than the order group, which would lie over them. Inserting them again
    // puts them above it, and the relocate mark then goes on top of all.
    view_->insert(minus_);
    view_->insert(stop_);
    view_->insert(plus_);
    view_->insert(collect_);
    if (mark_) mark_->toFront();
    if (idle_) idle_->isVisible = false;
    if (badge_) badge_->isVisible = false;
    orderShown_ = true;
    // No progress value has been drawn yet; -1 makes the next `refresh` draw the bar even when
    // progress is 0.
    lastP_ = -1;
}

// Touches only the display, never the record, so the caller has to end the order itself. Clearing
// `orderShown_` lets the next order build its look, and the title changes back from the "ready"
// text to the crafter's name.
void CrafterRow::showIdle()
{
    if (order_) order_->removeSelf();
    order_.reset();
    bar_.reset();
    batch_.reset();
    orderShown_ = false;
    for (auto* b : {&minus_, &stop_, &plus_, &collect_})
        if (*b) (*b)->isVisible = false;
    if (idle_) idle_->isVisible = true;
    if (title_ && title_->text) {
        title_->text->setText(game_->get_name(tag_));
        title_->rescale();
    }
}

// Builds the row once, centred on a slot of height `wndItemH` that starts at `y`. The closing
// `refresh` needs the buttons, the mark and the tap button to exist; it also switches a record
// with an order straight to the order look.
void CrafterRow::build(double y)
{
    Game& g = *game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    json& rec = *save();
    view_ = newGroup(owner_->list_);
    view_->name = "crafter:" + tag_;
    view_->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 2);
    g.rows.addItemBG(view_);
    tap_ = Rect::make(g.rows.rowW(), g.rows.rowH());
    tap_->setFillColor(0, 0, 0, 0);
    tap_->name = "tap";
    view_->insert(tap_);
    title_ = g.rows.addLabel(view_, g.get_name(tag_), MainRows::itemTitleSize);
    title_->addOutline();

    // 1. and 2. Missing fields, then at most one level.
    if (!js::has(rec, "lvl")) rec["lvl"] = 1;
    if (!js::has(rec, "xp")) rec["xp"] = 0;
    // Settled before `buildIdle`, so the avatar and the bar already show the new level. The check
    // belongs to building a row, so experience gained while the row stands takes effect at the
    // next rebuild.
    if (cr::levelCheck(rec)) {
        if (g.rulesmc) g.rulesmc->ifRefresh();
        g.addMat("diamonds", 1);
        g.show_msg(g.get_txt("level_up") + ": " + g.get_name(tag_) + ", +1 " + g.get_txt("diamond"));
        g.saveGame("crafter_lvlup");
    }
    // 3. The idle look.
    buildIdle();

    const double rx = g.rows.rowW() / 2;
    // Minus and stop share one spot, as do plus and collect, so of each pair one should be visible
    // at a time; `cr::batchButtons` decides which.
    minus_ = batchButton("minus", "kv_btn1_teal", "image/gui/kv_btn_ico_minus.png", rx - 78 * s, &ScrCrafters::minus);
    stop_ = batchButton("stop", "kv_btn1_red", "image/gui/kv_btn_ico_close.png", rx - 78 * s, &ScrCrafters::stop);
    plus_ = batchButton("plus", "kv_btn1_teal", "image/gui/kv_btn_ico_plus.png", rx - 30 * s, &ScrCrafters::plus);
    collect_ = batchButton("collect", "kv_btn1_green", "image/gui/kv_btn_ico_ready.png", rx - 30 * s,
                           &ScrCrafters::collect);
    if (auto m = g.ostrel.pixelImage("image/gui/kv_red_relocate.png")) {
        m->setScale(s, s);
        m->setPosition(rx - 22 * s, -g.rows.rowH() / 2 + 20 * s);
        m->name = "relocate";
        view_->insert(m);
        mark_ = m;
    }

    // 5. The craftable badge.
    int craftable = 0;
    // Each item is tested alone against the full stock. With 5 wood and two items that need 5
    // each, the badge says 2 although only one of them can be made.
    for (int id : kind_->items)
        if (const json* item = g.itemsData.getItem(static_cast<double>(id)))
            if (cr::matsInStock(js::get(*item, "mats") ? *js::get(*item, "mats") : json(),
                                [&g](const std::string& m, double n) { return g.checkMat(m, n); }))
                ++craftable;
    if (craftable > 0)
        badge_ = g.face.addNotification(view_, -rx + 12 * s, -g.rows.rowH() / 2 + 12 * s, double(craftable));

    // 6. The tap area.
    tapBtn_ = iniBtn(g, tap_, g.rows.rowW(), g.rows.rowH(), view_);
    ScrCrafters* owner = owner_;
    const size_t index = index_;
    tapBtn_->act = [owner, index] {
        if (!owner->relocate) owner->openOrder(index);
    };
    tapBtn_->lockedX = true;
    // Weak pointers keep the button's handlers from holding the groups of a row that has been
    // rebuilt.
    std::weak_ptr<Group> wview = view_;
    std::weak_ptr<Rect> wtap = tap_;
    tapBtn_->onPick = [wview] {
        if (auto v = wview.lock()) v->toFront();
    };
    // The pointer layer moves the tap area; the whole row follows it.
    tapBtn_->onMove = [wview, wtap] {
        auto v = wview.lock();
        auto t = wtap.lock();
        if (!v || !t) return;
        // The drag offset passes from the tap area to the row and is then cleared. A move of 12
        // leaves the row 12 lower and the tap area at 0, still centred in it; without the reset
        // the same offset would be added again on the next move.
        v->y += t->y;
        t->y = 0;
    };
    tapBtn_->onDrop = [owner] { owner->dropRow(); };
    g.links["crafters_" + tag_] = tap_;

    // 4. Up to date with the record.
    refresh();
}

// Brings the display in line with the record and may be called every frame, so the bar and the
// text are touched only when they differ. It moves from the idle look to the order look but not
// back; that takes `showIdle`.
void CrafterRow::refresh()
{
    json* recp = save();
    if (!recp || !view_) return;
    json& rec = *recp;
    Game& g = *game_;
    const bool order = cr::hasOrder(rec);
    // 1. A finished unit.
    if (order && !js::flag(rec, "ready") && js::num(rec, "p") >= 100) {
        // Progress can jump past 100 between two turns, so it is cut to 100 before the unit is
        // booked. `complete` calls `refresh` again, which does the remaining steps with the new
        // state.
        rec["p"] = 100;
        complete();
        return;
    }
    // 3. The order look, once.
    if (order && !orderShown_) buildOrderLook();
    if (order && bar_) {
        const double p = js::num(rec, "p");
        if (p != lastP_) {
            // The bar takes a share, so progress 45 gives 0.45, and a negative progress draws as
            // empty.
            bar_->refresh(std::max(0.0, p) / 100);
            lastP_ = p;
        }
    }
    // 4. and 5. Batch text and buttons.
    const auto b = cr::batchButtons(rec);
    if (batch_) {
        const std::string t = order && !js::flag(rec, "ready") ? cr::batchText(rec) : "";
        if (batch_->text() != t) batch_->setText(t);
    }
    if (minus_) minus_->isVisible = b.minus;
    if (stop_) stop_->isVisible = b.stop;
    if (plus_) plus_->isVisible = b.plus;
    if (collect_) collect_->isVisible = b.collect;
    // 6. Relocate mark.
    if (mark_) mark_->isVisible = owner_->relocate;
    // 7. Taps only while idle (or to drag in relocate mode).
    if (tapBtn_) {
        // In relocate mode a row with an order can be dragged too. Otherwise a running order
        // blocks the tap with a fixed true, and the other branch has to put the default rule back
        // once the order is gone.
        tapBtn_->dragable = owner_->relocate;
        if (order && !owner_->relocate) tapBtn_->disabled = true;
        else tapBtn_->disabled = defaultDisabledRule(g);
    }
}

void CrafterRow::complete()
{
    json* recp = save();
    if (!recp) return;
    json& rec = *recp;
    Game& g = *game_;
    // A true result means that the whole batch is done: the title then says so, and the
    // bottom-menu badge counts one more. On false the batch goes on with its next unit.
    if (cr::completeUnit(rec, g.getSeconds())) {
        if (title_ && title_->text) {
            title_->text->setText(g.get_txt("ready"));
            title_->rescale();
        }
        owner_->craftersbtn_refresh();
        if (collect_) g.links["crafters_complete_" + tag_] = collect_;
    }
    refresh();
    g.saveGame("crafting_complete");
}

// ---- The window -----------------------------------------------------------------------------------

ScrCrafters::ScrCrafters(Game& game) : game_(game), wnd_(game.craftersmc)
{
    list_ = wnd_->addScrollableGroup()->group;
    wnd_->refresh = [this] { refresh(); };
    wnd_->onHandler = [this](const json&) { refresh(); };
    wnd_->offHandler = [this] {
        // Closing the window ends relocate mode, so it does not open again with its taps turned
        // off.
        if (relocate) setRelocate(false);
    };
    wnd_->turn = [this](double seconds) { turn(seconds); };
    Game& g = game_;
    // Captures the game and not the window, since the hook is stored outside this object.
    g.kavor.calcPets = [&g] {
        auto petString = [&g](const std::string& kind) -> std::optional<std::string> {
            const double lvl = g.kavor.getPetLvl ? g.kavor.getPetLvl(kind) : 0;
            if (!(lvl >= 1 && lvl <= 5)) return std::nullopt;
            const json* pet = js::object(g.kavor.petsData, kind);
            const json* prms = pet ? js::list(*pet, "prms") : nullptr;
            // Levels start at 1 and the list at 0, so level 3 reads the third entry, `prms[2]`. A
            // level outside 1 to 5 or a list that is too short gives no text.
            const size_t i = static_cast<size_t>(lvl) - 1;
            if (!prms || i >= prms->size()) return std::nullopt;
            return js::asText((*prms)[i]);
        };
        cr::calcPets(g.login, petString, [&g](const std::string& line) { g.print(line); });
    };
}

ScrCrafters::~ScrCrafters() = default;

// A tag decides alone, even when the catalogue does not know it; the place counts only for a
// record without a tag. `refresh` then writes the tag down, so that moving the record later cannot
// change its kind.
const CrafterKind* ScrCrafters::kindOf(const json& record, size_t index) const
{
    const auto& kinds = game_.kavor.craftersList;
    if (!record.is_object()) return nullptr;
    if (auto tag = js::optText(record, "tag")) return game_.kavor.getCrafterByTag(*tag);
    return index < kinds.size() ? &kinds[index] : nullptr;
}

// The whole window is rebuilt, because the add row is made without a button in this mode.
void ScrCrafters::setRelocate(bool on)
{
    relocate = on;
    refresh();
}

void ScrCrafters::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    wnd_->addBG();
    wnd_->addTitle("crafters");
    wnd_->addX();
    wnd_->addO([this] { setRelocate(!relocate); }, {"kv_red_relocate.png", "kv_red_relocate_.png"},
               [this] { return relocate; });
    // Destroys every row: a `CrafterRow` pointer taken before this call must not be used after it.
    rows_.clear();
    cleanGroup(list_);
    double y = L.wndTitleY + L.wndTitleD;
    if (json* list = crafterList(g)) {
        for (size_t i = 0; i < list->size(); ++i) {
            json& rec = (*list)[i];
            if (!rec.is_object()) continue;
            if (!js::has(rec, "lvl")) rec["lvl"] = 1;
            if (!js::has(rec, "p")) rec["p"] = 0;
            const CrafterKind* kind = kindOf(rec, i);
            // A kind this build does not know keeps its record (and its paid order).
            if (!kind) continue;
            // `CrafterRow::save` compares this tag, so it has to be in the record before the row
            // is built.
            rec["tag"] = kind->tag;
            // The row gets the record's place in `crafters`, which is not its place in `rows_`
            // once a record has been skipped.
            auto row = std::make_unique<CrafterRow>(*this, i, *kind);
            rows_.push_back(std::move(row));
            rows_.back()->build(y);
            y += L.wndItemH;
        }
    }
    buildAddRow(y);
    wnd_->refreshScroll();
}

void ScrCrafters::buildAddRow(double y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    auto row = newGroup(list_);
    row->name = "add";
    const double h = (L.wndItemH - 4 * s) / 2;
    row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 4);
    g.ostrel.add_bg(row, "kv_2", g.rows.rowW(), h, true);
    if (auto plus = g.ostrel.pixelImage("image/gui/kv_plus.png")) {
        plus->setScale(s, s);
        row->insert(plus);
    }
    // New crafters cannot be added while rows are being moved, so the row turns gray and gets no
    // button.
    if (relocate) {
        g.ostrel.setGroupGray(row, true);
        return;
    }
    auto b = iniBtn(g, row, g.rows.rowW(), h);
    b->act = [&g] {
        if (g.addcraftersmc) g.addcraftersmc->on();
    };
    g.links["crafters_add"] = row;
}

// Moves progress only for orders still in work; idle and ready records are passed over. Storing
// the number comes first, since the row's `refresh` reads it from the record and books the unit at
// 100.
void ScrCrafters::turn(double seconds)
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        CrafterRow& row = *rows_[i];
        json* rec = row.save();
        if (!rec || !cr::hasOrder(*rec) || js::flag(*rec, "ready")) continue;
        // Progress comes from the clock when the record allows it; otherwise it grows by 1 per
        // call, say from 45 to 46.
        if (auto p = cr::progressAt(*rec, seconds)) storeNum((*rec)["p"], *p);
        else storeNum((*rec)["p"], js::num(*rec, "p") + 1);
        row.refresh();
        // A completion can rebuild nothing here, but stay safe if a hook did.
        if (i >= rows_.size()) break;
    }
}

// Compares addresses, so the pointer must come from the present list. A record without a row gives
// null.
CrafterRow* ScrCrafters::rowOf(const json* record) const
{
    for (const auto& r : rows_)
        if (r->save() == record) return r.get();
    return nullptr;
}

void ScrCrafters::craftersbtn_refresh()
{
    Game& g = game_;
    auto& badge = g.face.badgeOf(*wnd_);
    // The old badge is removed before the count is known, so a count of 0 leaves none behind. When
    // the menu has no spot for it, the number is still kept in `nval`.
    if (badge.notification) badge.notification->removeSelf();
    badge.notification.reset();
    const json* list = crafterList(g);
    const double n = list ? cr::readyCount(*list) : 0;
    badge.nval = n;
    if (n <= 0) return;
    auto at = g.face.botBadgePoint("crafters");
    if (!at) return;
    badge.notification = g.face.addNotification(g.mainGroup.view, at->x, at->y, n);
}

// ---- Batch buttons --------------------------------------------------------------------------------

namespace {

// Null when there is no order, the item is not in the catalogue or it lists no materials.
const json* itemMats(Game& g, const json& rec)
{
    auto id = cr::orderItem(rec);
    const json* item = id ? g.itemsData.getItem(static_cast<double>(*id)) : nullptr;
    return item ? js::object(*item, "mats") : nullptr;
}

} // namespace

// Adds one unit to a running batch and pays for it at once. Ready and fixed orders are refused.
void ScrCrafters::plus(size_t index)
{
    json* list = crafterList(game_);
    if (!list || index >= list->size()) return;
    json& rec = (*list)[index];
    if (!cr::hasOrder(rec) || js::flag(rec, "ready") || cr::isFixedOrder(rec)) return;
    const json* mats = itemMats(game_, rec);
    const json none = json::object();
    const json& m = mats ? *mats : none;
    // All materials are checked before the first is taken. If a unit needs 2 wood and 1 iron and
    // there is no iron, the wood stays in stock.
    if (!cr::matsInStock(m, [this](const std::string& id, double n) { return game_.checkMat(id, n); })) return;
    for (auto it = m.begin(); it != m.end(); ++it) game_.removeMat(it.key(), js::asNum(*it).value_or(0));
    rec["timesmax"] = js::num(rec, "timesmax", 1) + 1;
    if (CrafterRow* row = rowOf(&rec)) row->refresh();
    game_.saveGame("crafting_plus");
}

// Takes one unit off the batch and gives its materials back; a `timesmax` of 3 becomes 2.
void ScrCrafters::minus(size_t index)
{
    json* list = crafterList(game_);
    if (!list || index >= list->size()) return;
    json& rec = (*list)[index];
    if (!cr::hasOrder(rec) || js::flag(rec, "ready") || !cr::canMinus(rec)) return;
    if (const json* mats = itemMats(game_, rec))
        for (auto it = mats->begin(); it != mats->end(); ++it) game_.addMat(it.key(), js::asNum(*it).value_or(0));
    rec["timesmax"] = js::num(rec, "timesmax", 1) - 1;
    if (CrafterRow* row = rowOf(&rec)) row->refresh();
    game_.saveGame("crafting_minus");
}

// Ends the order and returns the materials of one unit. The refund has to come before `item_id` is
// erased, because `itemMats` finds the recipe through the ordered item.
void ScrCrafters::stop(size_t index)
{
    json* list = crafterList(game_);
    if (!list || index >= list->size()) return;
    json& rec = (*list)[index];
    if (!cr::hasOrder(rec) || js::flag(rec, "ready") || !cr::canStop(rec) || cr::isFixedOrder(rec)) return;
    if (const json* mats = itemMats(game_, rec))
        for (auto it = mats->begin(); it != mats->end(); ++it) game_.addMat(it.key(), js::asNum(*it).value_or(0));
    rec["ready"] = false;
    rec.erase("item_id");
    game_.facemc.refresh();
    craftersbtn_refresh();
    if (CrafterRow* row = rowOf(&rec)) {
        row->showIdle();
        row->refresh();
    }
    game_.saveGame("crafting_stop");
}

// Works on ready orders only. The item, the quality and the counts are read and the goods handed
// out while the record still describes the order; only then is it cleared.
void ScrCrafters::collect(size_t index)
{
    Game& g = game_;
    json* list = crafterList(g);
    if (!list || index >= list->size()) return;
    json& rec = (*list)[index];
    if (!cr::isReady(rec)) return;
    // The row is used before `ifRefresh`, which can rebuild the window and destroy it.
    if (CrafterRow* row = rowOf(&rec)) row->showIdle();
    const int id = *cr::orderItem(rec);
    const json* item = g.itemsData.getItem(static_cast<double>(id));
    auto quality = js::optNum(rec, "quality");
    const double timesmax = js::num(rec, "timesmax", 1);
    // With `valuernd` each piece is added alone with its own random value, from 90 to 110 when the
    // record sets no limits. `maxItemsAdded` bounds the loop; a negative count gives nothing.
    if (js::flag(rec, "valuernd")) {
        const auto times = static_cast<long long>(std::max(0.0, js::num(rec, "times")));
        const auto lo = static_cast<long long>(js::num(rec, "valuerndmin", 90));
        const auto add = static_cast<long long>(std::max(0.0, js::num(rec, "valuerndadd", 20)));
        for (long long i = 0; i < times && i < Economy::maxItemsAdded; ++i)
            g.addItem(id, 1, quality, double(g.random().range(lo, lo + add)), &rec);
    } else {
        g.addItem(id, js::num(rec, "times"), quality, js::optNum(rec, "value"), &rec);
    }
    storeNum(g.login["crafted"], js::num(g.login, "crafted") + timesmax);
    g.ostrelAnalytics->logevent("item_flow", {{"event_type", "create"},
                                              {"item_name", id},
                                              {"item_type", item ? js::text(*item, "rtype") : ""},
                                              {"count", timesmax}});
    json& seen = js::ensureObject(g.login, "unlocked_prms");
    if (item)
        for (const auto& p : perkDescParserEx(js::text(*item, "prms"))) seen[p.key] = true;
    rec["ready"] = false;
    rec.erase("item_id");
    if (g.invmc) g.invmc->ifRefresh();
    wnd_->ifRefresh();
    g.facemc.refresh();
    craftersbtn_refresh();
    // An open hero sheet counts the inventory items that fit its empty slots, so it is redrawn
    // too.
    if (g.dressmc && g.dressmc->isVisible() && g.dressmc->refresh) g.dressmc->refresh();
    g.saveGame("crafting_collect");
}

void ScrCrafters::openOrder(size_t index)
{
    Game& g = game_;
    json* list = crafterList(g);
    if (!list || index >= list->size()) return;
    json& rec = (*list)[index];
    if (cr::hasOrder(rec) || relocate) return;
    CrafterRow* row = rowOf(&rec);
    const CrafterKind* kind = kindOf(rec, index);
    // Everything is checked before the workshop closes, so a failed check leaves the player where
    // they were.
    if (!row || !kind || !g.scrOrderItem) return;
    wnd_->off(false);
    g.ordermc->on();
    g.scrOrderItem->refreshEx(kind->items, index, *kind);
    g.saveGame("crafting_order_open");
}

// ---- Relocate mode --------------------------------------------------------------------------------

void ScrCrafters::dropRow()
{
    // Runs when a dragged row is let go and makes the list follow the order on screen.
    Game& g = game_;
    json* list = crafterList(g);
    if (!list) return;
    std::vector<std::pair<double, size_t>> shown;
    for (const auto& r : rows_)
        if (r->save() && r->view()) shown.emplace_back(r->view()->y, r->index());
    // Sorts by height, then by old place. With rows 0, 1, 2 at 100, 200, 300 and row 2 dropped at
    // 140, the new order is 0, 2, 1.
    std::stable_sort(shown.begin(), shown.end());
    json out = json::array();
    std::vector<bool> taken(list->size(), false);
    for (const auto& [y, i] : shown) {
        out.push_back((*list)[i]);
        taken[i] = true;
    }
    // Records without a row (kinds this build does not know) keep their data, at the end.
    for (size_t i = 0; i < list->size(); ++i)
        if (!taken[i]) out.push_back((*list)[i]);
    *list = std::move(out);
    // Until the rebuild below runs, the rows still hold their old places; `save()` gives null
    // wherever the tag there no longer matches.
    g.saveGame("crafters_relocate");
    // The drop runs inside the pointer layer's callback of a row's button; rebuild after it.
    g.runtime().timers.after(0, [this] { refresh(); });
}

} // namespace kv
