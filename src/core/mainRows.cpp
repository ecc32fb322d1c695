/*
 * Builds the parts that list rows and cards are made of: titles, avatars, price tags, effect cells
 * and the stat grid, sized from the layout's scale. Titles and avatars are returned as objects
 * whose rescale() places them again after the scale changes, while tags and cells keep the scale
 * they were built with. addItemDesc() and showStats() both assemble their output from paramCell().
 * The grid passes a record through shownStatKeys() to choose entries, statValue() for the number
 * and statHint() for the explanation. Missing hair images are remembered between calls, and
 * effects once shown are recorded in the login.
 */
#include "core/mainRows.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/ostrelShaderMulti.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace kv {

namespace {

// Lowers the text one point at a time while it is wider than w, not below the floor.
void shrinkToWidth(Text& t, double w, double floorSize)
{
    while (t.width() > w && t.size() > floorSize) t.setSize(std::max(floorSize, t.size() - 1));
}

} // namespace

// ---- Title ------------------------------------------------------------------------------------------

void RowTitle::rescale()
{
    if (!text) return;
    const Layout& L = game_->layout;
    const double s = L.scale;
    auto& rows = game_->rows;
    text->setPosition(rows.contentX(), MainRows::itemTitleY * s);
    // Starts again from the wanted size, so a title that was shrunk for a narrow window can grow
    // back in a wide one.
    text->setSize(size_ * s);
    shrinkToWidth(*text, L.wndW - L.wndInnerW * s - 2 * MainRows::avaDeltaX * s - rows.scrollbarW(), 5);
    // Keeps the top edge at the same place whatever size the text ended up with: a height of 30 *
    // s moves nothing, 20 * s moves the centre up by 5 * s.
    text->y += text->height() / 2 - 15 * s;
    // Last, because the outline consists of copies of the text and must be made from its final
    // size and position.
    if (outlined_) addOutline();
}

void RowTitle::visible(bool on)
{
    if (!text) return;
    text->isVisible = on;
    // The outline copies are display objects of their own and would stay on screen if the text
    // alone were hidden.
    for (auto& c : game_->ostrel.outlineCopies(text.get())) c->isVisible = on;
}

void RowTitle::addOutline()
{
    // Remembered even when there is nothing to outline yet, so that a later rescale() adds it.
    outlined_ = true;
    if (!text) return;
    // Old copies go first, so repeated calls do not pile up outlines.
    game_->ostrel.removeOutline(text);
    if (text->isRemoved() || !text->parent()) return;
    game_->ostrel.addOutline(text);
}

void RowTitle::removeOutline()
{
    // Clearing the flag keeps rescale() from bringing the outline back.
    outlined_ = false;
    if (text) game_->ostrel.removeOutline(text);
}

void RowTitle::fitW(double w)
{
    // Can shrink the text but not enlarge it, and lasts until the next rescale(), which starts
    // from size_ again.
    if (text) shrinkToWidth(*text, w, 4);
}

// ---- Avatar -------------------------------------------------------------------------------------------

void RowAvatar::rescale()
{
    const double s = game_->layout.scale;
    if (bg) bg->setScale(2 * s, 2 * s);
    if (picture) picture->setScale(pictureScale * s, pictureScale * s);
    // Rows are centred on 0, so this puts the avatar's centre avaDeltaX * s to the right of the
    // row's left edge.
    if (view) view->setPosition(-game_->rows.rowW() / 2 + MainRows::avaDeltaX * s, 0);
    // Comes after the background has been scaled, since the badge is placed by its shown size.
    placeBadge();
}

void RowAvatar::placeBadge()
{
    if (!lvl_.rect) return;
    const double s = game_->layout.scale;
    // The absolute value keeps the size positive when the image is mirrored by a negative scale.
    const double bw = bg ? bg->width() * std::fabs(bg->xScale) : 0;
    const double bh = bg ? bg->height() * std::fabs(bg->yScale) : 0;
    const double w = 30 * s, h = 26 * s;
    lvl_.rect->setWidth(w);
    lvl_.rect->setHeight(h);
    // Sets the badge into the lower right corner: a 64 by 64 background at scale 1 puts the 30 by
    // 26 badge at (17, 19), its edges flush with the background's.
    lvl_.rect->setPosition(bw / 2 - w / 2, bh / 2 - h / 2);
    if (lvl_.text) {
        lvl_.text->setSize(20 * s);
        lvl_.text->setPosition(lvl_.rect->x, lvl_.rect->y);
    }
}

