#pragma once
// The guild window `guildmc`: the own card at the top (portrait, name, eleven values), the
// members below it in score order with the "signed" / "all" toggle in the title bar, the name
// edit on the own card and paging as the list scrolls. The rules and requests are GuildScores'.
#include "platform/io/Json.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class GuildScores;
class Wnd;
struct ScrollList;

class GuildWindow {
public:
    GuildWindow(Game& game, Wnd& wnd, GuildScores& scores);

    // Opening: refresh (upload, first page) and draw.
    void open();
    // The whole window: frame, title, close, toggle, the own card and the rows.
    void draw();
    // The member rows under the card, from the list already received.
    void drawRows();
    // The card at the top: a record's portrait, name and values; own adds the name edit and the
    // portrait's tap to the avatar chooser.
    void drawCard(const json& record, bool own);

    bool signedView() const { return signed_; }
    void toggleView();

    // The values of the card, in grid order.
    static const std::vector<std::string>& cardKeys();
    // The value a card shows for a key ("earnings" is `gold`; "achievements" counts the
    // "ach_1".."ach_99" unlocks of the own save); 0 when missing.
    double cardValue(const json& record, const std::string& key, bool own) const;

private:
    double top() const;
    double cardHeight() const;
    void checkPaging();

    Game& game_;
    Wnd& wnd_;
    GuildScores& scores_;
    std::shared_ptr<ScrollList> list_;
    std::shared_ptr<Group> card_, rows_;
    bool signed_ = true;
    double lowestRowY_ = 0;
};

} // namespace kv
