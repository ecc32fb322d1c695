/*
 * Decides whether typed cloud credentials are acceptable and what the cloud panel displays for
 * stored ones. The refusal checks take typed text, while the other functions read the settings
 * record and count a placeholder there as missing.
 */
#include "toolkit/scrOptionsCloud.h"

namespace kv::cloud {

size_t codePoints(const std::string& s)
{
    size_t n = 0;
    // Continuation bytes of UTF-8 look like 10xxxxxx, so the mask skips them: "é" is the bytes C3
    // A9 and counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool nameRefused(const std::string& name)
{
    if (name == defaultName || name.size() < 6) return true;
    // The cloud form sends fields as they are, joined by "&" and "=": these would break its framing.
    for (unsigned char c : name)
        if (c == '&' || c == '=' || c == '+' || c == '%' || c < 0x20 || c == 0x7f) return true;
    return false;
}

bool pinRefused(const std::string& pin) { return pin == defaultPin || codePoints(pin) != 4; }

bool credentialsSet(const json& settings)
{
    auto name = js::optText(settings, "playerName");
    auto pin = js::optText(settings, "playerPIN");
    return name && pin && *name != defaultName && *pin != defaultPin;
}

std::string shownName(const json& settings)
{
    auto name = js::optText(settings, "playerName");
    return name && *name != defaultName ? *name : defaultName;
}

std::string shownPin(const json& settings)
{
    auto pin = js::optText(settings, "playerPIN");
    return pin && *pin != defaultPin ? *pin : defaultPin;
}

} // namespace kv::cloud
