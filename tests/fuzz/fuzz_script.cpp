// The script parser, and the runner over the lines it accepts (long runs and files cut short).
#include "FuzzGame.h"

#include "app/HeadlessRunner.h"
#include "app/Script.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto parsed = kv::parseScript(std::string(reinterpret_cast<const char*>(data), size));
    kv::Game& g = kvfuzz::game();
    kv::HeadlessRunner runner(g, 1280, 720);
    int budget = 40; // frames an input may cost
    for (const auto& c : parsed.commands) {
        using K = kv::ScriptCommand::Kind;
        if (c.kind == K::Screenshot || c.kind == K::Texts || c.kind == K::Quit) continue;
        if (c.kind == K::Frames && c.nums[0] > 5) continue;
        if ((budget -= c.kind == K::Frames ? static_cast<int>(c.nums[0]) : 2) < 0) break;
        runner.run(c);
    }
    // A window size from the script stays for the next input; go back to the usual one.
    g.input().push(kv::ResizeEvent{1280, 720});
    g.frame();
    return 0;
}
