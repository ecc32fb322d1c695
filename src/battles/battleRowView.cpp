/*
 * Turns a battle engine's units into figures on a row. Each update walks the units in the engine's
 * order, makes the figures still missing, places them by side and progress, and moves and fades
 * the floating texts. Between updates the event calls change a figure's pose, stars or opacity, or
 * add a text. Figures are kept by unit index for the life of the view, so an index must keep
 * meaning the same unit. FightBar stands apart and shares no state with the figures.
 */
#include "battles/battleRowView.h"

#include "battles/objUnit.h"
#include "core/Game.h"
#include "core/ostrelDraw.h"
#include "platform/display/Text.h"
#include "toolkit/scrWnd.h"

#include <algorithm>

namespace kv {

namespace {
// Distances in units of the layout scale.
constexpr double figureY = -10;  // figures' feet line, from the row's centre
constexpr double heroStep = 44;  // room of one hero in the walking file
constexpr double edge = 60;      // the file's start and the enemies' waiting place from the sides
constexpr double meet = 30;      // where the sides stand in the fight, from the middle
constexpr double lungeMs = 200;  // a figure without art leans forward this long when it strikes
} // namespace

// A floating fight text made of pieces the renderer keeps: every digit on its own and every
// run of other characters whole ("burn: ", "dodge!"). Damage numbers change all fight long, but
// their digits and the words around them repeat, so a steady fight draws from cached pixels
// instead of rasterising each new number.
std::shared_ptr<Group> glyphRun(Game& g, const std::string& text, double size)
{
    auto run = Group::make();
    std::vector<std::shared_ptr<Text>> pieces;
    std::string word;
    // Ends the current run of non-digits. It runs before each digit and once after the loop, or
    // trailing words would be lost; "burn: 12" gives the pieces "burn: ", "1" and "2".
    auto flush = [&] {
        if (word.empty()) return;
        pieces.push_back(g.makeText(word, size));
        word.clear();
    };
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            flush();
            pieces.push_back(g.makeText(std::string(1, c), size));
        } else {
            word += c;
        }
    }
    flush();
    double w = 0;
    for (auto& p : pieces) w += p->width();
    // Pieces go left to right from minus half the total width, each anchored at its left edge:
    // widths 30, 10 and 10 start at -25, 5 and 15.
    double x = -w / 2;
    for (auto& p : pieces) {
        p->anchorX = 0;
        p->x = x;
        x += p->width();
        run->insert(p);
    }
    return run;
}

BattleRowView::BattleRowView(Game& game, const std::shared_ptr<Group>& row, double enemyStep)
    : g_(game), enemyStep_(enemyStep)
{
    group_ = newGroup(row);
    group_->name = "animc";
}

BattleRowView::~BattleRowView()
{
    if (group_) group_->removeSelf();
}

std::shared_ptr<Group> BattleRowView::figure(size_t index) const
{
    auto it = figures_.find(index);
    return it == figures_.end() ? nullptr : it->second.view;
}

std::shared_ptr<objUnit> BattleRowView::actor(size_t index) const
{
    auto it = figures_.find(index);
    return it == figures_.end() ? nullptr : it->second.actor;
}

// The index must be below the engine's unit count. The returned reference stays valid while
// further figures are made, because a std::map does not move its elements.
BattleRowView::Figure& BattleRowView::figureOf(const battle::BattleEngine& engine, size_t index)
{
    if (auto it = figures_.find(index); it != figures_.end()) return it->second;
    const double s = g_.layout.scale;
    const battle::BattleUnit& u = engine.units()[index];
    const bool hero = u.gid == battle::player_gid;
    Figure f;
    f.view = newGroup(group_);
    auto a = std::make_shared<objUnit>(g_, u.artId.empty() ? u.uid : u.artId, u.gid);
    // Without art the local actor is dropped and f.actor stays null; the other methods test that
    // to choose between an animation and a portrait effect.
    if (a->unit_data) {
        a->group()->setScale(s, s);
        a->group()->setPosition(0, 12 * s);
        f.view->insert(a->group());
        // The direction comes first: with no action set yet it only stores the side, so the
        // sequence is started once, by setAct.
        a->setDir(hero ? 1 : -1, 0);
        a->setAct(u._dead ? "death" : "idle");
        f.actor = a;
    } else {
        // No art for this unit: its portrait, facing the other side.
        for (const std::string& path : {std::string("image/unitsFaces/_bg.png"), "image/unitsFaces/" + u.uid + ".png"})
            if (auto img = wndlook::image(g_, path)) {
                img->setScale(hero || path.find("_bg") != std::string::npos ? s : -s, s);
                f.view->insert(img);
            }
    }
    f.hp = g_.ostrel.add_bar(f.view, "gui/kv_bar2", 40 * s, std::nullopt, hero ? 0.2f : 0.9f, hero ? 0.8f : 0.1f, 0.1f);
    f.hp->view->setPosition(0, 26 * s);
    if ((f.stars = wndlook::image(g_, "image/rate_star.png"))) {
        f.stars->setScale(0.3 * s, 0.3 * s);
        f.stars->setPosition(0, -26 * s);
        f.stars->isVisible = false;
        f.view->insert(f.stars);
    }
    return figures_.emplace(index, std::move(f)).first->second;
}

