/*
 * Turns the command line into a ShellArgs in one pass from left to right. An option either sets a
 * flag or takes the word after it, and numbers go through two strict parsers before their range is
 * checked. The first mistake fills the error and returns at once, leaving the arguments read so
 * far in place, so a caller has to look at the error before using them. A repeated option
 * overwrites the earlier one.
 */
#include "app/Args.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

bool parseDouble(const std::string& s, double& out)
{
    // strtod leaves end on the terminator for an empty string, which would otherwise pass as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole word must be used up, so "12x" fails. The finite test turns away "inf", "nan" and
    // overflows such as "1e999".
    return *end == '\0' && std::isfinite(out);
}

bool parseInt(const std::string& s, long long& out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno when a number overflows but does not clear it on success, so an older
    // error would make a good number fail.
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return *end == '\0' && errno == 0;
}

} // namespace

ArgsResult parseArgs(int argc, const char* const* argv)
{
    ArgsResult r;
    ShellArgs& a = r.args;
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        // Moves i past the value so the loop does not read it as an option. The word is taken as
        // it stands, dashes included: "--time -5" gets as far as the range check and fails there.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) {
                r.error = opt + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (opt == "--headless") {
            a.headless = true;
        } else if (opt == "--help" || opt == "-h") {
            a.help = true;
        } else if (opt == "--documents") {
            if (!value(a.documents)) return r;
        } else if (opt == "--resources") {
            if (!value(a.resources)) return r;
        } else if (opt == "--target") {
            if (!value(a.target)) return r;
        } else if (opt == "--store") {
            if (!value(a.store)) return r;
        } else if (opt == "--script") {
            if (!value(a.script)) return r;
        } else if (opt == "--screenshot") {
            if (!value(a.screenshot)) return r;
        } else if (opt == "--size") {
            if (!value(v)) return r;
            auto x = v.find('x');
            long long w = 0, h = 0;
            // The test for a missing x comes first, since the later ones cut the string at it.
            // "1280x720x2" fails because "720x2" is not a number. Limits are compared as long
            // long, so the casts to int below lose nothing.
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
                w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) {
                r.error = "--size wants WIDTHxHEIGHT, e.g. 1280x720";
                return r;
            }
            a.width = static_cast<int>(w);
            a.height = static_cast<int>(h);
            a.sizeGiven = true;
        } else if (opt == "--time") {
            if (!value(v)) return r;
            double t = 0;
            if (!parseDouble(v, t) || t < 0) {
                r.error = "--time wants wall-clock seconds";
                return r;
            }
            a.time = t;
        } else if (opt == "--seed") {
            if (!value(v)) return r;
            long long s = 0;
            // Parsed as signed, so the largest seed is the long long maximum, not the full
            // unsigned range.
            if (!parseInt(v, s) || s < 0) {
                r.error = "--seed wants a whole number";
                return r;
            }
            a.seed = static_cast<unsigned long long>(s);
        } else if (opt == "--frames") {
            if (!value(v)) return r;
            long long n = 0;
            if (!parseInt(v, n) || n < 0 || n > kMaxFrames) {
                r.error = "--frames wants a whole number";
                return r;
            }
            a.frames = static_cast<int>(n);
        } else if (opt == "--set") {
            if (!value(v)) return r;
            // Only the first = splits: "a=b=c" gives key "a" and value "b=c". An empty value is
            // accepted, an empty key is not.
            auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                r.error = "--set wants KEY=VALUE";
                return r;
            }
            a.settings[v.substr(0, eq)] = v.substr(eq + 1);
        } else {
            r.error = "unknown option " + opt;
            return r;
        }
    }
    return r;
}

std::string usageText(const char* program)
{
    // argv[0] may be null when a program is started with no arguments at all.
    std::string p = program ? program : "kavor-vensik";
    return "usage: " + p + " [options]\n"
        "  --headless            run without a window (screenshots still work)\n"
        "  --documents DIR       folder for saves and settings\n"
        "  --resources DIR       resource folder\n"
        "  --size WxH            window or screen size (default 1280x720)\n"
        "  --time SECONDS        wall-clock start, for repeatable runs\n"
        "  --seed N              seed of the random source\n"
        "  --target NAME         build target (default linux)\n"
        "  --store NAME          desktop store service of the build (default none)\n"
        "  --script FILE         run a script of taps, keys, clock moves and frames\n"
        "  --frames N            run N frames, then quit (headless)\n"
        "  --screenshot FILE     write a PNG of the last frame\n"
        "  --set KEY=VALUE       override a build setting (service addresses)\n";
}

} // namespace kv