LvlBadge RowAvatar::addLvl(const std::string& value)
{
    // A row shows one badge, so the earlier pair is removed before the new one is made.
    if (lvl_.rect) lvl_.rect->removeSelf();
    if (lvl_.text) lvl_.text->removeSelf();
    lvl_.rect = Rect::make(30, 26);
    lvl_.rect->setFillColor(0, 0, 0, 0.5f);
    // The rectangle goes in before the text so that the number is drawn on top of it.
    view->insert(lvl_.rect);
    lvl_.text = game_->makeText(value, 20 * game_->layout.scale, 0, TextAlign::Center);
    view->insert(lvl_.text);
    placeBadge();
    return lvl_;
}

// ---- Rows -----------------------------------------------------------------------------------------------

MainRows::MainRows(Game& game) : game_(game) {}

double MainRows::scrollbarW() const
{
    // Without this setting the width is 0, and rows use the full inner width.
    return js::num(game_.kavor.settings, "scrollbarW", 0);
}

double MainRows::rowW() const
{
    const Layout& L = game_.layout;
    return L.wndW - L.wndInnerW * L.scale - scrollbarW();
}

double MainRows::rowH() const
{
    const Layout& L = game_.layout;
    return L.wndItemH - L.wndInnerH * L.scale;
}

double MainRows::contentX() const
{
    // Centre of the text column. The avatar takes 2 * avaDeltaX at the left, which moves the
    // middle of the remaining space right by avaDeltaX; half the window's inner margin is taken
    // off again.
    return (avaDeltaX - Layout::wndInnerW / 2.0) * game_.layout.scale;
}

std::shared_ptr<Frame> MainRows::addItemBG(const std::shared_ptr<Group>& row)
{
    return game_.ostrel.add_bg(row, "kv_2", rowW(), rowH(), true);
}

std::shared_ptr<RowTitle> MainRows::addLabel(const std::shared_ptr<Group>& row, const std::string& text,
                                             std::optional<double> size)
{
    auto t = std::shared_ptr<RowTitle>(new RowTitle(game_, size.value_or(heroTitleSize)));
    // The size given here is provisional: rescale() below sets the wanted one and fits it to the
    // row.
    t->text = game_.makeText(text, 24 * game_.layout.scale, 0, TextAlign::Center);
    t->text->name = "title";
    row->insert(t->text);
    t->rescale();
    return t;
}

std::shared_ptr<RowAvatar> MainRows::addAvatar(const std::shared_ptr<Group>& row, const std::string& path,
                                               double pictureScale, const std::string& bgName)
{
    auto a = std::shared_ptr<RowAvatar>(new RowAvatar(game_));
    a->pictureScale = pictureScale;
    a->view = newGroup(row);
    a->view->name = "avatar";
    a->bg = game_.ostrel.pixelImage(game_.fpath + bgName);
    // Background first, picture second, so the picture lies on top. Either may be missing when its
    // image is not found, and rescale() copes with that.
    if (a->bg) a->view->insert(a->bg);
    a->picture = game_.ostrel.pixelImage(path);
    if (a->picture) a->view->insert(a->picture);
    a->rescale();
    return a;
}

std::shared_ptr<Group> MainRows::addAvaEx(const std::shared_ptr<Group>& group, const json& hero)
{
    auto g = newGroup(group);
    g->name = "face";
    const double s = game_.layout.scale;
    // Unit ids come from saves and other players' heroes: only plain names become paths.
    std::string uid = js::text(hero, "uid");
    // The caller still gets a valid, empty group, so it need not handle null.
    if (!isPlainName(uid)) return g;
    if (auto face = game_.ostrel.pixelImage(game_.fpath + uid + ".png")) {
        face->setScale(2 * s, 2 * s);
        g->insert(face);
    }
    const json* hair = js::get(hero, "hair");
    // Unit types known to have no hair image are skipped here, so the lookup for a missing file is
    // made once per type and not for each hero.
    if (!hair || hair->is_null() || hmissing.count(uid)) return g;
    const std::string path = game_.fpath + uid + "_hair.png";
    std::shared_ptr<Image> img = game_.images().exists(path) ? game_.ostrel.pixelImage(path) : nullptr;
    if (!img) {
        hmissing.insert(uid);
        return g;
    }
    img->setScale(2 * s, 2 * s);
    applyHairTint(game_.fillEffects, *img, *hair);
    g->insert(img);
    return g;
}

