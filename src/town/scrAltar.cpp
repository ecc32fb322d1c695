/*
 * Runs the altar window, where an animated sacrifice scene and a quiz both pay diamonds. The scene
 * is built once in the constructor and then driven by a frame listener: cycle_ decides the state
 * and moves the actors through the AltarScene methods, and frameWork() copies that state to the
 * buttons, the badge and the texts. refresh() lays the scene out again and rebuilds the quiz row.
 * The quiz keeps its state in the login, and goes from buildQuiz() to answer() and back on the
 * next tap.
 */
#include "town/scrAltar.h"

#include "battles/objUnit.h"
#include "battles/quendalArt.h"
#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainFace.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The cycle walks; the actors' walking run is "go".
std::string actorAction(const std::string& sequence) { return sequence == "walk" ? "go" : sequence; }

// The unit id of the sacrificial animal.
std::string animalOf(const json& login)
{
    const std::string id = js::text(login, "scrf_id");
    return id.empty() ? "sheep" : id;
}

} // namespace

// ---- Window --------------------------------------------------------------------------------------

ScrAltar::ScrAltar(Game& game) : game_(game), cycle_(game.login, game.getSeconds())
{
    Game& g = game_;
    wnd_ = g.newWnd("altarmc");
    wnd_->setVisible(false);
    wnd_->onHandler = [this](const json&) { refresh(); };
    wnd_->refresh = [this] { refresh(); };
    // Kept as stored, so it may be empty; code that uses it reads an empty id as "sheep".
    animalId_ = js::text(g.login, "scrf_id");

    scene_ = newGroup(wnd_->group());
    scene_->name = "altarScene";
    stone_ = g.ostrel.pixelImage("image/altar0.png");
    if (stone_) {
        stone_->name = "altar";
        scene_->insert(stone_);
    }
    // An animal the art catalogue lacks is shown as the sheep; the achievement still counts it by
    // its own id.
    const std::string animal = animalOf(g.login);
    const bool drawn = g.game_art && g.game_art->set(animal);
    animal_.unit = std::make_shared<objUnit>(g, drawn ? animal : std::string("sheep"), 2);
    executioner_.unit = std::make_shared<objUnit>(g, "nasus", 2);
    animal_.unit->group()->name = "animal";
    executioner_.unit->group()->name = "executioner";
    scene_->insert(animal_.unit->group());
    scene_->insert(executioner_.unit->group());
    executioner_.unit->group()->isVisible = false;
    animal_.unit->setDir(0, 1);
    play(Who::animal, "idle");
    play(Who::executioner, "walk");
    stateTxt_ = g.makeText("", 20, 0, TextAlign::Center);
    secondsTxt_ = g.makeText("", 20, 0, TextAlign::Center);
    scene_->insert(stateTxt_);
    scene_->insert(secondsTxt_);

    if (stone_) {
        stoneBtn_ = iniBtn(g, stone_);
        // Both scene buttons start disabled, and frameWork() sets them on each frame from what the
        // cycle allows.
        stoneBtn_->disabled = true;
        stoneBtn_->act = [this] { collect(); };
    }
    animalBtn_ = iniBtn(g, animal_.unit->group(), 60, 60);
    animalBtn_->disabled = true;
    animalBtn_->act = [this] { cycle_.tapAnimal(*this); };

    // The listener isn't tied to the window being open, so the cycle goes on and the badge can
    // appear while the window is hidden.
    listener_ = g.runtime().frameListeners.add([this](double) { frameWork(); });
}

ScrAltar::~ScrAltar()
{
    // The listener captures this, so it must be gone before the object is.
    if (listener_) game_.runtime().frameListeners.remove(listener_);
}

std::shared_ptr<Group> ScrAltar::view(Who who) const { return actor(who).unit->group(); }
std::shared_ptr<DisplayObject> ScrAltar::animal() const { return view(Who::animal); }
std::shared_ptr<DisplayObject> ScrAltar::executioner() const { return view(Who::executioner); }
std::shared_ptr<DisplayObject> ScrAltar::altarStone() const { return stone_; }

bool ScrAltar::badgeShown() const
{
    auto& b = game_.face.badgeOf(*wnd_).notification;
    return b && !b->isRemoved();
}

