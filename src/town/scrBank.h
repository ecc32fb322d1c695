#pragma once
// The bank `bankmc`: a modal overlay over everything but the top bar and the bottom menu, where
// diamonds buy money (six offers) or, when the arena sends the player, a refill of the tickets.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class DisplayObject;

class ScrBank {
public:
    // Hides the overlay, sets the exchange rate and connects the top bar's money box and the
    // layout pass.
    explicit ScrBank(Game& game);

    // Opens on "money" (also for an empty page) or "tickets_arena"; false for any other page.
    bool on(const std::string& mat = "");
    void off();
    // Rebuilds the whole overlay on the page (empty: the money page).
    void refresh(const std::string& mat = "");
    // Shows a page whose tab exists; false otherwise.
    bool showPage(const std::string& mat);

    bool shown() const;
    const std::string& page() const { return page_; }
    bool hasTab(const std::string& mat) const { return tabs_.count(mat) > 0; }
    std::shared_ptr<DisplayObject> tab(const std::string& mat) const;
    // The offer rows of the money page, top to bottom (empty on the other page).
    const std::vector<std::shared_ptr<Group>>& offerRows() const { return rows_; }
    std::shared_ptr<DisplayObject> buyButton() const { return buy_.lock(); }
    std::shared_ptr<DisplayObject> cancelButton() const { return cancel_.lock(); }
    std::shared_ptr<DisplayObject> backdrop() const { return backdrop_.lock(); }
    double boxWidth() const { return boxW_; }

private:
    void moneyPage();
    void ticketsPage();

    Game& game_;
    std::string opened_ = "money";
    std::string page_;
    double boxW_ = 0, boxH_ = 0;
    std::map<std::string, std::shared_ptr<DisplayObject>> tabs_;
    std::shared_ptr<Group> area_;
    std::shared_ptr<DisplayObject> marker_;
    std::vector<std::shared_ptr<Group>> rows_;
    std::weak_ptr<DisplayObject> buy_, cancel_, backdrop_;
};

} // namespace kv