PriceTag MainRows::addPriceTag(const std::shared_ptr<Group>& row, const std::string& kind,
                               const std::optional<std::string>& currency, const std::string& amount,
                               std::optional<double> width)
{
    const double s = game_.layout.scale;
    PriceTag t;
    t.w = 114 * s;
    // A given width, already in scaled units, can narrow the tag but not widen it: at scale 1, 80
    // gives 80, 200 stays at 114 and -5 gives 0. Infinite or undefined widths are ignored.
    if (width && std::isfinite(*width) && *width < t.w) t.w = std::max(0.0, *width);
    t.h = 30 * s;
    t.view = newGroup(row);
    t.view->name = "price";
    // The title's offset with its sign turned, so tag and title lie on opposite sides of the row's
    // middle.
    t.view->setPosition(contentX(), -itemTitleY * s);
    t.body = game_.ostrel.add_bg(t.view, kind, t.w, t.h, true);
    t.amount = game_.makeText(amount, 20 * s);
    // With a currency the amount is aligned to the right edge and leaves the left side to the
    // icon; without one it stays centred. The id becomes a path, hence the check for a plain name.
    if (currency && isPlainName(*currency)) {
        t.amount->anchorX = 1;
        t.amount->x = t.w / 2 - 6 * s;
        t.icon = game_.ostrel.pixelImage(game_.mpath + *currency + ".png");
        if (t.icon) {
            t.icon->setScale(s / 2, s / 2);
            t.icon->x = -t.w / 2 + 22 * s;
            t.view->insert(t.icon);
        }
    }
    // Inserted before it is outlined, so that the text has its parent when the copies are made.
    t.view->insert(t.amount);
    game_.ostrel.addOutline(t.amount);
    return t;
}

PriceTag MainRows::addPriceTag(const std::shared_ptr<Group>& row, const std::string& kind,
                               const std::optional<std::string>& currency, double amount,
                               std::optional<double> width)
{
    return addPriceTag(row, kind, currency, js::numberText(amount), width);
}

std::shared_ptr<Group> MainRows::paramCell(const std::shared_ptr<Group>& parent, const std::string& key,
                                           const std::optional<std::string>& value, std::shared_ptr<Image>* iconOut)
{
    const double s = game_.layout.scale;
    auto cell = newGroup(parent);
    cell->name = "prm:" + key;
    std::shared_ptr<Image> icon;
    if (isPlainName(key)) icon = game_.ostrel.pixelImage("image/mini2/" + key + ".png");
    // Covers both a key that is no plain name and one without a picture of its own. If the
    // fallback is missing as well, the cell has no icon and iconOut receives null.
    if (!icon) icon = game_.ostrel.pixelImage("image/mini2/__noico.png");
    if (icon) {
        icon->setScale(s, s);
        icon->x = -16 * s;
        cell->insert(icon);
    }
    // Added after the icon, so the frame is drawn over it, and moved to the same centre.
    auto frame = game_.ostrel.add_bg(cell, "kv_5", 34 * s, 34 * s, false);
    frame->view->x = -16 * s;
    if (value) {
        auto txt = game_.makeText(*value, 16 * s);
        txt->name = "value";
        txt->anchorX = 0;
        txt->x = 6 * s;
        cell->insert(txt);
        game_.ostrel.addOutline(txt);
    }
    if (iconOut) *iconOut = icon;
    return cell;
}