// The actor keeps the cycle's own name for the sequence, not the one handed to the unit: after
// play(who, "walk") the unit runs "go", but sequence(who) still returns "walk".
void ScrAltar::play(Who who, const std::string& sequence)
{
    Actor& a = actor(who);
    a.seq = sequence;
    a.unit->setAct(actorAction(sequence));
}
bool ScrAltar::playing(Who who) const { return actor(who).unit->spritePlaying(); }
std::string ScrAltar::sequence(Who who) const { return actor(who).seq; }
// The screen's y grows downward, as the actor's facing reads it.
void ScrAltar::turn(Who who, double dx, double dy) { actor(who).unit->setDir(dx, dy); }
void ScrAltar::setShown(Who who, bool shown) { view(who)->isVisible = shown; }
bool ScrAltar::shown(Who who) const { return view(who)->isVisible; }

void ScrAltar::placeExecutioner(double dx, double dy)
{
    // The offset is counted from the animal, so the animal has to be in its place first.
    auto a = view(Who::animal);
    view(Who::executioner)->setPosition(a->x + dx, a->y + dy);
}

void ScrAltar::fadeAnimal(bool in, double ms)
{
    auto v = view(Who::animal);
    // A fade still running would go on changing alpha, so the view's transitions are cancelled
    // before the starting value is set.
    game_.runtime().transitions.cancelAll(v.get());
    v->alpha = in ? 0 : 1;
    TransitionOptions o;
    o.time = ms;
    game_.runtime().transitions.to(v, {{"alpha", in ? 1.0 : 0.0}}, o);
}

// The cycle must advance first, since everything below reads the state it leaves. Doing it last
// would leave buttons, badge and texts one frame behind.
void ScrAltar::frameWork()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double now = g.getSeconds();
    cycle_.frame(*this, g.random(), now, g.getTimer(), L.wndW / 2, L.H, L.scale);
    if (animalBtn_) animalBtn_->disabled = !cycle_.animalTappable();
    if (stoneBtn_) stoneBtn_->disabled = !cycle_.altarTappable();

    // The "!" over the altar's bottom-menu button while the executioner waits.
    auto& badge = g.face.badgeOf(*wnd_).notification;
    if (cycle_.state() == 2) {
        // The badge object is held by the face, and this code works on a reference to it. If it
        // was removed elsewhere during state 2 it is made again; with no bottom menu or no point
        // for the button, the next frame tries again.
        if ((!badge || badge->isRemoved()) && g.botmc)
            if (auto p = g.face.botBadgePoint("altar")) badge = g.face.addNotification(g.mainGroup.view, p->x, p->y, "!");
    } else if (badge) {
        badge->removeSelf();
        badge.reset();
    }
    const std::string st = g.get_txt("altar_state" + std::to_string(cycle_.state()));
    // The text is fitted and outlined again only when it changes, not on every frame.
    if (stateTxt_->text() != st) {
        stateTxt_->setText(st);
        fitTextFildByW(*stateTxt_, L.wndW - 2 * L.wndInnerW * L.scale, 20 * L.scale);
        g.ostrel.addOutline(stateTxt_);
    }
    // Whole seconds, rounded down and never below zero: 12.9 shows 12, and -0.4 would floor to -1
    // but shows 0.
    const std::string sec = js::numberText(std::max(0.0, std::floor(cycle_.secondsLeft(now))));
    if (secondsTxt_->text() != sec) {
        secondsTxt_->setText(sec);
        g.ostrel.addOutline(secondsTxt_);
    }
}

void ScrAltar::collect()
{
    Game& g = game_;
    // tapAltar() decides whether the tap counts. When it returns false nothing is paid, saved or
    // counted.
    if (!cycle_.tapAltar()) return;
    g.addMat("diamonds", 3);
    Point p = view(Who::animal)->localToContent(0, 0);
    g.face.addMiniImg(p.x, p.y, g.mpath + "diamonds.png", 0.5);
    // The move to state 3 comes before the save, after the reward has been added.
    cycle_.setState3(*this, g.getSeconds(), g.getTimer());
    g.saveGame("altar");
    g.itemAchievement().checkVictim(animalId_.empty() ? "sheep" : animalId_);
}

