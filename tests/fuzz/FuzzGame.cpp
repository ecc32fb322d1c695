/*
 * Keeps one headless game alive for the whole fuzz process and puts input bytes into its documents
 * folder. The first call of game() builds, starts and runs the game for ten frames; later calls
 * return the same one. writeDoc asks game() for the folder, so it also works as the very first
 * call.
 */
#include "FuzzGame.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kvfuzz {

namespace fs = std::filesystem;

kv::Game& game()
{
    static kv::Game* g = [] {
        // The process id in the name gives each of several parallel fuzz processes its own folder.
        fs::path docs = fs::temp_directory_path() / ("kv-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(docs);
        kv::GameOptions o;
        o.documentsDir = docs;
        o.resourceDirs = {KV_FUZZ_RES};
        o.headless = true;
        o.seed = 1;
        o.clock = std::make_shared<kv::ManualClock>(1700000000.0);
        o.console = [](const std::string&) {};
        auto* made = new kv::Game(o);
        made->start();
        for (int i = 0; i < 10; ++i) {
            made->manualClock()->advance(16);
            made->frame();
        }
        std::atexit([] { std::error_code ec; fs::remove_all(fs::temp_directory_path() / ("kv-fuzz-" + std::to_string(::getpid())), ec); });
        return made;
    }();
    return *g;
}

void writeDoc(const std::string& name, const uint8_t* data, size_t size)
{
    std::ofstream(game().documentsDir() / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace kvfuzz
