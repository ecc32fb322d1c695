#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kv {

// One line of a headless run script.
struct ScriptCommand {
    enum class Kind {
        Frames, Wait, Suspend, Tap, TapAt, Drag, Key, Wheel, RightClick, Hover, Resize, Type, Save,
        Screenshot, Texts, Quit, MoreGames
    };
    Kind kind = Kind::Frames;
    int line = 0;          // 1-based line in the script file
    std::string source;    // the line as written, for messages
    std::vector<double> nums;
    std::string arg;       // name, key, text or file
};

struct ScriptParseResult {
    std::vector<ScriptCommand> commands;
    std::optional<std::string> error; // "line N: ..." for the first bad line
};

// Blank lines and lines starting with '#' are skipped.
ScriptParseResult parseScript(const std::string& text);

} // namespace kv
