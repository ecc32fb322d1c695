#pragma once
// The slave market `slavesmc`: enslaving own heroes with the tickets each castle level grants,
// buying offers of other players and selling resting slaves, with the counts of own offers and
// sales.
#include "platform/io/Json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv {

class Game;
class Group;
class Wnd;
struct ScrollList;

class ScrSlaves {
public:
    explicit ScrSlaves(Game& game);
    ~ScrSlaves();
    ScrSlaves(const ScrSlaves&) = delete;
    ScrSlaves& operator=(const ScrSlaves&) = delete;

    Wnd* wnd() const { return wnd_; }
    void refresh();
    void tapEnslave();
    void tapBuy();
    void tapSell();
    // The help button: the four market boxes, or the other tutorial's toast.
    void showHelp();
    // The enslavement confirmation over everything (null while closed).
    std::shared_ptr<Group> confirmation() const { return confirm_.lock(); }
    // The offers the picker shows for buying.
    const json& offers() const { return *offers_; }

private:
    void showConfirmation(std::function<json*()> hero);
    void closeConfirmation();
    void buy(json& offer);
    void sell(json& hero);
    void countRow(const std::string& key, size_t n, bool enabled);
    void reopen();

    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<ScrollList> list_;
    std::shared_ptr<json> offers_ = std::make_shared<json>(json::array());
    std::weak_ptr<Group> confirm_;
    std::shared_ptr<json> keepOffer_; // the offer the confirmation window is bound to
    double rowsY_ = 0;
    uint64_t resizeWatch_ = 0; // the overlay's watch on the screen size
};

} // namespace kv
