#pragma once
// The options window `custommc`: the layout of the interface, the look of the game (background
// and advisor), links with a one-time reward, languages, cloud saves, credits, rating, removing a
// hero and the tutorial switch. Three rows replace the main list by a sub-list in the same window
// (scrOptionsLists.cpp).
#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class Image;
class Text;
class Wnd;
class DisplayObject;
struct ScrollList;
struct Btn;

// A link entry of the links row.
struct OptionsLink {
    std::string tag; // shown name ("Google Play")
    std::string id;  // get_name_id of the tag ("google_play")
    std::string address;
};

class ScrOptions {
public:
    explicit ScrOptions(Game& game);

    Wnd* wnd() const { return wnd_; }
    // Builds the main list.
    void refresh();
    // The sub-lists.
    void showLanguages();
    void showCloud();
    void showCredits();
    // True when the cloud input is refused; stores it when accepted.
    bool check_input();

    // The link entries this build shows, in order.
    std::vector<OptionsLink> links() const;
    // Opens an address (the system browser or mail program); tests replace it.
    std::function<bool(const std::string&)> openAddress;

    // What the list holds now: rows by name ("links", "layout", "languages", "cloud", "reset",
    // "scrollbar", "big_buttons", "custom", "credits", "rate_me", "remove_hero", "tutorial"; in
    // sub-lists "lang_<id>", "name", "pin", "autosave", "sync", "load", "credit<n>").
    std::shared_ptr<Group> row(const std::string& name) const;
    std::vector<std::string> rowNames() const;
    std::shared_ptr<Text> text(const std::string& name) const;
    std::shared_ptr<DisplayObject> control(const std::string& name) const;
    // "main", "languages", "cloud_saves" or "credits".
    const std::string& list() const { return list_; }
    const std::string& cloudName() const { return shownName_; }
    const std::string& cloudPin() const { return shownPin_; }
    void setCloudName(const std::string& s) { shownName_ = s; }
    void setCloudPin(const std::string& s) { shownPin_ = s; }

private:
    // Row builders: y is the row's top; they return the height taken.
    std::shared_ptr<Group> fullRow(const std::string& name, double y, double hFactor);
    std::shared_ptr<Group> halfRow(const std::string& name, double y);
    std::shared_ptr<Text> addText(const std::shared_ptr<Group>& parent, const std::string& name, const std::string& s,
                                  double size, double x, double y, double anchorX = 0.5, double fitW = 0);
    struct Arrows {
        std::shared_ptr<Btn> left, right;
        std::shared_ptr<Text> value;
    };
    Arrows addArrows(const std::shared_ptr<Group>& row, const std::string& key, double x, double y);
    std::shared_ptr<Group> checkBox(const std::shared_ptr<Group>& row, double x, double y, bool on, double alphaOn,
                                    double alphaOff);
    void registerControl(const std::string& name, const std::shared_ptr<DisplayObject>& obj);
    void beginSubList(const std::string& title);

    void linksRow(double& y);
    void layoutRow(double& y);
    void customRow(double& y);
    void stepLayout(const std::string& which, int dir);
    void resetLayout();
    void stepPicture(bool background, int dir);
    void removeHero();
    void switchTutorial();
    // The shortest window count the screen allows: columns never narrower than 240 x scale.
    int maxWindows() const;
    void fillLayoutValues();
    void flash(const std::shared_ptr<Text>& t);
    std::shared_ptr<Group> subRow(const std::string& name, double y);

    Game& game_;
    Wnd* wnd_ = nullptr;
    std::shared_ptr<ScrollList> scroll_;
    std::string list_ = "main";
    std::vector<std::pair<std::string, std::weak_ptr<Group>>> rows_;
    std::vector<std::pair<std::string, std::weak_ptr<DisplayObject>>> controls_;
    std::string shownName_, shownPin_;
};

} // namespace kv
