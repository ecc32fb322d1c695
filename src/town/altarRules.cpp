/*
 * Runs the altar's sacrifice cycle and the daily quiz on the save record. The cycle's state and
 * deadline live in the record, while the approach, the fade and the tap flags live only in the
 * AltarCycle object. Control passes between taps and animation ends: tapAnimal starts the strike,
 * frame sees it end and starts the death, the end of the death opens the altar, and after tapAltar
 * the caller moves on with setState3. If the time runs out first, frame calls setState3 itself.
 * The quiz functions share one `quiz` record, which ensure prepares.
 */
#include "town/altarRules.h"

#include "core/mainExtra.h"
#include "platform/system/Random.h"

#include <cmath>
#include <vector>

namespace kv {

namespace {

double num(const json& j, const char* key, double def = 0) { return js::num(j, key, def); }

// A stamp that is no finite number (a broken clock) is never written: it would save as null.
void setStamp(json& login, double t)
{
    if (std::isfinite(t)) login["altar"] = t;
}

} // namespace

// Keeps a reference to the record, which must outlive this object. The count of sacrifices is the
// one value here that survives from the save.
AltarCycle::AltarCycle(json& login, double nowSeconds) : login_(login)
{
    login_["altarmax"] = 120;
    login_["altarstate"] = 1;
    setStamp(login_, nowSeconds + 120);
    if (!js::optNum(login_, "sacrifices")) login_["sacrifices"] = 0;
}

int AltarCycle::state() const { return int(num(login_, "altarstate", 1)); }

double AltarCycle::secondsLeft(double nowSeconds) const { return num(login_, "altar") - nowSeconds; }

void AltarCycle::frame(AltarScene& scene, Random& rnd, double now, double nowMs, double halfW, double H, double s)
{
    using Who = AltarScene::Who;
    const double seconds = secondsLeft(now);
    // The fade runs on the millisecond clock, apart from the deadline in seconds. Only when it is
    // over is the animal hidden.
    if (fadeOutEnd_ && nowMs >= *fadeOutEnd_) {
        fadeOutEnd_.reset();
        scene.setShown(Who::animal, false);
        struck_ = false;
    }
    if (scene.shown(Who::animal) && !scene.playing(Who::animal) && scene.sequence(Who::animal) == "idle") {
        scene.turn(Who::animal, double(rnd.range(-1, 1)), double(rnd.range(-1, 1)));
        scene.play(Who::animal, "idle");
    }
    switch (state()) {
    case 1:
        if (seconds > 20) {
            scene.setShown(Who::executioner, false);
            break;
        }
        // Taken once, in the first frame with 20 s or less to go, so the walk fills exactly the
        // time that is left. With 20 s left, p is 0.75 after 5 s and reaches 0 at the deadline.
        if (!approachT_) {
            scene.setShown(Who::executioner, true);
            scene.play(Who::executioner, "walk");
            approachT_ = seconds * 1000;
            approachEnd_ = nowMs + *approachT_;
        }
        {
            // No time left to walk: he is there at once.
            const double p = *approachT_ > 0 ? (*approachEnd_ - nowMs) / *approachT_ : 0;
            exX_ = p * halfW + 40 * s;
            exY_ = p * H + 40 * s;
            scene.placeExecutioner(exX_, exY_);
            // The second test ends the walk when the wall clock has passed the deadline by over a
            // second though the millisecond clock has not caught up. The player then has 60 s to
            // strike.
            if (p < 0.001 || seconds < -1) {
                login_["altarstate"] = 2;
                animalTappable_ = true;
                exX_ = exY_ = 40 * s;
                scene.placeExecutioner(exX_, exY_);
                scene.play(Who::executioner, "idle");
                setStamp(login_, now + 60);
            }
        }
        break;
    case 2:
        // Stands before the strike check, so a death started in this frame is first looked at in
        // the next one.
        if (struck_ && scene.sequence(Who::animal) == "death" && !scene.playing(Who::animal)) altarTappable_ = true;
        if (!scene.playing(Who::executioner)) {
            // The end of the attack is the moment of the strike. The idle played below replaces
            // the finished attack; without it every further frame would count another sacrifice.
            if (scene.sequence(Who::executioner) == "attack") {
                scene.play(Who::animal, "death");
                login_["sacrifices"] = num(login_, "sacrifices") + 1;
                struck_ = true;
            }
            scene.play(Who::executioner, "idle");
        }
        // Also closes an altar that was opened but not tapped in time.
        if (seconds < 0) setState3(scene, now, nowMs);
        break;
    case 3: {
        // A step of length s per frame along the window's diagonal: halfW 300 and H 400 give (-0.6
        // s, +0.8 s). The length test avoids dividing by zero.
        const double len = std::hypot(halfW, H);
        if (len > 0) {
            exX_ += -halfW / len * s;
            exY_ += H / len * s;
        }
        scene.placeExecutioner(exX_, exY_);
        if (seconds < 0) {
            login_["altarstate"] = 1;
            // Clearing the approach makes the next round measure its walk anew; old values would
            // put the executioner at the end of the walk at once.
            approachT_.reset();
            approachEnd_.reset();
            fadeOutEnd_.reset();
            struck_ = false;
            animalTappable_ = false;
            scene.setShown(Who::animal, true);
            scene.play(Who::animal, "idle");
            scene.fadeAnimal(true, 3000);
            scene.turn(Who::executioner, -1, -1);
            scene.play(Who::executioner, "walk");
            setStamp(login_, now + num(login_, "altarmax", 120));
        }
        break;
    }
    default:
        // An unknown state in the record falls back to waiting and is handled from the next frame
        // on.
        login_["altarstate"] = 1;
    }
}

bool AltarCycle::tapAnimal(AltarScene& scene)
{
    if (state() != 2 || !animalTappable_) return false;
    // Dropped before the attack starts, so a second tap cannot restart the strike.
    animalTappable_ = false;
    scene.play(AltarScene::Who::executioner, "attack");
    return true;
}

bool AltarCycle::tapAltar()
{
    if (!altarTappable_) return false;
    // Closed on the first tap, so one sacrifice pays once.
    altarTappable_ = false;
    return true;
}

void AltarCycle::setState3(AltarScene& scene, double now, double nowMs)
{
    animalTappable_ = false;
    altarTappable_ = false;
    login_["altarstate"] = 3;
    setStamp(login_, now + num(login_, "altarmax", 120));
    scene.turn(AltarScene::Who::executioner, -1, 1);
    scene.play(AltarScene::Who::executioner, "walk");
    scene.fadeAnimal(false, 3000);
    // Must match the length of the fade above, and nowMs must come from the clock that frame is
    // given.
    fadeOutEnd_ = nowMs + 3000;
}

namespace quiz {

json& ensure(json& login)
{
    json& q = js::ensureObject(login, "quiz");
    for (const char* k : {"count", "days", "total"})
        if (!js::optNum(q, k)) q[k] = 0;
    return q;
}

void applyDay(json& quiz, const std::optional<std::string>& ordinalDate)
{
    // Without a date the day's count stays as it is.
    if (!ordinalDate) return;
    auto date = js::optText(quiz, "date");
    if (!date) {
        quiz["date"] = *ordinalDate;
    } else if (*date != *ordinalDate) {
        // Any different date resets, an earlier one too. The first date ever stored leaves the
        // count and the open question alone.
        quiz["count"] = 0;
        quiz.erase("question");
        quiz["date"] = *ordinalDate;
    }
}

bool restForToday(const json& quiz) { return js::num(quiz, "count", 0) >= 3; }

double apply(double a, const std::string& sign, double b)
{
    if (sign == "+") return a + b;
    if (sign == "-") return a - b;
    if (sign == "*") return a * b;
    return b != 0 ? a / b : 0;
}

json makeQuestion(Random& rnd)
{
    const double v1 = double(rnd.range(19, 49)), v2 = double(rnd.range(1, 19));
    std::vector<std::string> signs = {"+", "-", "*"};
    // Division joins only when it comes out whole, as in 38 / 19 = 2. v2 is at least 1, so the
    // remainder is always defined.
    if (std::fmod(v1, v2) == 0) signs.push_back("/");
    auto draw = [&] {
        size_t i = size_t(rnd.range(0, (long long)signs.size() - 1));
        std::string s = signs[i];
        // Taking the sign out of the list makes the three draws differ; the list starts with at
        // least three.
        signs.erase(signs.begin() + long(i));
        return s;
    };
    const std::string sign = draw();
    const double r1 = apply(v1, sign, v2);
    double r2 = apply(v1, draw(), v2);
    double r3 = apply(v1, draw(), v2);
    // Half the time the third answer becomes a neighbour of the right one. The bound on r1 keeps
    // that neighbour at 1 or more.
    if (rnd.uniform() < 0.5 && r1 > 1) r3 = rnd.uniform() < 0.5 ? r1 - 1 : r1 + 1;
    // Two buttons with the right number would make one of them a wrong "right" answer.
    while (r2 == r1) r2 += 1;
    while (r3 == r1 || r3 == r2) r3 += 1;
    return {{"val1", v1}, {"val2", v2}, {"sign", sign}, {"r1", r1}, {"r2", r2}, {"r3", r3}};
}

const json& question(json& quiz, Random& rnd)
{
    const json* q = js::get(quiz, "question");
    bool ok = q && q->is_object();
    if (ok)
        for (const char* k : {"val1", "val2", "r1", "r2", "r3"}) ok = ok && js::optNum(*q, k).has_value();
    if (ok) ok = js::optText(*q, "sign").has_value();
    // A stored question with a missing or mistyped field is replaced as a whole.
    if (!ok) quiz["question"] = makeQuestion(rnd);
    return quiz["question"];
}

double answer(json& quiz, int index)
{
    // The first answer of a day, right or wrong, adds to the days played.
    if (js::num(quiz, "count", 0) == 0) quiz["days"] = js::num(quiz, "days", 0) + 1;
    const double count = js::num(quiz, "count", 0) + 1;
    quiz["count"] = count;
    quiz["total"] = js::num(quiz, "total", 0) + 1;
    quiz.erase("question");
    // Wrong answers raise the count too, so a right one after two wrong ones brings 3.
    return index == 1 ? count : 0;
}

} // namespace quiz

} // namespace kv
