/*
 * Keeps a table of the town's buildings and draws from it a window with two lists: buildings to
 * open, and tick boxes that put a building's button in the bottom menu. The constructor queues the
 * table and button steps for start-up; until buildTable() has run, lookups find nothing and
 * refresh() draws bare headings. A tap on a row finds its record by tag and either switches the
 * building's window or flips its `cnfg_bot_` choice in the save. Whether a button exists is read
 * from the live `links` entry, not from the save.
 */
#include "toolkit/scrShortcuts.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainFace.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"
#include "toolkit/scrWnd.h"

#include <algorithm>
#include <cmath>

namespace kv {

ScrShortcuts::ScrShortcuts(Game& game) : game_(game)
{
    wnd_ = game_.newWnd("shortcutsmc");
    wnd_->off();
    game_.putSceneFirst(wnd_);
    list_ = wnd_->addScrollableGroup();
    wnd_->onHandler = [this](const json&) { refresh(); };
    wnd_->refresh = [this] { refresh(); };

    // The table step is queued ahead of the button step, because addBotButtons() walks the table
    // that buildTable() fills.
    game_.kavor.loadingArr.push_back([this] { buildTable(); });
    game_.kavor.loadingArr.push_back([this] { addBotButtons(); });

    // Returns a copy of tag and parent rather than a pointer into `table_`, which a rebuild would
    // leave dangling.
    game_.getWndShortcutObjByWnd = [this](const Wnd& w) -> std::optional<Game::WndShortcut> {
        const ShortcutRecord* rec = getWndShortcutObjByWnd(&w);
        if (!rec) return std::nullopt;
        return Game::WndShortcut{rec->tag, rec->parent};
    };
    game_.face.shortcutOrder = [this] {
        std::vector<std::string> tags;
        // Empty before the table is built; afterwards it also names buildings without a window.
        if (built_)
            for (const auto& r : table_) tags.push_back(r.tag);
        return tags;
    };
    game_.face.showLockedInfo = [this](const std::string& tag) { showLockedInfo(tag); };
}

// ---- The table ------------------------------------------------------------------------------------

void ScrShortcuts::buildTable()
{
    // Window pointers are copied from the game here, so the windows must exist before this step;
    // one made later would stay null in its record.
    Game& g = game_;
    // Clearing first keeps the ids at 1 to 14 if the step runs again, but it invalidates record
    // pointers handed out earlier.
    table_.clear();
    auto add = [&](const char* tag, Wnd* wnd, Wnd* parent = nullptr, std::optional<ShortcutInfo> info = std::nullopt) {
        ShortcutRecord r;
        r.id = int(table_.size()) + 1;
        r.tag = tag;
        r.wnd = wnd;
        r.parent = parent;
        r.info = std::move(info);
        table_.push_back(std::move(r));
    };
    add("barrack", g.roosmc);
    add("tavern", g.mercsmc, g.roosmc);
    add("castle", g.castlemc, nullptr, ShortcutInfo{"castle", {"kv_castle_hint", "", "question_resets_yes"}});
    add("quests", g.questsmc);
    add("outland", g.outlandmc, nullptr,
        ShortcutInfo{"outland",
                     {"outland_hint", "", "require_castle", "require_expedition", "question_resets_no"}});
    add("arena", g.arenamc, nullptr,
        ShortcutInfo{"arena", {"arenaunlock_hint", "", "require_castle", "require_arena", "question_resets_no"}});
    add("slaves", g.slavesmc, g.arenamc);
    add("crafters", g.craftersmc);
    add("workshop", g.addcraftersmc, g.craftersmc);
    add("goals", g.goalsmc);
    add("inventory", g.invmc);
    add("prestige", g.prestigemc, nullptr,
        ShortcutInfo{"prestige", {"prestige_hint", "", "require_castle", "question_resets_yes"}});
    // With the option off the altar keeps its record with a null window, so the guild stays at id
    // 14 and refresh() draws no altar row.
    add("altar", g.build.options_gamealtar_on ? g.altarmc : nullptr);
    add("guild", g.guildmc);
    built_ = true;
}

void ScrShortcuts::addBotButtons()
{
    Game& g = game_;
    // The live-button test keeps a second run from adding a button twice.
    for (const auto& r : table_)
        if (r.wnd && js::flag(g.login, "cnfg_bot_" + r.tag) && !hasBotButton(r.tag)) g.face.addItem(r.tag, r.wnd);
    g.face.refreshBot();
    g.face.resizeBotMenu();
}

const ShortcutRecord* ScrShortcuts::getWndShortcutObjByWnd(const Wnd* wnd) const
{
    // The null test matters because a record may have a null window itself: with the altar
    // switched off, a null argument would match it. The returned pointer lasts until the next
    // buildTable().
    if (!built_ || !wnd) return nullptr;
    for (const auto& r : table_)
        if (r.wnd == wnd) return &r;
    return nullptr;
}

const ShortcutRecord* ScrShortcuts::getWndShortcutObjByTag(const std::string& tag) const
{
    if (!built_) return nullptr;
    for (const auto& r : table_)
        if (r.tag == tag) return &r;
    return nullptr;
}

bool ScrShortcuts::hasBotButton(const std::string& tag) const
{
    // `links` holds weak references, so an entry can outlive its button; it counts only while the
    // object is alive and not removed.
    auto it = game_.links.find("bot_" + tag);
    if (it == game_.links.end()) return false;
    auto o = it->second.lock();
    return o && !o->isRemoved();
}

void ScrShortcuts::restoreBotItem(const std::string& tag)
{
    const ShortcutRecord* rec = getWndShortcutObjByTag(tag);
    if (!rec || !rec->wnd || hasBotButton(tag)) return;
    if (!js::flag(game_.login, "cnfg_bot_" + tag)) return;
    game_.face.addItem(tag, rec->wnd);
}

std::pair<std::string, std::vector<std::string>> ScrShortcuts::infoTexts(const ShortcutRecord& rec) const
{
    std::pair<std::string, std::vector<std::string>> out;
    if (!rec.info) return out;
    out.first = game_.get_txt(rec.info->tag);
    // An empty key skips the lookup and becomes a blank line: the castle's three keys give text,
    // blank, text.
    for (const auto& k : rec.info->txts) out.second.push_back(k.empty() ? std::string() : game_.get_txt(k));
    return out;
}

void ScrShortcuts::showLockedInfo(const std::string& tag)
{
    const ShortcutRecord* rec = getWndShortcutObjByTag(tag);
    if (!rec || !rec->info || !game_.modalBox) return;
    auto [title, lines] = infoTexts(*rec);
    game_.modalBox->showSquareWnd(title, lines);
}

// ---- The window ---------------------------------------------------------------------------------------

void ScrShortcuts::writeDerivedUnlocks()
{
    json& unlocks = js::ensureObject(game_.login, "unlocks");
    // A `questlvlmax` of 10 makes the tower flag true and 9 makes it false; with no number in the
    // save the key is erased.
    if (auto q = js::optNum(game_.login, "questlvlmax")) unlocks["tower"] = *q >= 10;
    else unlocks.erase("tower");
    // The slave market and prestige open together with the arena and the castle.
    auto copy = [&](const char* to, const char* from) {
        // A missing or null source erases the target, so a flag copied earlier does not linger.
        if (const json* v = js::get(unlocks, from); v && !v->is_null()) unlocks[to] = *v;
        else unlocks.erase(to);
    };
    copy("slaves", "arena");
    copy("prestige", "castle");
}

double ScrShortcuts::heading(const std::string& key, double y)
{
    const Layout& L = game_.layout;
    const double s = L.scale;
    auto t = game_.makeText(game_.get_txt(key), 14 * s, 0, TextAlign::Center);
    t->name = "heading:" + key;
    // Long text shrinks a point at a time to fit between the side margins, stopping at 5 even if
    // it is still too wide.
    const double maxW = L.wndW - 2 * L.wndInnerW * s;
    while (t->width() > maxW && t->size() > 5) t->setSize(std::max(5.0, t->size() - 1));
    // Whole below the part of the clip that the mask hides, and never taller than its band.
    y = std::max(y, wnd_->listTop() + 2 * s);
    // With wndItemH 90, scale 1 and text 20 high the band is max(30, 24) = 30: the text is centred
    // 15 below its top, and the returned y + 30 is where the next row starts.
    const double h = std::max(L.wndItemH / 3, t->height() + 4 * s);
    t->setPosition(0, y + h / 2);
    list_->group->insert(t);
    game_.ostrel.addOutline(t);
    return y + h;
}

std::shared_ptr<Group> ScrShortcuts::halfRow(const ShortcutRecord& rec, double y, bool check)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    const double sbw = g.rows.scrollbarW();
    const double w = L.wndW - L.wndInnerW * s - sbw;
    // Two half rows share one item height: with wndItemH 100 and scale 1 a row is 48 high, centred
    // 25 below y, and the next starts 50 lower, which leaves a gap of 2.
    const double h = (L.wndItemH - 4 * s) / 2;
    auto row = newGroup(list_->group);
    row->name = std::string(check ? "config_" : "open_") + rec.tag;
    row->setPosition(-sbw / 2, y + L.wndItemH / 4);
    g.ostrel.add_bg(row, "kv_2", w, h, true);

