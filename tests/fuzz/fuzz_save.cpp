// The save loader and writer over any bytes in save3.json.
#include "FuzzGame.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::Game& g = kvfuzz::game();
    // Copies kept aside would pile up: every input starts in a clean folder.
    for (const auto& e : std::filesystem::directory_iterator(g.documentsDir())) std::filesystem::remove_all(e.path());
    kvfuzz::writeDoc("save3.json", data, size);
    g.saveRecord().load();
    g.saveGame();
    g.manualClock()->advance(1100);
    g.frame();
    return 0;
}
