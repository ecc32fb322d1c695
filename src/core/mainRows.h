#pragma once
// The pieces every list row is built from, and the stat grid.
//
// A row is a group whose origin is its centre: a framed strip as wide as the window's list, a
// square avatar on the left, and a content column to its right with a title at the top, a row of
// parameter icons in the middle and a price tag at the bottom. The builders read the layout
// values when they are called, so a row keeps the sizes of the layout it was built in until its
// window rebuilds it. Windows make the pieces buttons themselves.
#include "platform/display/DisplayObject.h"
#include "platform/io/Json.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kv {

class Game;
class Frame;
class Image;
class Rect;
class Text;

// A row title: the text and the operations windows use on it.
class RowTitle {
public:
    std::shared_ptr<Text> text;

    // Places and sizes the title for the current layout: given size (or the hero title size),
    // shrunk to the content column, top edge on the title line; redraws the outline.
    void rescale();
    // Shows or hides the title and its outline together.
    void visible(bool on);
    // Eight dark copies behind the title (children of the row); the old ones go first.
    void addOutline();
    void removeOutline();
    bool outlined() const { return outlined_; }
    // Lowers the size one step while the title is wider than w and its size is above 4.
    void fitW(double w);

private:
    friend class MainRows;
    RowTitle(Game& g, double size) : game_(&g), size_(size) {}
    Game* game_;
    double size_;
    bool outlined_ = false;
};

// The level badge in the avatar's lower right corner.
struct LvlBadge {
    std::shared_ptr<Text> text;
    std::shared_ptr<Rect> rect;
};

// An avatar: its background and picture in a group of the row.
class RowAvatar {
public:
    std::shared_ptr<Group> view;
    std::shared_ptr<Image> bg;      // null when the background picture is missing
    std::shared_ptr<Image> picture; // null when the picture is missing
    double pictureScale = 2;

    // Scales both pictures for the current layout and puts the group (and badge) in place.
    void rescale();
    // Adds (or replaces) the badge: the value on a half-dark rectangle.
    LvlBadge addLvl(const std::string& value);
    const LvlBadge& lvl() const { return lvl_; }

private:
    friend class MainRows;
    explicit RowAvatar(Game& g) : game_(&g) {}
    void placeBadge();
    Game* game_;
    LvlBadge lvl_;
};

// A price tag: a framed button body with an amount and an optional currency icon.
struct PriceTag {
    std::shared_ptr<Group> view;
    std::shared_ptr<Frame> body;
    std::shared_ptr<Text> amount;
    std::shared_ptr<Image> icon; // null without a currency (or when its picture is missing)
    double w = 0, h = 0;
};

class MainRows {
public:
    explicit MainRows(Game& game);
    MainRows(const MainRows&) = delete;
    MainRows& operator=(const MainRows&) = delete;

    // Layout fields (times `scale` where they are distances).
    static constexpr double avaDeltaX = 54;
    static constexpr double itemTitleY = -31;
    static constexpr double itemTitleSize = 18;
    static constexpr double heroTitleSize = 24;
    static constexpr double itemsIconScale = 1;
    // Room reserved above the windows for the advertising bar (none while that bar is off).
    double topAdsOffset = 0;
    // Unit ids whose hair picture is missing: looked up once per run.
    std::set<std::string> hmissing;

    // Width and height of a row frame in the current layout, the scrollbar's width taken off.
    double rowW() const;
    double rowH() const;
    double scrollbarW() const;
    // Centre of the content column, from the row's centre.
    double contentX() const;

    // The row frame: a filled "kv_2" frame of rowW x rowH at the row's centre.
    std::shared_ptr<Frame> addItemBG(const std::shared_ptr<Group>& row);
    // The title; size defaults to the hero title size (item rows pass itemTitleSize).
    std::shared_ptr<RowTitle> addLabel(const std::shared_ptr<Group>& row, const std::string& text,
                                       std::optional<double> size = std::nullopt);
    // The avatar: background "image/unitsFaces/" + bgName under the picture at path.
    std::shared_ptr<RowAvatar> addAvatar(const std::shared_ptr<Group>& row, const std::string& path,
                                         double pictureScale = 2, const std::string& bgName = "_bg.png");
    // A hero's face with its tinted hair, in a new group inside group (no background).
    std::shared_ptr<Group> addAvaEx(const std::shared_ptr<Group>& group, const json& hero);
    // The price tag at the bottom of the content column; width only narrows it. The amount is
    // any text (a price, a confirmation word); with a currency it stands right of its icon.
    PriceTag addPriceTag(const std::shared_ptr<Group>& row, const std::string& kind,
                         const std::optional<std::string>& currency, const std::string& amount,
                         std::optional<double> width = std::nullopt);
    PriceTag addPriceTag(const std::shared_ptr<Group>& row, const std::string& kind,
                         const std::optional<std::string>& currency, double amount,
                         std::optional<double> width = std::nullopt);
    // The row's parameter icons for the string at the quality. Marks every key met in
    // `unlocked_prms` of `login`; a key seen for the first time refreshes a shown glossary.
    // Returns the icon groups, left to right.
    std::vector<std::shared_ptr<Group>> addItemDesc(const std::shared_ptr<Group>& row, std::string_view str,
                                                    double quality = 1);

    // The stat grid of a record: icons with values and hints, three or more columns. The group's
    // origin is the centre of the first row. Writes `dmg_type` 1 into a record that lacks it.
    static const std::vector<std::string>& defaultStatKeys();
    std::shared_ptr<Group> showStats(const std::shared_ptr<Group>& parent, json& record,
                                     const std::optional<std::vector<std::string>>& keys = std::nullopt);
    // The keys of the list that the grid shows for the record, in order.
    static std::vector<std::string> shownStatKeys(const json& record, const std::vector<std::string>& keys);
    // The hint of a stat's icon, and the value the grid shows.
    std::string statHint(const json& record, const std::string& key) const;
    static double statValue(const json& record, const std::string& key);

private:
    // One icon with a frame on it and the value beside it (a flag has no value). The icon picture
    // falls back to "image/mini2/__noico.png"; the image is returned through icon.
    std::shared_ptr<Group> paramCell(const std::shared_ptr<Group>& parent, const std::string& key,
                                     const std::optional<std::string>& value, std::shared_ptr<Image>* icon);

    Game& game_;
};

} // namespace kv