// Layout sizes may have changed since the last call, so positions, scales, button areas and font
// sizes are all set again from the current layout.
void ScrAltar::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    wnd_->addBG();
    wnd_->addTitle("altar");
    wnd_->addX();
    buildQuiz();

    // The scene was made once in the constructor, while the quiz row above is new, so the scene is
    // raised over it again.
    scene_->toFront();
    const double ay = L.H / 2;
    if (stone_) {
        stone_->setScale(1.5 * s, 1.5 * s);
        stone_->setPosition(0, ay + 18 * s);
    }
    view(Who::animal)->setPosition(0, ay - 22 * s);
    for (Who w : {Who::animal, Who::executioner}) view(w)->setScale(1.5 * s, 1.5 * s);
    // The executioner's place is relative to the animal, which has just been moved, so in the
    // waiting state he is put back beside it.
    if (cycle_.state() == 2) placeExecutioner(40 * s, 40 * s);
    if (animalBtn_) animalBtn_->w = animalBtn_->h = 64 * s;
    if (stoneBtn_ && stone_) {
        // The button area takes in the scale given to the stone above: an image 40 wide at s = 2
        // gets 40 * 1.5 * 2 = 120.
        stoneBtn_->w = stone_->width() * 1.5 * s;
        stoneBtn_->h = stone_->height() * 1.5 * s;
    }
    stateTxt_->setSize(20 * s);
    secondsTxt_->setSize(24 * s);
    stateTxt_->setPosition(0, ay + 90 * s);
    secondsTxt_->setPosition(0, ay + 120 * s);
    g.ostrel.addOutline(stateTxt_);
    g.ostrel.addOutline(secondsTxt_);

    const std::string id = animalOf(g.login);
    // An empty stored id and "sheep" count as the same animal, so going from one to the other
    // doesn't reload the sprite.
    if (id != (animalId_.empty() ? "sheep" : animalId_)) {
        animalId_ = id;
        // The new animal's sheet on the actor; one the catalogue lacks shows the actor's own.
        objUnit& u = *animal_.unit;
        if (const ArtSet* set = g.game_art ? g.game_art->set(id) : nullptr)
            u.setCustomSprite(set->sprite_id, set->atlas_id);
        else
            u.setCustomSprite();
        u.refresSet();
    }
    g.kavor.refreshServerTime();
}

