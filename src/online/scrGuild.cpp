/*
 * Draws the guild window as a card on top of a list of member rows, all fed from GuildScores.
 * Opening refreshes the scores and then draws the whole window; the toggle redraws just the rows,
 * and a tap on a row redraws just the card with that member's record. Card and rows therefore sit
 * in separate groups that can be emptied independently. Scrolling compares the lowest row's
 * position with the screen height and asks for the next page.
 */
#include "online/scrGuild.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/ostrelDraw.h"
#include "online/guildScores.h"
#include "online/Untrusted.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"

#include <cmath>

namespace kv {

namespace {

// Values up to 999 in size are printed as they are; from there on, negative ones included, the
// short form is used.
std::string valueText(double v)
{
    return std::fabs(v) > 999 ? ostrel::getPrettyNumber(v) : js::numberText(v);
}

} // namespace

GuildWindow::GuildWindow(Game& game, Wnd& wnd, GuildScores& scores) : game_(game), wnd_(wnd), scores_(scores)
{
    list_ = wnd_.addScrollableGroup();
    list_->onScroll = [this] { checkPaging(); };
    wnd_.onHandler = [this](const json&) { open(); };
    wnd_.refresh = [this] { draw(); };
}

const std::vector<std::string>& GuildWindow::cardKeys()
{
    // Each key does several jobs: it picks the icon file, the hint text and, apart from the two
    // special cases in cardValue(), the field of the record. A new key needs all of these.
    static const std::vector<std::string> keys = {"rank",   "castle_lvl", "earnings", "heroes",
                                                  "power",  "mentor",     "kills",    "crafted",
                                                  "looted", "achievements", "scores"};
    return keys;
}

double GuildWindow::cardValue(const json& record, const std::string& key, bool own) const
{
    if (key == "earnings") return js::num(record, "gold");
    if (key == "achievements") {
        // Achievements are counted from the unlocks of the local save, which say nothing about
        // another player, so a member's card shows 0.
        if (!own) return 0;
        const json* unlocks = js::object(game_.login, "unlocks");
        int n = 0;
        for (int i = 1; unlocks && i <= 99; ++i) n += js::truthy(*unlocks, "ach_" + std::to_string(i)) ? 1 : 0;
        return n;
    }
    return js::num(record, key);
}

void GuildWindow::open()
{
    // Each opening starts in the signed view, whatever the toggle was left at.
    signed_ = true;
    scores_.refresh();
    draw();
}

void GuildWindow::toggleView()
{
    // The card is left alone here, so a member's card stays on show when the view changes.
    signed_ = !signed_;
    drawRows();
}

double GuildWindow::top() const
{
    return game_.layout.wndTitleY + game_.layout.wndTitleD;
}

double GuildWindow::cardHeight() const
{
    double rowH = game_.layout.wndItemH;
    // Rounded up to whole rows, so the members start on a row boundary: at scale 1 with rows 90
    // high, 300 / 90 rounds up to 4 rows, or 360.
    return std::ceil(300 * game_.layout.scale / rowH) * rowH;
}

void GuildWindow::draw()
{
    wnd_.addBG();
    wnd_.addTitle("guild");
    wnd_.addX();
    wnd_.addO([this] { toggleView(); }, {"kv_red_plus.png", "kv_red_minus.png"}, [this] { return signed_; });
    cleanGroup(list_->group);
    card_ = newGroup(list_->group);
    card_->name = "card";
    rows_ = newGroup(list_->group);
    rows_->name = "rows";
    json own = scores_.lastRecord();
    // The rank goes into a local copy, so the record kept by the scores is not changed. Without a
    // known rank the copy keeps what it had.
    if (auto r = scores_.ownRank()) own["rank"] = *r;
    drawCard(own, true);
    drawRows();
}

void GuildWindow::drawCard(const json& record, bool own)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    cleanGroup(card_);
    const double w = g.rows.rowW(), h = cardHeight() - L.wndInnerH * s;
    card_->setPosition(-g.rows.scrollbarW() / 2, top() + cardHeight() / 2);
    g.ostrel.add_bg(card_, "kv_2", w, h, true);

    // Portrait on the left, name above the values.
    auto avatar = g.rows.addAvatar(card_, GuildScores::safeAvatar(js::get(record, "avatar") ? record["avatar"] : json()));
    avatar->view->setPosition(-w / 2 + MainRows::avaDeltaX * s, -h / 2 + 60 * s);
    if (own) {
        auto b = iniBtn(g, avatar->view, 80 * s, 80 * s);
        b->act = [&g] {
            if (g.avatarmc) g.avatarmc->on();
        };
    }
    std::string nick = js::text(record, "nick");
    auto title = g.makeText(nick, 22 * s, 0, TextAlign::Center);
    title->name = "nick";
    const double left = -w / 2 + 2 * MainRows::avaDeltaX * s;
    const double columnW = w / 2 - 12 * s - left;
    // The name is centred in the column to the right of the portrait. The loop below takes one off
    // the text size until it fits, but stops at 6, so a very long name can still be wider than the
    // column.
    title->setPosition(left + columnW / 2, -h / 2 + 24 * s);
    while (title->width() > columnW && title->size() > 6) title->setSize(title->size() - 1);
    card_->insert(title);
    g.ostrel.addOutline(title);
    if (own) {
        auto b = iniBtn(g, title, columnW, 30 * s);
        b->act = [this, &g, left, columnW, h] {
            // A second tap on the name, while the field is open, removes the field without storing
            // anything.
            if (wnd_.nativetxt) {
                wnd_.nativetxt->removeMe();
                wnd_.nativetxt.reset();
                return;
            }
            // Over the name, in window coordinates: the card hangs from the list's top.
            double x = card_->x + left + columnW / 2;
            // The list group's y is part of the sum because the card scrolls with the list. It is
            // read at the tap, so the field lands on the name at the current scroll position.
            double y = list_->group->y + card_->y - h / 2 + 24 * g.layout.scale;
            auto field = wnd_.newNativeText(x, y, 200 * g.layout.scale, 30 * g.layout.scale,
                                            [this, &g](const std::string& text) {
                                                // The typed name is cleaned and limited in length
                                                // before it enters the save. The scores are
                                                // refreshed after that, so they work with the new
                                                // name, and the redraw comes last.
                                                g.login["nick"] = untrusted::cleanText(text, untrusted::maxNameChars);
                                                g.saveGame();
                                                if (g.arenamc) g.arenamc->ifRefresh();
                                                scores_.refresh();
                                                draw();
                                            });
            field->focus();
        };
    }