// Each side counts its own slots, dead units included, so a death leaves a gap instead of moving
// the others up.
void BattleRowView::update(battle::BattleEngine& engine, double progress, double dtime, double width)
{
    const double s = g_.layout.scale;
    const double p = std::clamp(progress, 0.0, 100.0) / 100;
    auto& units = engine.units();
    size_t heroes = 0, enemies = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        auto& u = units[i];
        Figure& f = figureOf(engine, i);
        const bool hero = u.gid == battle::player_gid;
        double x;
        if (hero) {
            // The file walks from the left edge to its place behind the meeting point.
            const double slot = heroStep * s * static_cast<double>(heroes++);
            // With width 600 and scale 1 the second hero has slot 44 and walks from -284 to -74;
            // at progress 50 it stands at -179.
            const double start = -width / 2 + edge * s - slot;
            const double end = -meet * s - slot;
            x = start + (end - start) * p;
        } else {
            const double slot = enemyStep_ * s * static_cast<double>(enemies++);
            x = (engine.started() ? meet * s : width / 2 - edge * s) + slot;
        }
        if (f.lungeLeft > 0) f.lungeLeft = std::max(0.0, f.lungeLeft - dtime);
        const double lean = f.lungeLeft > 0 ? (hero ? 8 : -8) * s : 0;
        f.view->setPosition(x + lean, figureY * s);
        const double hpmax = u.hps.hpmax();
        // A unit with no maximum shows an empty bar instead of dividing by zero, and hit points
        // below zero count as none.
        if (f.hp) f.hp->refresh(hpmax > 0 ? std::max(0.0, u.hps.hp()) / hpmax : 0);
        if (!f.actor) f.view->alpha = u._dead ? 0.35 : 1;
    }
    for (auto& fl : floaters_) {
        fl.left -= dtime;
        fl.text->y -= dtime * 0.03 * s;
        // Only the last 400 ms fade: a 900 ms text stays opaque for 500 ms, and rises 27 scaled
        // units in all.
        fl.text->alpha = std::clamp(fl.left / 400, 0.0, 1.0);
    }
    std::erase_if(floaters_, [](const Floater& fl) {
        if (fl.left > 0) return false;
        fl.text->removeSelf();
        return true;
    });
}

// Without art only "attack" shows, as a lean that never outlasts the action: a 120 ms strike leans
// for 120 ms, a 500 ms one for 200.
void BattleRowView::actionStarted(const battle::BattleEngine& engine, const battle::BattleUnit& u,
                                  const std::string& action, double lengthMs)
{
    Figure& f = figureOf(engine, u.index);
    if (f.actor)
        f.actor->setAct(action);
    else if (action == "attack")
        f.lungeLeft = std::min(lengthMs, lungeMs);
}

// The text goes into the group and not into the figure, so it neither follows the figure's later
// moves nor takes on its opacity.
void BattleRowView::floatingText(const battle::BattleEngine& engine, const battle::BattleUnit& u, const std::string& text)
{
    const double s = g_.layout.scale;
    Figure& f = figureOf(engine, u.index);
    auto t = glyphRun(g_, text, 16 * s);
    t->setPosition(f.view->x, f.view->y - 20 * s);
    group_->insert(t);
    floaters_.push_back({t, 900});
}

// Does not insert the text; the caller must have placed it already. Later updates move, fade and
// finally remove it.
void BattleRowView::addFloater(const std::shared_ptr<DisplayObject>& text, double ms)
{
    floaters_.push_back({text, ms});
}

void BattleRowView::stun(const battle::BattleEngine& engine, const battle::BattleUnit& u, bool on)
{
    if (auto& st = figureOf(engine, u.index).stars) st->isVisible = on;
}

// Acts at once instead of at the next update. With art, each call also plays the death sound.
void BattleRowView::died(const battle::BattleEngine& engine, const battle::BattleUnit& u)
{
    Figure& f = figureOf(engine, u.index);
    if (f.actor)
        f.actor->setAct("death");
    else
        f.view->alpha = 0.35;
}

FightBar FightBar::make(Game& game, const std::shared_ptr<Group>& row, double width, double y, Colour colour1,
                        Colour colour2)
{
    const double s = game.layout.scale;
    FightBar b;
    b.view = newGroup(row);
    b.view->name = "fbar";
    const double half = width / 2;
    b.side1 = game.ostrel.add_bar(b.view, "gui/kv_bar1", half, std::nullopt, colour1.r, colour1.g, colour1.b);
    // For width 200 and scale 1 the bars are 100 wide and sit at -54 and 54; the extra 4 on each
    // side keeps them apart.
    b.side1->view->setPosition(-half / 2 - 4 * s, y);
    b.side2 = game.ostrel.add_bar(b.view, "gui/kv_bar1", half, std::nullopt, colour2.r, colour2.g, colour2.b);
    b.side2->view->setPosition(half / 2 + 4 * s, y);
    b.show(1, 1);
    return b;
}

void FightBar::show(double share1, double share2)
{
    if (side1) side1->refresh(share1);
    if (side2) side2->refresh(share2);
}

// Works before make and when called twice, since the view is tested and the pointers are cleared.
void FightBar::remove()
{
    if (view) view->removeSelf();
    view.reset();
    side1.reset();
    side2.reset();
}

} // namespace kv
