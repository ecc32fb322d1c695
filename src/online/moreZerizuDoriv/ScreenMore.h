#pragma once
// `ScreenMore`: the makers' list of their other games (kept for two days in the documents folder,
// with an offline copy among the resources), the store link of a game for this build, a banner
// for one of them, and the full-screen more-games screen with a row of game tiles, the chosen
// game's description and a button to its store page. Nothing in the game opens it; a host calls
// loadMoreGamesXML, getURL, getBanner, setCallback and open.
#include "online/moreZerizuDoriv/ItemBanner.h"
#include "online/moreZerizuDoriv/injectScrGUI.h"
#include "platform/io/Xml.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {
class Game;
class Group;
class Text;
struct KeyEvent;
}

namespace kv::more {

class ScreenMore {
public:
    explicit ScreenMore(Game& game);
    ~ScreenMore();

    // Brings the list up to date: the cache while it is young, else a download from the address
    // (default: "moreigames/moregames.xml" on the makers' web server), else the offline copy.
    void loadMoreGamesXML(const std::string& address = "");
    // The store link for this build of the game of that name.
    std::optional<std::string> getURL(const std::string& name) const;
    // A banner of a random game that has one, in target when given; null when none qualifies.
    std::shared_ptr<ItemBanner> getBanner(const std::shared_ptr<Group>& target = nullptr);
    void setCallback(std::function<void()> action) { callback_ = std::move(action); }
    // `new`: builds the screen (the group "more", in `mainGroup`) and returns it.
    std::shared_ptr<Group> open();
    // Closing: the screen is dead, its listeners go and the closing action runs. Removing the
    // group is the caller's.
    void close();

    // `moregamesXml`: the list, once known.
    const std::optional<XmlElement>& moregamesXml() const { return list_; }
    void setList(std::optional<XmlElement> list) { list_ = std::move(list); }

    // Host values.
    std::function<void(const XmlElement&)> ads_xml_set;
    std::function<void()> moregames_callback;
    bool more_games_looked = false;
    // Opens a store link; the system's browser unless a test records it. Only http and https
    // links (and the schemes below) are passed on.
    std::function<bool(const std::string&)> openUrl;
    std::vector<std::string> storeSchemes;

    // The open screen.
    struct Tile {
        const XmlElement* entry = nullptr;
        std::string link;
        std::shared_ptr<Group> view;
        std::shared_ptr<Text> name;
        std::shared_ptr<MoreBtn> btn;
    };
    std::shared_ptr<Group> screen() const { return group_; }
    const std::vector<Tile>& tiles() const { return tiles_; }
    int selected() const { return selected_; }
    // The tile whose texts show (and whose link the get-it button opens).
    int shown() const { return shown_; }
    std::shared_ptr<Text> titleText, shortText, bodyText, comingSoon;
    std::shared_ptr<MoreBtn> backBtn, getItBtn;
    bool dead() const { return dead_; }
    // Acting on a tile: the selected one opens its link, another is selected.
    void actTile(int i);

private:
    struct Date {
        double year, day;
    };
    Date today() const;
    void download(const std::string& address);
    void loadOffline();
    void select(int i);
    void openLink(const std::string& link);
    void tileIcon(Tile& t, const std::shared_ptr<Group>& holder);
    void key(const KeyEvent& e);
    void stopSpins();

    Game& game_;
    std::optional<XmlElement> list_;
    std::function<void()> callback_;
    std::shared_ptr<Group> group_;
    std::vector<Tile> tiles_;
    std::vector<std::shared_ptr<MoreBtn>> buttons_;
    std::vector<uint64_t> spins_;
    std::unique_ptr<InjectScrGUI> pointer_;
    std::shared_ptr<DisplayObject> marker_;
    size_t keyListener_ = 0;
    bool hasKeyListener_ = false;
    int selected_ = -1, shown_ = -1;
    bool dead_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kv::more