std::vector<std::shared_ptr<Group>> MainRows::addItemDesc(const std::shared_ptr<Group>& row, std::string_view str,
                                                          double quality)
{
    std::vector<std::shared_ptr<Group>> cells;
    auto pairs = perkDescParserEx(str, quality);
    if (pairs.empty()) return cells;
    const Layout& L = game_.layout;
    const double s = L.scale;
    const double n = double(pairs.size());
    // Cells are 72 * s wide at most and share the width beside the avatar when there are too many
    // for that. The return above rules out n = 0.
    const double w = std::min(72 * s, (L.wndW - L.wndInnerW * s - 2 * avaDeltaX * s) / n);
    json& seen = js::ensureObject(game_.login, "unlocked_prms");
    bool glossaryStale = false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& p = pairs[i];
        // Tested before the key is marked as seen; afterwards each effect would look familiar and
        // the glossary would not be refreshed.
        if (!js::flag(seen, p.key)) glossaryStale = true;
        seen[p.key] = true;
        std::shared_ptr<Image> icon;
        auto cell = paramCell(row, p.key, p.value, &icon);
        // Centres the cells on the content column: three cells lie at -w, 0 and w from it, two at
        // -w / 2 and w / 2.
        cell->setPosition(contentX() + w * (double(i + 1) - n / 2 - 0.5), -6 * s);
        if (game_.build.options_desctop && icon) {
            auto b = iniBtn(game_, icon, 40 * s, 40 * s);
            b->hint = game_.get_txt(p.key);
        }
        cells.push_back(cell);
    }
    // Once after the loop, so several new effects cause a single refresh.
    if (glossaryStale && game_.helpitems) game_.helpitems->ifRefresh();
    return cells;
}

// ---- Stat grid --------------------------------------------------------------------------------------------

const std::vector<std::string>& MainRows::defaultStatKeys()
{
    // The order here is the order in which the grid shows the stats.
    static const std::vector<std::string> keys = {"dmg",   "dmg_crit_c", "dmg_crit_v", "vamp",         "stun_c",
                                                  "stun_v", "armor",     "resist",     "dodge",        "block",
                                                  "range", "exp",        "s",          "poison_power", "healing",
                                                  "finisher", "dmg_party"};
    return keys;
}

std::vector<std::string> MainRows::shownStatKeys(const json& record, const std::vector<std::string>& keys)
{
    std::vector<std::string> out;
    for (const auto& k : keys) {
        if (!isPlainName(k)) continue;
        // A missing or non-numeric value drops the stat altogether, even one that would be shown
        // at 0.
        auto v = js::optNum(record, k);
        if (!v) continue;
        // These are shown even at 0. The strength of a critical hit or a stun joins them when its
        // chance is above 0: 150 with a chance of 10 is shown, 150 with a chance of 0 is not.
        bool always = k == "dmg" || k == "armor" || k == "resist" || k == "dodge" ||
                      (k == "dmg_crit_v" && js::num(record, "dmg_crit_c") > 0) ||
                      (k == "stun_v" && js::num(record, "stun_c") > 0);
        if (!always) {
            // Values every unit has by default say nothing.
            if ((k == "dmg_crit_v" && *v == 150) || (k == "stun_v" && *v == 2000) || (k == "healing" && *v == 100))
                continue;
            if (*v == 0) continue;
        }
        out.push_back(k);
    }
    return out;
}

namespace {

// Damage by type (1 to 3) as the grid shows it: the record's damage under its type, plus the
// magic share as type 2.
std::array<double, 4> damages(const json& record)
{
    std::array<double, 4> d{};
    double dmg = js::num(record, "dmg");
    // The type may have been stored as a numeric text; anything else counts as physical.
    double type = 1;
    if (const json* dt = js::get(record, "dmg_type")) {
        if (auto n = js::asNum(*dt)) type = *n;
        else if (auto txt = js::asText(*dt)) {
            char* end = nullptr;
            double v = std::strtod(txt->c_str(), &end);
            // The whole text has to be a number: "2" gives type 2, while "2x" or an empty text
            // stays at 1.
            if (!txt->empty() && end == txt->c_str() + txt->size() && std::isfinite(v)) type = v;
        }
    }
    // Fractions inside the range are cut off, so 2.7 counts as 2; a value outside 1 to 3 becomes
    // 1.
    int t = type >= 1 && type <= 3 ? int(type) : 1;
    d[size_t(t)] = dmg;
    double magic = js::num(record, "magic_dmg");
    if (magic != 0) {
        // Rounded down: 50 damage of type 1 with a magic share of 30 gives 15 extra, so the result
        // holds 50 under type 1 and 15 under type 2.
        double extra = std::floor(dmg * magic / 100);
        if (std::isfinite(extra)) {
            d[2] += extra;
            // Slot 0 belongs to no type; it hands the extra damage to statValue(), which adds it
            // to the base.
            d[0] = extra;
        }
    }
    return d;
}

} // namespace