    // Label start for a row whose icon does not load; a loaded icon replaces it with its own right
    // edge plus a gap.
    double labelX = -w / 2 + 34 * s + 16 * s;
    if (auto icon = g.ostrel.pixelImage("image/buildingsIco/" + rec.tag + ".png")) {
        // Icons stay within the row's height.
        double k = s;
        // A 60 high icon in a 48 high row at scale 1 gets k = 44 / 60, about 0.73.
        if (icon->height() * k > h - 4 * s && icon->height() > 0) k = (h - 4 * s) / icon->height();
        icon->setScale(k, k);
        icon->x = -w / 2 + 34 * s;
        row->insert(icon);
        labelX = icon->x + icon->width() * k / 2 + 8 * s;
    }
    double right = w / 2 - 8 * s;
    if (check) {
        const double cx = w / 2 - 34 * s;
        auto bot = g.ostrel.pixelImage("image/gui/check_bot.png");
        auto top = g.ostrel.pixelImage("image/gui/check_top.png");
        for (auto& img : {bot, top}) {
            if (!img) continue;
            img->setScale(s / 2, s / 2);
            img->x = cx;
            row->insert(img);
        }
        if (top) top->alpha = hasBotButton(rec.tag) ? 0.95 : 0.15;
        right = cx - 20 * s;
        // The box is drawn at s / 2, so width * s / 4 is half its drawn width: a picture 80 wide
        // at scale 1 ends the label 28 left of cx.
        if (bot) right = cx - bot->width() * s / 4 - 8 * s;
    }
    auto label = g.makeText(g.get_txt(rec.tag), 18 * s);
    label->name = "label";
    label->anchorX = 0;
    label->x = labelX;
    while (label->width() > right - labelX && label->size() > 5) label->setSize(std::max(5.0, label->size() - 1));
    row->insert(label);
    g.ostrel.addOutline(label);

