#include "app/Script.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kv {

namespace {

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool toNumber(const std::string& word, double& out)
{
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

struct CommandForm {
    const char* name;
    ScriptCommand::Kind kind;
    int numbers;   // how many numeric arguments
    bool text;     // takes the rest of the line as one text argument
};

const CommandForm kForms[] = {
    {"frames", ScriptCommand::Kind::Frames, 1, false},
    {"wait", ScriptCommand::Kind::Wait, 1, false},
    {"suspend", ScriptCommand::Kind::Suspend, 1, false},
    {"tap", ScriptCommand::Kind::Tap, 0, true},
    {"tapAt", ScriptCommand::Kind::TapAt, 2, false},
    {"drag", ScriptCommand::Kind::Drag, 4, false},
    {"key", ScriptCommand::Kind::Key, 0, true},
    {"wheel", ScriptCommand::Kind::Wheel, 3, false},
    {"rightclick", ScriptCommand::Kind::RightClick, 2, false},
    {"hover", ScriptCommand::Kind::Hover, 2, false},
    {"resize", ScriptCommand::Kind::Resize, 2, false},
    {"type", ScriptCommand::Kind::Type, 0, true},
    {"save", ScriptCommand::Kind::Save, 0, false},
    {"screenshot", ScriptCommand::Kind::Screenshot, 0, true},
    {"texts", ScriptCommand::Kind::Texts, 0, true},
    {"quit", ScriptCommand::Kind::Quit, 0, false},
    // Developer entry: the more-games screen, which nothing in the game opens.
    {"moregames", ScriptCommand::Kind::MoreGames, 0, false},
};

} // namespace

ScriptParseResult parseScript(const std::string& text)
{
    ScriptParseResult out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        size_t sp = line.find_first_of(" \t");
        std::string word = line.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : trim(line.substr(sp));
        const CommandForm* form = nullptr;
        for (const auto& s : kForms)
            if (word == s.name) form = &s;
        auto fail = [&](const std::string& why) {
            out.error = "line " + std::to_string(lineNo) + ": " + why + ": " + line;
        };
        if (!form) {
            fail("unknown command");
            return out;
        }
        ScriptCommand cmd;
        cmd.kind = form->kind;
        cmd.line = lineNo;
        cmd.source = line;
        if (form->text) {
            // "type" may type an empty text; the others need a name.
            if (rest.empty() && form->kind != ScriptCommand::Kind::Type) {
                fail("missing argument");
                return out;
            }
            cmd.arg = rest;
        } else {
            std::istringstream words(rest);
            std::string w;
            while (words >> w) {
                double v = 0;
                if (!toNumber(w, v)) {
                    fail("not a number '" + w + "'");
                    return out;
                }
                cmd.nums.push_back(v);
            }
            if (static_cast<int>(cmd.nums.size()) != form->numbers) {
                fail("expected " + std::to_string(form->numbers) + " number(s)");
                return out;
            }
            if ((form->kind == ScriptCommand::Kind::Frames || form->kind == ScriptCommand::Kind::Wait ||
                 form->kind == ScriptCommand::Kind::Suspend) && cmd.nums[0] < 0) {
                fail("negative amount");
                return out;
            }
            if (form->kind == ScriptCommand::Kind::Resize && (cmd.nums[0] < 1 || cmd.nums[1] < 1)) {
                fail("size must be positive");
                return out;
            }
        }
        out.commands.push_back(std::move(cmd));
    }
    return out;
}

} // namespace kv
