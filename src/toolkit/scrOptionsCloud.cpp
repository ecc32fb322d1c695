#include "toolkit/scrOptionsCloud.h"

namespace kv::cloud {

size_t codePoints(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool nameRefused(const std::string& name) { return name == defaultName || name.size() < 6; }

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
