#pragma once
// The avatar chooser `avatarmc`: the portraits a player may show on the guild board. Hero
// portraits open at level 5 of the last hero of that type in the barrack; item pictures open with
// the first item of that kind ever owned, at any quality. Choosing one keeps it as `avatar` of
// `login`; closing the chooser reopens the guild window, which uploads it.
#include "platform/io/Json.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Wnd;
struct ScrollList;

class AvatarChooser {
public:
    AvatarChooser(Game& game, Wnd& wnd);

    struct Choice {
        std::string path;   // the image path stored as `avatar`
        std::string title;  // the display name
        double share = 0;   // 0 to 1: level / 5 for heroes, quality / 5 for items
        int quality = 0;    // items: the best quality owned (1 to 5); heroes: 0
        bool open = false;  // can be chosen
    };
    // Hero portraits (types of every hero list, in list order), then item pictures by id.
    std::vector<Choice> choices() const;
    void choose(const std::string& path);
    void refresh();

private:
    Game& game_;
    Wnd& wnd_;
    std::shared_ptr<ScrollList> list_;
};

} // namespace kv
