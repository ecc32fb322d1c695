// The settings loaders (settings.json, lang.settings, sound.settings) over any bytes.
#include "FuzzGame.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::Game& g = kvfuzz::game();
    // The game lives on from one input to the next, so the folder is emptied first; otherwise a
    // file left by an earlier input could change what this one does.
    for (const auto& e : std::filesystem::directory_iterator(g.documentsDir())) std::filesystem::remove_all(e.path());
    for (const char* name : {"settings.json", "lang.settings"}) kvfuzz::writeDoc(name, data, size);
    g.settingsStore().load();
    g.kavor.settingsGet("gui_windows");
    g.kavor.settingsSave();
    g.language->loadSettings("en");
    g.resizeHandler();
    return 0;
}
