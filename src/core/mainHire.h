#pragma once
// Hiring and the confirmation window `confirmationmc`: the hero card with one pay or confirm
// button, the hire with its unlock and money prices, the offer to pay a money shortfall in
// diamonds, making and removing hero records, and the notice of missing materials.
//
// The card has three kinds: hire (an offer of the tavern), pay (a price in a currency, then the
// caller's callback) and confirm (a button, then the callback).
#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv {

class Game;
class Group;
class Wnd;

class MainHire {
public:
    // The option record of the pay and confirm kinds.
    struct Options {
        struct Price {
            std::string attr; // currency material id
            double val = 0;
        };
        std::optional<Price> price;                  // pay kind; none: confirm kind
        std::function<void(json& hero)> callback;    // run after the payment or the confirmation
    };

    // Loads the module: fills the confirmation window's hooks and the hiring operations of
    // `mainGroup`.
    explicit MainHire(Game& game);
    MainHire(const MainHire&) = delete;
    MainHire& operator=(const MainHire&) = delete;

    Wnd* wnd() const;

    // Binds the window to an offer (hire kind; the record is copied) and draws it.
    void refreshEx(const json& offer);
    // Binds it to a hero record the caller keeps (pay or confirm kind) and draws it.
    void refreshEx(json& hero, Options cobj);
    // Pay kind only: the first press of the price asks the question of the text key instead.
    void addExtraConfirmation(const std::string& key);

    // The hire of an offer with unlock price U (diamonds) and hire price C (money). redraw runs
    // after an unlock (the caller's price button); after runs once the hero is made.
    void hireHero(const json& offer, double U, double C, std::function<void()> redraw, std::function<void()> after);
    // The money shortfall of a price paid in diamonds (the whole price, rounded up), then `then`.
    void showOverpay(double price, std::function<void()> then);
    // Makes the hero record of an offer and appends it to `rooster`; returns it.
    json* addHeroToRooster(const json& offer);
    // Removes that very record from the roster (nothing when it is not there).
    void removeHeroFromRooster(const json* hero);
    // The notice of a missing material with the enemies that drop it.
    void needMoreMats(const std::string& mat, double amount);
    // The notice's lines (exposed for tests and for the modal box).
    std::vector<std::string> needMoreMatsLines(const std::string& mat, double amount) const;

    // The current card's hero (nullptr before the first refreshEx).
    const json* hero() const;
    // The pay kind's press has been turned into its question.
    bool asking() const { return asking_; }

private:
    enum class Kind { Hire, Pay, Confirm };
    void draw();
    void drawItems(const std::shared_ptr<Group>& card, double y);
    void drawHireButton(const std::shared_ptr<Group>& card, double y);
    void drawPayButton(const std::shared_ptr<Group>& card, double y);
    void drawConfirmButton(const std::shared_ptr<Group>& card, double y);
    void pay();
    void confirm();
    json& current();

    Game& game_;
    Wnd* wnd_ = nullptr;
    std::shared_ptr<Group> content_;
    Kind kind_ = Kind::Hire;
    json offer_;                 // the hire kind's own copy
    json* hero_ = nullptr;       // the pay and confirm kinds' record
    Options options_;
    std::string extraKey_;
    bool asking_ = false;
};

} // namespace kv