    // Eleven values, three a line, across the card below the portrait.
    const auto& keys = cardKeys();
    const double gridLeft = -w / 2 + 16 * s;
    const double cellW = (w - 32 * s) / 3;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string& k = keys[i];
        auto cell = newGroup(card_);
        cell->name = "value:" + k;
        cell->setPosition(gridLeft + cellW * double(i % 3) + 20 * s, -h / 2 + 124 * s + 36 * s * double(i / 3));
        auto icon = g.ostrel.pixelImage("image/mini2/" + k + ".png");
        if (!icon) icon = g.ostrel.pixelImage("image/mini2/__noico.png");
        if (icon) {
            icon->setScale(s, s);
            cell->insert(icon);
            auto b = iniBtn(g, icon, 40 * s, 40 * s);
            std::string hint = g.get_txt(k);
            if (auto extra = g.get_txt_force(k + "_hint")) hint += ": " + *extra;
            b->hint = hint;
        }
        const json* raw = js::get(record, k);
        // A rank stored as text is shown as a question mark instead of being read as a number.
        std::string shown = k == "rank" && raw && raw->is_string() ? std::string("?") : valueText(cardValue(record, k, own));
        auto value = g.makeText(shown, 16 * s);
        value->anchorX = 0;
        value->x = 24 * s;
        cell->insert(value);
        g.ostrel.addOutline(value);
    }
}

void GuildWindow::drawRows()
{
    Game& g = game_;
    // The group does not exist until draw() has run once, so a toggle before that changes just the
    // flag.
    if (!rows_) return;
    const Layout& L = g.layout;
    const double s = L.scale;
    cleanGroup(rows_);
    double y = top() + cardHeight();
    // Starts at the top edge of the rows, so that checkPaging() has a position to test even when
    // the list is empty.
    lowestRowY_ = y;
    for (const GuildScores::Member* m : scores_.shown(signed_)) {
        auto row = newGroup(rows_);
        row->name = "member:" + m->id;
        row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 2);
        g.rows.addItemBG(row);
        if (m->avatar != GuildScores::emptyAvatar) {
            auto a = g.rows.addAvatar(row, m->avatar);
            // Pictures drawn wider than 80 units are shrunk evenly to that width: one 60 wide at a
            // picture scale of 2 would take 120, so its scale becomes 80 / 60. Narrower ones keep
            // their scale.
            if (a->picture && a->picture->width() * a->pictureScale * s > 80 * s)
                a->picture->setScale(80 * s / a->picture->width(), 80 * s / a->picture->width());
        }
        auto title = g.rows.addLabel(row, m->nick);
        title->fitW(g.rows.rowW() / 2);
        auto values = newGroup(row);
        values->setPosition(g.rows.contentX(), 14 * s);
        int col = 0;
        for (const char* k : {"rank", "scores"}) {
            auto cell = newGroup(values);
            // Puts the two cells at -64 and 16 units from the group's centre, before scaling.
            cell->x = (col++ - 0.8) * 80 * s;
            if (auto icon = g.ostrel.pixelImage(std::string("image/mini2/") + k + ".png")) {
                icon->setScale(s, s);
                cell->insert(icon);
            }
            auto t = g.makeText(ostrel::getPrettyNumber(std::string(k) == "rank" ? m->rank : m->scores), 16 * s);
            t->anchorX = 0;
            t->x = 24 * s;
            cell->insert(t);
            g.ostrel.addOutline(t);
        }
        auto b = iniBtn(g, row, g.rows.rowW(), g.rows.rowH());
        // The handler owns a copy of the record and does not rely on `m` at the time of the tap.
        // The rank is added because the card reads it from the record, while the row takes it from
        // the member.
        json rec = m->record;
        rec["rank"] = m->rank;
        b->act = [this, rec] { drawCard(rec, false); };
        lowestRowY_ = y + L.wndItemH / 2;
        y += L.wndItemH;
    }
    list_->h = y;
    wnd_.refreshScroll();
}

void GuildWindow::checkPaging()
{
    // The lowest row's centre is on screen: time for the next page.
    double screenY = wnd_.y() + list_->group->y + lowestRowY_;
    // The test holds at each scroll step while the row is above the bottom edge, so one page's end
    // can lead to several calls.
    if (screenY < game_.layout._H) scores_.nextPage();
}

} // namespace kv
