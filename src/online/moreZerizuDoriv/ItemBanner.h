#pragma once
// One banner of another game: a half-transparent 728 x 90 frame with a turning loading icon, the
// banner picture (cached in the documents folder, else downloaded and faded in when it arrives)
// and the game's store link, opened by a tap.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv {
class DisplayObject;
class Game;
class Group;
class Image;
}

namespace kv::more {

// One turn of a loading icon: half a turn in half the period, on to 359 degrees in the rest less
// a millisecond, back to 0.
void spinLoading(Game& game, const std::shared_ptr<DisplayObject>& icon, double periodMs);

class ItemBanner {
public:
    // `new` of ItemBanner; openUrl opens the link (checked by the caller's rules).
    ItemBanner(Game& game, const std::string& image, const std::string& link,
               std::function<bool(const std::string&)> openUrl);
    ~ItemBanner();

    std::shared_ptr<Group> view;
    std::shared_ptr<Image> picture; // null until it is there
    std::string link;
    // Set by the owner: late download answers are ignored.
    bool _dead = false;

private:
    void show(const std::string& docName, double fadeMs);
    Game& game_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    uint64_t spin_ = 0;
};

} // namespace kv::more
