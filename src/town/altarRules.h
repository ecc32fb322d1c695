#pragma once
// The altar's rules without any drawing: the sacrifice cycle (waiting, the executioner waiting
// beside the animal, the executioner leaving) driven by wall-clock deadlines and by the ends of
// the actors' animations, and the daily arithmetic quiz.
#include "platform/io/Json.h"

#include <optional>
#include <string>

namespace kv {

class Random;

// What the cycle asks of the scene; the altar window implements it over its actors.
class AltarScene {
public:
    enum class Who { animal, executioner };
    virtual ~AltarScene() = default;
    virtual void play(Who who, const std::string& sequence) = 0;
    // Whether the actor's current animation still runs, and which one it is.
    virtual bool playing(Who who) const = 0;
    virtual std::string sequence(Who who) const = 0;
    virtual void turn(Who who, double dx, double dy) = 0;
    virtual void setShown(Who who, bool shown) = 0;
    virtual bool shown(Who who) const = 0;
    // Places the executioner at an offset from the animal's place.
    virtual void placeExecutioner(double dx, double dy) = 0;
    // Fades the animal in or out over ms.
    virtual void fadeAnimal(bool in, double ms) = 0;
};

class AltarCycle {
public:
    // Start of the run: waiting, 120 s to go, whatever the save held.
    AltarCycle(json& login, double nowSeconds);

    // One frame. halfW: half the window width; H: the screen height; scale: the layout's.
    void frame(AltarScene& scene, Random& rnd, double nowSeconds, double nowMs, double halfW, double H, double scale);
    // A tap on the animal; true when it started the strike.
    bool tapAnimal(AltarScene& scene);
    // A tap on the altar stone; true when it pays (the caller pays and then calls setState3).
    bool tapAltar();
    void setState3(AltarScene& scene, double nowSeconds, double nowMs);

    int state() const;
    double secondsLeft(double nowSeconds) const;
    bool animalTappable() const { return animalTappable_; }
    bool altarTappable() const { return altarTappable_; }
    bool struck() const { return struck_; }

private:
    json& login_;
    bool animalTappable_ = false;
    bool altarTappable_ = false;
    bool struck_ = false;
    std::optional<double> approachT_, approachEnd_;
    std::optional<double> fadeOutEnd_;
    double exX_ = 0, exY_ = 0;
};

namespace quiz {

// `quiz` of the save record with `count`, `days` and `total` (0 when missing).
json& ensure(json& login);
// A new server day resets the day's count and drops the open question; no server day: nothing.
void applyDay(json& quiz, const std::optional<std::string>& ordinalDate);
bool restForToday(const json& quiz);
// A new question: val1 19..49, val2 1..19, three answers of three different signs, the third one
// often next to the right one; no answer shown twice.
json makeQuestion(Random& rnd);
// The open question, made and stored when there is none.
const json& question(json& quiz, Random& rnd);
// Books an answer (index 1 is the right one) and drops the question; returns the diamonds won:
// the answer's number in the day when right, else 0.
double answer(json& quiz, int index);
// "+", "-", "*", "/": the result of a sign.
double apply(double a, const std::string& sign, double b);

} // namespace quiz

} // namespace kv
