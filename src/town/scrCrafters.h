#pragma once
// The workshop `craftersmc`: one row per hired crafter, each working on at most one batch; the
// per-frame turn that moves the batches on the smooth wall clock; the batch buttons; collecting
// into the inventory; the crafters' bottom-menu badge; relocate mode to reorder the crafters.
#include "platform/io/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class DisplayObject;
class Rect;
class Text;
class Wnd;
class RowTitle;
class RowAvatar;
class ProgressBar;
struct Btn;
struct CrafterKind;

class ScrCrafters;

// One crafter's row: bound to its save record by its place in `crafters` and its kind.
class CrafterRow {
public:
    CrafterRow(ScrCrafters& owner, size_t index, const CrafterKind& kind);

    // The save record (null when the list changed under the row).
    json* save() const;
    const CrafterKind& crafter() const { return *kind_; }
    size_t index() const { return index_; }
    const std::shared_ptr<Group>& view() const { return view_; }

    // Brings the row up to date with its record.
    void refresh();
    // Books one finished unit.
    void complete();
    // Back to the idle look (after a stop or a collection).
    void showIdle();
    bool orderShown() const { return orderShown_; }
    const std::string& titleText() const;

private:
    friend class ScrCrafters;
    void build(double y);
    void buildIdle();
    void buildOrderLook();
    std::shared_ptr<DisplayObject> batchButton(const std::string& name, const std::string& skin,
                                               const std::string& icon, double x,
                                               void (ScrCrafters::*act)(size_t));

    ScrCrafters* owner_;
    Game* game_;
    size_t index_;
    std::string tag_;
    const CrafterKind* kind_;
    std::shared_ptr<Group> view_, idle_, order_;
    std::shared_ptr<Rect> tap_;
    std::shared_ptr<Btn> tapBtn_;
    std::shared_ptr<RowTitle> title_;
    std::shared_ptr<ProgressBar> bar_;
    std::shared_ptr<Text> batch_;
    std::shared_ptr<DisplayObject> minus_, stop_, plus_, collect_, mark_, badge_;
    bool orderShown_ = false;
    double lastP_ = -1;
};

class ScrCrafters {
public:
    explicit ScrCrafters(Game& game);
    ~ScrCrafters();

    Game& game() const { return game_; }
    Wnd& wnd() const { return *wnd_; }

    // Rebuilds the title bar and every row.
    void refresh();
    // Advances every row that exists to the smooth second.
    void turn(double seconds);
    // The badge of the crafters' bottom-menu button: the units waiting to be collected.
    void craftersbtn_refresh();

    bool relocate = false;
    void setRelocate(bool on);

    const std::vector<std::unique_ptr<CrafterRow>>& rows() const { return rows_; }
    // The row of a save record (by its place in `crafters`), or null.
    CrafterRow* rowOf(const json* record) const;

    // The batch buttons and the row tap, by the record's place in `crafters`.
    void plus(size_t index);
    void minus(size_t index);
    void stop(size_t index);
    void collect(size_t index);
    void openOrder(size_t index);

    // The catalogue entry of the record at a place: by `tag`, or by the place when it has none.
    const CrafterKind* kindOf(const json& record, size_t index) const;

private:
    friend class CrafterRow;
    void dropRow();
    void buildAddRow(double y);

    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<Group> list_;
    std::vector<std::unique_ptr<CrafterRow>> rows_;
    std::shared_ptr<Group> botBadge_;
};

} // namespace kv
