/*
 * Shows a unit as a sprite whose sequence name joins an action and a side, such as "idle_sw". The
 * constructor picks the art set; setDir and setAct each store one half of the name and leave it to
 * refresSet to start the sequence. Either may be called first, as nothing plays until an action is
 * set.
 */
#include "battles/objUnit.h"

#include "battles/quendalArt.h"
#include "core/Game.h"
#include "platform/display/Image.h"

#include <cmath>

namespace kv {

std::shared_ptr<Group> objWarrior::make() { return Group::make(); }

const char* objUnit::sideName(int side) { return art_sides[side >= 1 && side <= 9 ? side : 1]; }

objUnit::objUnit(Game& game, const std::string& type, int side) : game_(game), view_(objWarrior::make())
{
    _type = type;
    gid = _gid = side;
    QuendalArt* art = game_.game_art.get();
    unit_data = art ? art->set(type) : nullptr;
    // A null unit_data also means no sprite is made here, which is what the other methods test
    // before drawing.
    if (!unit_data) {
        game_.print("art: no art set " + type);
        return;
    }
    if (!unit_data->shadow.empty()) {
        if ((_shadow_mc = game_.ostrel.pixelImage("image/units/" + unit_data->shadow + ".png"))) {
            _shadow_mc->setPosition(0, 12);
            view_->insert(0, _shadow_mc);
        }
    }
    setSS();
}

objUnit::~objUnit() = default;

void objUnit::setSS()
{
    QuendalArt& art = *game_.game_art;
    if (!unit_data->image) art.loadDataByObj(*unit_data);
    // Without a picture the actor keeps no sprite; it stays alive so a battle against it still
    // runs, and it reports that nothing plays.
    if (!unit_data->image) return;
    // The filter is a shared default, so it goes back to linear before anything can return.
    game_.images().setDefaultFilter(Filter::Nearest);
    _sprite_mc = Sprite::make(unit_data->image, unit_data->sequences, game_.runtime().sprites.clock());
    game_.images().setDefaultFilter(Filter::Linear);
    if (!_sprite_mc) return;
    _sprite_mc->setPosition(0, 0);
    view_->insert(_sprite_mc);
}

void objUnit::setDir(double dx, double dy)
{
    // The angle is measured from straight down in eighths of a turn: (0, 1) gives side 5, (1, 0)
    // gives 7 and (-1, 0) gives 3.
    const double a = std::atan2(dx, dy);
    int side = 5 + int(std::floor(a / (M_PI / 4) + 0.5));
    _side = side < 1 ? 1 : (side > 9 ? 9 : side);
    _dir = sideName(_side);
    refresSet();
}

void objUnit::setAct(const std::string& act_in)
{
    std::string act = act_in;
    if (act == "death") {
        if (game_.ostrelSoundsIns && game_.ostrelSoundsIns->sound_check("death_" + _type))
            game_.sound_play("death_" + _type);
        else if (unit_data && unit_data->_goblin)
            game_.sound_play("death_goblin_any");
        else
            game_.sound_play("death");
    }
    // For a morphing unit "go" becomes "start" unless "going" is current, and any other request
    // during "going" becomes "stop" and must be repeated: "go", "going", "idle", "idle" plays
    // start, going, stop, idle.
    if (unit_data && unit_data->_morphing) {
        const bool going = _act && *_act == "going";
        if (act == "go")
            act = going ? "going" : "start";
        else if (going)
            act = "stop";
    }
    _act = act;
    refresSet();
}

bool objUnit::spritePlaying() const { return _sprite_mc && _sprite_mc->isPlaying(); }

void objUnit::refresSet()
{
    if (_dead || view_->isRemoved() || !_sprite_mc || _sprite_mc->isRemoved() || !_act) return;
    std::string side = _dir;
    if (side == "n") side = "w";
    else if (side == "ne") side = "sw";
    else if (side == "e") side = "s";
    const std::string name = *_act + "_" + side;
    const auto& deltas = game_.game_art->deltas;
    // A sequence without an entry keeps the offsets of the one before it.
    auto it = deltas.find(unit_data->atlas_id + "_" + name);
    if (it != deltas.end()) {
        _sprite_dx = it->second.x;
        _sprite_mc->y = it->second.y;
    }
    if (!_sprite_mc->setSequence(name)) game_.print("art: " + _type + " has no sequence " + name);
    _sprite_mc->play();
    // Sides 6 to 8 are mirrored, and the horizontal offset changes sign with them: 5 becomes -5.
    mscale = (_side >= 6 && _side <= 8) ? -1 : 1;
    _sprite_mc->xScale = mscale;
    _sprite_mc->x = _sprite_dx * mscale;
}

void objUnit::setCustomSprite(std::optional<std::string> sprite_id, std::optional<std::string> atlas_id)
{
    if (!unit_data) return;
    std::string sid = sprite_id.value_or(unit_data->sprite_id);
    std::string aid = atlas_id.value_or(unit_data->atlas_id);
    auto sheet = game_.game_art->getSpriteImage(sid, aid);
    if (!sheet) {
        game_.print("art: cannot re-skin " + _type + " as " + sid + " on " + aid);
        return;
    }
    // The old sprite goes only once the new sheet is there, so a failed change leaves the figure
    // as it was. The new sprite shows the stored action after the next setDir, setAct or
    // refresSet.
    if (_sprite_mc) _sprite_mc->removeSelf();
    _sprite_mc = Sprite::make(sheet, unit_data->sequences, game_.runtime().sprites.clock());
    _sprite_mc->setPosition(0, 0);
    view_->insert(_sprite_mc);
}

} // namespace kv
