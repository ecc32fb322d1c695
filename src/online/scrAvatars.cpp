/*
 * Builds the list of portraits a player can pick and stores the pick in `login` as an image path.
 * The list is derived afresh from the save at each redraw, so nothing is cached between openings.
 * Each entry becomes a row, and a tap on an open row saves the path and closes the window. The
 * handlers set in the constructor swap this window with the guild window, so closing here leads
 * back there.
 */
#include "online/scrAvatars.h"

#include "core/Game.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"

#include <algorithm>
#include <cmath>

namespace kv {

AvatarChooser::AvatarChooser(Game& game, Wnd& wnd) : game_(game), wnd_(wnd)
{
    list_ = wnd_.addScrollableGroup();
    // The guild window is put away before the rows are drawn, and offHandler below brings it back.
    // That handler does not ask how the chooser was opened: it turns the guild window on whenever
    // it is not visible.
    wnd_.onHandler = [this](const json&) {
        if (game_.guildmc && game_.guildmc->isVisible()) game_.guildmc->off(false);
        refresh();
    };
    wnd_.offHandler = [this] {
        if (game_.guildmc && !game_.guildmc->isVisible()) game_.guildmc->on();
    };
    wnd_.refresh = [this] { refresh(); };
}

std::vector<AvatarChooser::Choice> AvatarChooser::choices() const
{
    std::vector<Choice> out;
    const json* rooster = js::list(game_.login, "rooster");
    for (const auto& [pack, types] : game_.heroes) {
        for (const auto& type : types) {
            // The scan does not stop at a match, so a later hero of the same type overwrites the
            // level. Levels 7 and then 3 give 3, a share of 3 / 5 = 0.6, and the portrait stays
            // closed.
            std::optional<double> level;
            if (rooster)
                for (const auto& h : *rooster)
                    if (js::text(h, "uid") == type) level = js::num(h, "lvl");
            // A type with no hero in the roster gets no row at all, rather than a closed one.
            if (!level) continue;
            Choice c;
            c.path = game_.fpath + type + ".png";
            c.title = game_.get_name(type);
            c.share = std::clamp(*level / 5, 0.0, 1.0);
            c.open = c.share >= 1;
            out.push_back(std::move(c));
        }
    }
    const json* unlocks = js::object(game_.login, "unlocks");
    for (int id = 1; unlocks && id <= 999; ++id) {
        auto q = js::optNum(*unlocks, "item_" + std::to_string(id));
        if (!q || *q < 1) continue;
        Choice c;
        c.path = game_.ipath + "item_" + std::to_string(id) + ".png";
        const json* item = game_.itemsData.getItem(id);
        c.title = item ? game_.get_name(js::text(*item, "tag")) : "#" + std::to_string(id);
        // The stored quality is floored and then held within 1 to 5: 2.7 counts as 2, a share of
        // 0.4, and 9 counts as 5.
        c.quality = static_cast<int>(std::clamp(std::floor(*q), 1.0, 5.0));
        c.share = c.quality / 5.0;
        c.open = true;
        out.push_back(std::move(c));
    }
    return out;
}

void AvatarChooser::choose(const std::string& path)
{
    // The path must be in `login` before off(), because closing opens the guild window, which
    // refreshes the scores.
    game_.login["avatar"] = path;
    game_.saveGame();
    wnd_.off();
}

void AvatarChooser::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    wnd_.addBG();
    wnd_.addTitle("avatar");
    wnd_.addX();
    cleanGroup(list_->group);
    double y = L.wndTitleY + L.wndTitleD;
    for (const Choice& c : choices()) {
        auto row = newGroup(list_->group);
        row->name = "avatar:" + c.path;
        row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 2);
        g.rows.addItemBG(row);
        auto avatar = g.rows.addAvatar(row, c.path);
        if (c.quality > 0 && avatar->bg) {
            Colour tint = g.qualityLib.get(c.quality);
            avatar->bg->setFillColor(float(tint.r), float(tint.g), float(tint.b));
        }
        auto title = g.rows.addLabel(row, c.title);
        title->fitW(g.rows.rowW() / 2);
        auto pct = g.makeText(js::numberText(std::floor(c.share * 100)) + "%", 18 * s);
        pct->name = "share";
        pct->anchorX = 0;
        pct->setPosition(g.rows.contentX() - 50 * s, 14 * s);
        // Green marks a full share, not an open row: an item of quality 3 shows 60% in red and can
        // still be chosen.
        bool full = c.quality > 0 ? c.quality >= 5 : c.share >= 1;
        if (full) pct->setFillColor(0.45f, 0.9f, 0.4f);
        else pct->setFillColor(0.95f, 0.35f, 0.3f);
        row->insert(pct);
        g.ostrel.addOutline(pct);
        if (c.quality > 0) {
            // Five squares: the qualities reached in their colours, the rest dark.
            for (int k = 1; k <= 5; ++k) {
                auto sq = Rect::make(10 * s, 10 * s);
                Colour col = g.qualityLib.get(k);
                if (k <= c.quality) sq->setFillColor(float(col.r), float(col.g), float(col.b));
                else sq->setFillColor(0.15f, 0.13f, 0.12f);
                sq->setPosition(g.rows.contentX() + 10 * s + (k - 1) * 13 * s, 14 * s);
                row->insert(sq);
            }
        }
        if (c.open) {
            auto b = iniBtn(g, row, g.rows.rowW(), g.rows.rowH());
            // The handler takes its own copy of the path, since the list that `c` refers to is
            // gone once this loop ends.
            std::string path = c.path;
            b->act = [this, path] { choose(path); };
        } else {
            row->alpha = 0.6;
        }
        y += L.wndItemH;
    }
    list_->h = y;
    wnd_.refreshScroll();
}

} // namespace kv
