/*
 * Fills log templates by scanning them once from left to right and copying either a value or a
 * single character to the output, so inserted text is not searched again.
 */
#include "battles/rules/LogText.h"

namespace kv::battle {

std::string plainName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (c != '%') out += c;
    return out;
}

std::string fillLog(std::string_view tmpl, const LogValues& values)
{
    std::string out;
    out.reserve(tmpl.size() + 32);
    size_t i = 0;
    while (i < tmpl.size()) {
        const std::pair<std::string_view, std::string>* hit = nullptr;
        for (const auto& v : values)
            if (!v.first.empty() && tmpl.compare(i, v.first.size(), v.first) == 0 &&
                (!hit || v.first.size() > hit->first.size()))
                hit = &v;
        if (hit) {
            out += hit->second;
            i += hit->first.size();
        } else {
            out += tmpl[i++];
        }
    }
    return out;
}

} // namespace kv::battle
