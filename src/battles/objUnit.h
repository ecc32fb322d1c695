#pragma once
// The unit actor: the animated figure of one unit (a hero or an enemy in a battle, a hero at
// work in the castle, the altar's victim ...). It draws one art set of `game_art` as a sprite
// over a shadow, faces one of eight sides and plays one named action at a time; its callers
// decide everything else. Callers that need more (a battle unit's combat figures) derive from it.
#include <memory>
#include <optional>
#include <string>

namespace kv {

class Game;
class Group;
class Image;
class Sprite;
struct ArtSet;

// The base of every unit figure: a plain display group.
struct objWarrior {
    static std::shared_ptr<Group> make();
};

class objUnit {
public:
    // `new`: the actor of art set `type` for side `gid` (1 the player, 2 an enemy). An id the
    // catalogue lacks gives an actor without a sprite (and a console line).
    objUnit(Game& game, const std::string& type, int gid);
    virtual ~objUnit();
    objUnit(const objUnit&) = delete;
    objUnit& operator=(const objUnit&) = delete;

    // The display group callers insert, move, scale and remove.
    const std::shared_ptr<Group>& group() const { return view_; }

    std::string _type;
    int gid = 0;
    int _gid = 0;
    ArtSet* unit_data = nullptr;
    bool _dead = false;
    std::optional<std::string> _act;
    std::string _dir = "n";
    int _side = 1;
    int mscale = 0; // 0 until a sequence was started
    double _sprite_dx = 0;
    std::shared_ptr<Image> _shadow_mc;
    std::shared_ptr<Sprite> _sprite_mc;

    // Faces the direction of (dx, dy) in display coordinates and replays the current action.
    void setDir(double dx, double dy);
    // Plays the action on the current side from its first frame.
    void setAct(const std::string& act);
    // True while the sprite's current sequence runs.
    bool spritePlaying() const;
    // Replaces the sprite by one cut from another sheet (absent: the art set's own ids).
    void setCustomSprite(std::optional<std::string> sprite_id = std::nullopt,
                         std::optional<std::string> atlas_id = std::nullopt);
    // Chooses and starts the sequence for `_act` and `_dir`.
    void refresSet();

    // The module's side names, 1 to 9 (the ninth repeats the first).
    static const char* sideName(int side);

private:
    void setSS();
    Game& game_;
    std::shared_ptr<Group> view_;
};

} // namespace kv
