#include "app/Script.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include "app/Args.h"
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

// Plain decimal numbers only ("12", "-3.5"): no hex, no exponent, no "inf", no sign-only.
bool toNumber(const std::string& word, double& out)
{
    size_t i = word[0] == '-' || word[0] == '+' ? 1 : 0;
    size_t digits = 0, dots = 0;
    for (size_t k = i; k < word.size(); ++k) {
        if (word[k] >= '0' && word[k] <= '9') ++digits;
        else if (word[k] == '.' && dots == 0) ++dots;
        else return false;
    }
    if (digits == 0 || digits > 18) return false;
    out = std::strtod(word.c_str(), nullptr);
    return std::isfinite(out);
}

// What a number of each command may be.
enum class Num {
    Count,    // a whole number of frames, 0 to kMaxFrames
    Millis,   // a duration in ms, 0 to about thirty years
    Seconds,  // a duration in seconds, the same span
    Point,    // a coordinate, within a million pixels either way
    Side,     // a window side, as for --size
};

std::optional<std::string> checkNumber(Num n, double v)
{
    constexpr double kMaxSeconds = 1e9, kMaxCoord = 1e6;
    switch (n) {
    case Num::Count:
        if (v < 0) return "negative amount";
        if (v != std::floor(v)) return "a count must be a whole number";
        if (v > static_cast<double>(kMaxFrames)) return "more than " + std::to_string(kMaxFrames) + " frames";
        return std::nullopt;
    case Num::Millis:
    case Num::Seconds:
        if (v < 0) return "negative amount";
        if (v > (n == Num::Millis ? kMaxSeconds * 1000 : kMaxSeconds)) return "duration too long";
        return std::nullopt;
    case Num::Point:
        if (std::fabs(v) > kMaxCoord) return "coordinate out of range";
        return std::nullopt;
    case Num::Side:
        if (v < 1) return "size must be positive";
        if (v != std::floor(v) || v < kMinSide || v > kMaxSide)
            return "size must be a whole number from " + std::to_string(kMinSide) + " to " +
                   std::to_string(kMaxSide) + ", as for --size";
        return std::nullopt;
    }
    return std::nullopt;
}

struct CommandForm {
    const char* name;
    ScriptCommand::Kind kind;
    int numbers;   // how many numeric arguments
    bool text;     // takes the rest of the line as one text argument
    Num num = Num::Point; // what those numbers are (a wheel's turn counts as a coordinate)
};

const CommandForm kForms[] = {
    {"frames", ScriptCommand::Kind::Frames, 1, false, Num::Count},
    {"wait", ScriptCommand::Kind::Wait, 1, false, Num::Millis},
    {"suspend", ScriptCommand::Kind::Suspend, 1, false, Num::Seconds},
    {"tap", ScriptCommand::Kind::Tap, 0, true},
    {"tapAt", ScriptCommand::Kind::TapAt, 2, false},
    {"drag", ScriptCommand::Kind::Drag, 4, false},
    {"key", ScriptCommand::Kind::Key, 0, true},
    {"wheel", ScriptCommand::Kind::Wheel, 3, false},
    {"rightclick", ScriptCommand::Kind::RightClick, 2, false},
    {"hover", ScriptCommand::Kind::Hover, 2, false},
    {"resize", ScriptCommand::Kind::Resize, 2, false, Num::Side},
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
            for (double v : cmd.nums) {
                if (auto why = checkNumber(form->num, v)) {
                    fail(*why);
                    return out;
                }
            }
        }
        out.commands.push_back(std::move(cmd));
    }
    return out;
}

} // namespace kv
