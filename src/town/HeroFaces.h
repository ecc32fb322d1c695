#pragma once
// Hero faces as the town's rows draw them, and the way rows find their hero record again.
//
// Rows hold their hero by its key (type, name, hiring time) rather than by address: the roster is
// re-sorted by every pass and grows with every hire, so a record's place changes under the rows.
#include "platform/io/Json.h"

#include <memory>
#include <string>

namespace kv {

class Game;
class Group;
class RowAvatar;

// The portrait of a hero type on the avatar backing; the empty face while the type has no
// picture (or the id is no plain name).
std::shared_ptr<RowAvatar> addHeroAvatar(Game& game, const std::shared_ptr<Group>& row, const std::string& uid);
// The face path of a type, or the empty face.
std::string heroFacePath(Game& game, const std::string& uid);
// The tinted hair layer over the avatar's picture, when the type has one; a hero without `hair`
// gets a new tint only when create is true (the barrack, the tavern).
void addHairLayer(Game& game, RowAvatar& avatar, json& hero, bool create, double hueRange);

// A hero's name as the rows draw it: plain text, invalid UTF-8 bytes shown as "?", at most 40
// characters (names come from the rename field and from other players).
std::string displayNick(const json& hero);

// The key of a hero record, and the record of the roster (or list) with that key.
json heroKey(const json& hero);
json* findHeroByKey(json& list, const json& key);
json* findHeroInRooster(Game& game, const json& key);

} // namespace kv