double MainRows::statValue(const json& record, const std::string& key)
{
    double v = js::num(record, key);
    // For 50 damage with a magic share of 30 the grid shows 50 + 15 = 65, the sum of the parts
    // that statHint() lists.
    if (key == "dmg") return v + damages(record)[0];
    // Stored in milliseconds and shown in seconds, so 2000 becomes 2.
    if (key == "stun_v") return v / 1000;
    return v;
}

std::string MainRows::statHint(const json& record, const std::string& key) const
{
    if (key == "dmg") {
        auto d = damages(record);
        std::string out;
        for (int t = 1; t <= 3; ++t) {
            // Types without damage are left out; if there is no damage at all, the hint is an
            // empty text.
            if (d[size_t(t)] == 0) continue;
            if (!out.empty()) out += ", ";
            out += game_.get_txt("dmt_type_" + std::to_string(t)) + ": " + js::numberText(d[size_t(t)]);
        }
        return out;
    }
    if (key == "stun_v")
        return game_.get_txt("stun_v") + ":" + js::numberText(statValue(record, key)) + " " + game_.get_txt("seconds");
    std::string hint = game_.get_txt(key);
    double v = js::num(record, key);
    // At -100 or below the share has no meaning (it would divide by zero or less): none is shown.
    const bool share = 100 + v > 0;
    if (share && (key == "armor" || key == "resist"))
        hint += ", " + game_.get_txt("reduction") + ": " + js::numberText(reductionPercent(v)) + "%";
    if (share && key == "dodge") hint += " (" + js::numberText(reductionPercent(v)) + "%)";
    // The added remark appears for stats that have a text under their key with _hint appended; the
    // others go without.
    if (auto extra = game_.get_txt_force(key + "_hint")) hint += " (" + *extra + ")";
    return hint;
}

std::shared_ptr<Group> MainRows::showStats(const std::shared_ptr<Group>& parent, json& record,
                                           const std::optional<std::vector<std::string>>& keysIn)
{
    const std::vector<std::string>& keys = keysIn ? *keysIn : defaultStatKeys();
    auto grid = newGroup(parent);
    grid->name = "stats";
    if (!record.is_object()) return grid;
    // This changes the caller's record, so pass a copy if the original must stay as it is.
    if (!js::has(record, "dmg_type")) record["dmg_type"] = 1;
    const Layout& L = game_.layout;
    const double s = L.scale;
    const double A = L.wndW - L.wndInnerW * s;
    const double cellW = std::min(80 * s, A / 3);
    int columns = 3;
    double fit = std::floor(A / (80 * s));
    // A width of 420 at scale 1 fits five cells of 80; a width of 210 keeps three columns,
    // narrowed to 70 each. The cap counts the keys asked for, not those that turn out to be shown.
    if (std::isfinite(fit) && fit > 3) columns = int(std::min(fit, double(keys.size())));
    // An empty key list would give 0 columns, and the divisions below need at least one.
    if (columns < 1) columns = 1;
    auto shown = shownStatKeys(record, keys);
    for (size_t j = 0; j < shown.size(); ++j) {
        const std::string& k = shown[j];
        int c = int(j % size_t(columns)) + 1;
        int r = int(j / size_t(columns));
        std::shared_ptr<Image> icon;
        auto cell = paramCell(grid, k, js::numberText(statValue(record, k)), &icon);
        cell->name = "stat:" + k;
        // With five columns, the eighth stat (j = 7) falls in column 3 of the second row: x =
        // cellW * (3 - 2.5 - 0.5) = 0 and y = 40 * s.
        cell->setPosition(cellW * (c - columns / 2.0 - 0.5), r * 40 * s);
        if (icon) {
            auto b = iniBtn(game_, icon, 40 * s, 40 * s);
            b->hint = statHint(record, k);
        }
    }
    return grid;
}

} // namespace kv
