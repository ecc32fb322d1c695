#pragma once
// The given names new heroes are drawn from: one pool of dwarf names, one of women's and one of
// men's names, chosen by the hero type's catalogue record.
#include "platform/io/Json.h"

#include <string>
#include <vector>

namespace kv {

class Random;

// Names longer than this are never drawn.
inline constexpr size_t heroNameMaxLength = 13;

const std::vector<std::string>& dwarfNames();
const std::vector<std::string>& femaleNames();
const std::vector<std::string>& maleNames();

// The pool of a type: dwarves when `dwarf` is set, else women when `sex` is 0, else men.
const std::vector<std::string>& namePoolOf(const json* unit);
// A name drawn uniformly from the pool, names over heroNameMaxLength left out.
std::string drawHeroName(const json* unit, Random& random);

} // namespace kv