// Replaces the whole quiz row from the quiz state in the login. applyDay() has to run before the
// rest check, which reads the same state. On a rest day the method stops after two lines of text,
// leaving answers_ empty and questionTxt_ null.
void ScrAltar::buildQuiz()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    if (quizRow_) quizRow_->removeSelf();
    answers_.clear();
    questionTxt_.reset();
    json& quiz = quiz::ensure(g.login);
    quiz::applyDay(quiz, js::optText(g.login, "ordinalDate"));

    const double w = g.rows.rowW(), h = 1.6 * L.wndItemH;
    quizRow_ = newGroup(wnd_->group());
    quizRow_->name = "quiz";
    quizRow_->setPosition(0, L.wndTitleY + L.wndTitleD + h / 2);
    g.ostrel.add_bg(quizRow_, "kv_2", w, h, true);
    auto title = [&](const std::string& t, double y, double size) {
        auto tx = g.makeText(t, size * s, 0, TextAlign::Center);
        tx->setPosition(0, y);
        fitTextFildByW(*tx, w - 20 * s);
        quizRow_->insert(tx);
        g.ostrel.addOutline(tx);
        return tx;
    };
    const double count = js::num(quiz, "count", 0);
    if (quiz::restForToday(quiz)) {
        title(g.get_txt("quiz"), -h / 4, 24);
        title(g.get_txt("quiz_daily_rest"), h / 8, 18)->name = "rest";
        return;
    }
    title(g.get_txt("quiz") + " #" + js::numberText(count + 1), -h / 2 + 22 * s, 22);
    const json q = quiz::question(quiz, g.random());
    std::string text = "VAL1 SIGN VAL2 = ???";
    auto put = [&](const std::string& key, const std::string& v) {
        if (auto p = text.find(key); p != std::string::npos) text.replace(p, key.size(), v);
    };
    put("VAL1", js::numberText(js::num(q, "val1")));
    put("SIGN", js::text(q, "sign"));
    put("VAL2", js::numberText(js::num(q, "val2")));
    questionTxt_ = title(text, -h / 2 + 52 * s, 26);
    questionTxt_->name = "question";

    std::vector<std::string> looks = {"kv_btn1_blue", "kv_btn1_pink", "kv_btn1_teal"};
    shuffle(looks, g.random());
    // The shuffle moves the answers between places, but each button keeps the number of its
    // answer: with {3, 1, 2} the left button shows r3 and the middle one r1. The right answer is
    // r1, so the button named "answer1" is right wherever it stands.
    std::vector<int> order = {1, 2, 3};
    for (int i = 0; i < 4; ++i) shuffle(order, g.random());
    // Three buttons with two gaps of 10 * s must fit the row: for w = 300 and s = 1 each is about
    // 86.7 wide, which takes 280 in all.
    const double bw = std::min(110 * s, (w - 40 * s) / 3), bh = 40 * s;
    for (int i = 0; i < 3; ++i) {
        const int idx = order[size_t(i)];
        auto b = newGroup(quizRow_);
        b->name = "answer" + std::to_string(idx);
        b->setPosition((i - 1) * (bw + 10 * s), h / 2 - bh / 2 - 10 * s);
        g.ostrel.add_bg(b, looks[size_t(i)], bw, bh, true);
        auto t = g.makeText(js::numberText(js::num(q, ("r" + std::to_string(idx)).c_str())), 22 * s, 0,
                            TextAlign::Center);
        b->insert(t);
        g.ostrel.addOutline(t);
        auto btn = iniBtn(g, b, bw, bh);
        // A shared pointer here would let the button's action keep its own group alive, so it
        // holds a weak one.
        std::weak_ptr<Group> weak = b;
        btn->act = [this, idx, weak] {
            if (auto bb = weak.lock()) answer(idx, bb);
        };
        answers_.push_back(b);
    }
}

void ScrAltar::answer(int index, const std::shared_ptr<Group>& button)
{
    Game& g = game_;
    json& quiz = quiz::ensure(g.login);
    const json* q = js::get(quiz, "question");
    if (!q) return;
    // The right number is copied out before quiz::answer() is given the quiz to change, because
    // the question text needs it afterwards.
    const double r1 = js::num(*q, "r1");
    const double paid = quiz::answer(quiz, index);
    if (paid > 0) {
        g.addMat("diamonds", paid);
        Point p = button->localToContent(0, 0);
        g.face.addMiniImg(p.x, p.y, g.mpath + "diamonds.png", 0.5);
    }
    const double s = g.layout.scale;
    for (auto& b : answers_) {
        // Once one answer is given, none of the three can be tapped again.
        if (auto btn = findBtn(g, b.get())) btn->disabled = true;
        // Colours show which answer was right, not which was tapped: answer 1 turns green and the
        // other two red.
        const bool right = b->name == "answer1";
        // Recolour: the old frame goes, a green or red one takes its place at the back.
        if (auto old = b->child(0)) {
            // The frame was the first thing put into the button, so it is child 0. Its size is
            // read before it goes; a size of zero falls back to 100 by 40, scaled. The new frame
            // must go to the back or it would cover the number.
            const double w = old->width(), h = old->height();
            old->removeSelf();
            auto f = g.ostrel.add_bg(b, right ? "kv_btn1_green" : "kv_btn1_red", w > 0 ? w : 100 * s, h > 0 ? h : 40 * s, true);
            f->view->toBack();
        }
    }
    if (questionTxt_) {
        std::string t = questionTxt_->text();
        if (auto p = t.find("???"); p != std::string::npos) t.replace(p, 3, js::numberText(r1));
        questionTxt_->setText(t);
        g.ostrel.addOutline(questionTxt_);
    }
    auto row = quizRow_;
    // The result stays on screen until the player taps the row, which then builds the next
    // question or the rest notice.
    auto rb = iniBtn(g, row, g.rows.rowW(), 1.6 * g.layout.wndItemH);
    rb->act = [this] { buildQuiz(); };
    g.saveGame("quiz");
}

} // namespace kv
