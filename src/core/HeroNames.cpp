/*
 * Picks a given name for a new hero from fixed lists. The hero type's record selects one list, the
 * draw filters that list by length, and a random index chooses among what is left. The lists are
 * built on first use and never change, so references and pointers into them stay valid while the
 * program runs.
 */
#include "core/HeroNames.h"

#include "platform/system/Random.h"

namespace kv {

const std::vector<std::string>& dwarfNames()
{
    // Constructed once, on the first call; later calls return the same object. The last entry,
    // "Bromgarrikssen", has 14 letters, one over heroNameMaxLength, so drawHeroName() leaves it
    // out.
    static const std::vector<std::string> names = {
        "Bunddun", "Bromgar", "Rurdar", "Gorbek", "Norum", "Morak", "Vorbek", "Harnur", "Bundrik",
        "Tumdun", "Norgar", "Kragdun", "Torak", "Ulfdar", "Gilum", "Tumgar", "Torum", "Gorum",
        "Balolf", "Borolf", "Grimbek", "Vormek", "Ulfak", "Thordun", "Gorak", "Vordar", "Bundmek",
        "Hakrik", "Gilolf", "Hardun", "Grimgar", "Gormek", "Morbek", "Brakgrum", "Norak", "Tumnur",
        "Grimgrum", "Morgrum", "Gorrik", "Grimmek", "Gilgar", "Bromdar", "Borbek", "Brakolf",
        "Tormek", "Rurak", "Rurdun", "Stendar", "Morum", "Balmek", "Harak", "Balrik", "Stenak",
        "Gordar", "Stenolf", "Rurum", "Norrik", "Ulfbek", "Balbek", "Norolf", "Brakgar", "Gilrik",
        "Harolf", "Thorolf", "Rurbek", "Vorrik", "Braknur", "Ulfgrum", "Tordun", "Stengrum",
        "Stennur", "Bundbek", "Kragmek", "Brakdar", "Haknur", "Rurgar", "Thorak", "Rurgrum",
        "Ulfnur", "Torbek", "Baldar", "Baldun", "Bromum", "Brakum", "Balak", "Harum", "Gilbek",
        "Gildar", "Bornur", "Brakrik", "Vorum", "Torgar", "Bundgrum", "Tordar", "Tumolf", "Grimdar",
        "Borrik", "Balnur", "Kraggrum", "Balum", "Stengar", "Hakbek", "Bundak", "Ulfolf",
        "Thorgrum", "Nornur", "Bromnur", "Gilmek", "Ulfgar", "Hakdar", "Rurnur", "Bunddar",
        "Ulfmek", "Harrik", "Tumum", "Kragdar", "Brommek", "Kragbek", "Hargar", "Bromgarrikssen",
    };
    return names;
}

const std::vector<std::string>& femaleNames()
{
    static const std::vector<std::string> names = {
        "Vith", "Rowyn", "Neris", "Briene", "Missa", "Cath", "Elmira", "Zessa", "Rolia", "Amana",
        "Briris", "Mina", "Lywyn", "Neth", "Isassa", "Zena", "Gwenwyn", "Sena", "Aeene", "Vimira",
        "Briwyn", "Amawyn", "Nemira", "Aelia", "Faera", "Tawyn", "Ellia", "Tana", "Selia", "Lymira",
        "Isamira", "Yaris", "Faeris", "Gwenlia", "Isaris", "Semira", "Mira", "Gwenene", "Vissa",
        "Yara", "Elssa", "Caene", "Camira", "Rossa", "Faeth", "Lylia", "Lyra", "Viwyn", "Rona",
        "Zera", "Amalia", "Faelia", "Nena", "Seth", "Cassa", "Delassa", "Sewyn", "Amassa", "Brissa",
        "Cana",
    };
    return names;
}

const std::vector<std::string>& maleNames()
{
    static const std::vector<std::string> names = {
        "Corwald", "Halos", "Loros", "Sevwald", "Branos", "Garwald", "Nolard", "Peran", "Jorard",
        "Maran", "Jorric", "Maros", "Perwald", "Corric", "Rodard", "Pervin", "Jorek", "Lorard",
        "Tavvin", "Wenard", "Wenvin", "Osan", "Lorvin", "Rodvin", "Fenan", "Kelmund", "Darric",
        "Nolmund", "Garan", "Ulard", "Fenwald", "Tavan", "Fenek", "Branmund", "Alek", "Cormund",
        "Nolek", "Nolvin", "Tavmund", "Sevard", "Osric", "Wenos", "Darek", "Branwald", "Osvin",
        "Halard", "Jormund", "Daros", "Ulan", "Nolos", "Peros", "Fenmund", "Alos", "Wenmund",
        "Alwald", "Edmund", "Garard", "Osos", "Joran", "Halvin", "Tavos", "Wenek",
    };
    return names;
}

const std::vector<std::string>& namePoolOf(const json* unit)
{
    // The dwarf flag is tested first, so a dwarf whose sex is 0 still gets a dwarf name. A null
    // record, or one with no numeric `sex`, falls through to the men's list, because an empty
    // optional does not equal 0.0.
    if (unit && js::flag(*unit, "dwarf")) return dwarfNames();
    if (unit && js::optNum(*unit, "sex") == 0.0) return femaleNames();
    return maleNames();
}

std::string drawHeroName(const json* unit, Random& random)
{
    // Holds pointers to the static names rather than copies. The filter runs before the draw, so
    // every remaining name keeps an equal chance and no redraw is needed.
    std::vector<const std::string*> pool;
    for (const auto& n : namePoolOf(unit))
        if (n.size() <= heroNameMaxLength) pool.push_back(&n);
    // Also keeps the range below valid: an empty pool would ask for an index from 0 to -1. With
    // three names left, the index runs from 0 to 2.
    if (pool.empty()) return "Hero";
    return *pool[static_cast<size_t>(random.range(0, static_cast<long long>(pool.size()) - 1))];
}

} // namespace kv
