#pragma once
// The altar window `altarmc`: the sacrifice scene (the animal at the altar stone, the
// executioner who comes on a fixed real-time cycle) and the daily arithmetic quiz.
#include "town/altarRules.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class objUnit;
class Image;
class Text;
class Wnd;
class DisplayObject;
struct Btn;

class ScrAltar : public AltarScene {
public:
    // Makes the window, the scene and the cycle, and registers the frame work for the run.
    explicit ScrAltar(Game& game);
    ~ScrAltar() override;

    Wnd* wnd() const { return wnd_; }
    void refresh();
    AltarCycle& cycle() { return cycle_; }
    // The scene's controls and texts (tests tap them as a player would).
    std::shared_ptr<DisplayObject> animal() const;
    std::shared_ptr<DisplayObject> executioner() const;
    std::shared_ptr<DisplayObject> altarStone() const;
    objUnit& unit(Who who) const { return *actor(who).unit; }
    std::shared_ptr<Text> stateText() const { return stateTxt_; }
    std::shared_ptr<Text> secondsText() const { return secondsTxt_; }
    // The quiz row: its question text and its answer buttons in button order.
    std::shared_ptr<Group> quizRow() const { return quizRow_; }
    std::shared_ptr<Text> questionText() const { return questionTxt_; }
    const std::vector<std::shared_ptr<Group>>& answerButtons() const { return answers_; }
    bool badgeShown() const;

    // AltarScene over the actors.
    void play(Who who, const std::string& sequence) override;
    bool playing(Who who) const override;
    std::string sequence(Who who) const override;
    void turn(Who who, double dx, double dy) override;
    void setShown(Who who, bool shown) override;
    bool shown(Who who) const override;
    void placeExecutioner(double dx, double dy) override;
    void fadeAnimal(bool in, double ms) override;

private:
    void frameWork();
    void buildQuiz();
    void answer(int index, const std::shared_ptr<Group>& button);
    void collect();
    // A unit actor of the scene and the cycle's name of what it plays.
    struct Actor {
        std::shared_ptr<objUnit> unit;
        std::string seq = "idle";
    };
    Actor& actor(Who who) { return who == Who::animal ? animal_ : executioner_; }
    const Actor& actor(Who who) const { return who == Who::animal ? animal_ : executioner_; }
    std::shared_ptr<Group> view(Who who) const;

    Game& game_;
    Wnd* wnd_ = nullptr;
    AltarCycle cycle_;
    std::shared_ptr<Group> scene_;
    std::shared_ptr<Image> stone_;
    Actor animal_, executioner_;
    std::string animalId_;
    std::shared_ptr<Btn> animalBtn_, stoneBtn_;
    std::shared_ptr<Text> stateTxt_, secondsTxt_;
    std::shared_ptr<Group> quizRow_;
    std::shared_ptr<Text> questionTxt_;
    std::vector<std::shared_ptr<Group>> answers_;
    std::shared_ptr<Group> badge_;
    uint64_t listener_ = 0;
};

} // namespace kv
