/*
 * Binds the outland rules, which work on plain json records, to one running Game: hooks on
 * `kavor`, the window, and the services the rules call back. The closures hold a reference to the
 * Game, so it must outlive the hooks and any Services made from it.
 */
#include "battles/scrOutland.h"

#include "battles/outlandBar.h"
#include "battles/scrOutlandWnd.h"
#include "core/Game.h"

namespace kv {

void attachOutland(Game& game)
{
    Game& g = game;
    g.kavor.petsData = outland::petsData();
    g.kavor.getPetLvl = [&g](const std::string& pet) {
        // Ids the catalogue does not know give nothing, whatever the save holds.
        return outland::isPet(pet) ? outland::getPetLvl(g.login, pet) : 0.0;
    };
    g.kavor.clearRunningExpeditions = [&g] {
        outland::dropExpeditions(g.login);
        // The rows of the ended trips go with them.
        g.expeditionRows.clear();
    };
    g.kavor.addOutlandBar = [&g](const std::shared_ptr<Group>& list, const std::string& id) {
        return addOutlandBar(g, list, id);
    };
    // Without `outlandmc` no window is made and `scrOutland` is left as it was.
    if (g.outlandmc) g.scrOutland = std::make_unique<ScrOutlandWnd>(g);
}

outland::Services outlandServices(Game& game)
{
    Game& g = game;
    outland::Services s;
    s.addStat = [&g](const std::string& key, double n) { g.kavor.addStat(key, n); };
    s.getMat = [&g](const std::string& id) { return g.getMat(id); };
    s.addMat = [&g](const std::string& id, double n) { g.addMat(id, n); };
    s.removeMat = [&g](const std::string& id, double n) { return g.removeMat(id, n); };
    return s;
}

void outlandAddPetLvl(Game& game, const std::string& pet)
{
    outland::addPetLvl(game.login, pet);
    if (game.kavor.calcPets) game.kavor.calcPets();
}

// A refusal returns before anything is recomputed or written; the save comes last, so it holds the
// spent parts together with the new level.
bool outlandUpgradePet(Game& game, const std::string& pet)
{
    if (!outland::upgradePet(game.login, pet)) return false;
    if (game.kavor.calcPets) game.kavor.calcPets();
    game.saveGame();
    return true;
}

} // namespace kv