    auto b = iniBtn(g, row, w, h);
    const std::string tag = rec.tag;
    // Captures the tag, not `rec`, which refers into `table_`; the lookup finds the record as it
    // stands at the tap.
    b->act = [this, tag, check] {
        const ShortcutRecord* r = getWndShortcutObjByTag(tag);
        if (!r) return;
        if (check) toggleBotButton(*r);
        else openFromHere(*r);
    };
    // Held weakly, so this index does not keep a row alive once refresh() has cleared the list.
    rows_.emplace_back(std::string(check ? "config" : "open") + ":" + rec.tag, row);
    return row;
}

void ScrShortcuts::openFromHere(const ShortcutRecord& rec)
{
    if (!rec.wnd) return;
    game_.face.closeHangs();
    // Set before the switch, so the window already carries the mark when it opens or closes.
    rec.wnd->__shortcutted = true;
    rec.wnd->switch_();
}

void ScrShortcuts::toggleBotButton(const ShortcutRecord& rec)
{
    // Needs a record with a window; refresh() draws configuration rows for no others. `rec` lives
    // in `table_`, so it survives the refresh() below, which discards the tapped row.
    Game& g = game_;
    const std::string key = "cnfg_bot_" + rec.tag;
    if (hasBotButton(rec.tag)) {
        g.face.removeItem(rec.tag);
        g.login[key] = false;
    } else {
        g.login[key] = true;
        g.face.addItem(rec.tag, rec.wnd);
    }
    g.face.refreshBot();
    // Must follow the button change, since both sections are drawn from hasBotButton().
    refresh();
    g.face.resizeBotMenu();
    g.saveGame("shortcuts_update");
}

void ScrShortcuts::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    wnd_->addBG();
    wnd_->addTitle("shortcuts");
    wnd_->addX();
    cleanGroup(list_->group);
    rows_.clear();
    openTags_.clear();
    configTags_.clear();

    // Done before rows are chosen, so the slaves and prestige flags already follow arena and
    // castle when unlocked() is asked.
    writeDerivedUnlocks();
    double y = L.wndTitleY + L.wndTitleD;
    y = heading("shortcuts", y);
    if (built_) {
        for (const auto& r : table_) {
            if (!r.wnd || hasBotButton(r.tag) || !g.face.unlocked(r.tag)) continue;
            halfRow(r, y, false);
            openTags_.push_back(r.tag);
            y += L.wndItemH / 2;
        }
    }
    y = heading("config", y);
    if (built_) {
        for (const auto& r : table_) {
            // Locked buildings are listed here too, so a button can be chosen before its building
            // opens.
            if (!r.wnd) continue;
            halfRow(r, y, true);
            configTags_.push_back(r.tag);
            y += L.wndItemH / 2;
        }
    }
    wnd_->refreshScroll();
}

std::shared_ptr<Group> ScrShortcuts::row(const std::string& section, const std::string& tag) const
{
    // A row that a later refresh() cleared is passed over even if a caller still holds it.
    for (const auto& [name, weak] : rows_)
        if (name == section + ":" + tag)
            if (auto r = weak.lock(); r && !r->isRemoved()) return r;
    return nullptr;
}

} // namespace kv
