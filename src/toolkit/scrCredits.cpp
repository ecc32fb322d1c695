/*
 * Builds the ordered list of credits, with the mail and chat addresses taken from the build's
 * settings.
 */
#include "toolkit/scrCredits.h"

#include "core/Game.h"

namespace kv {

std::vector<CreditEntry> creditEntries(const ServiceAddresses& a)
{
    // A bare address gets the mailto: prefix, one that has it already is kept as it is, and an
    // empty one stays empty so that the entry is not a link.
    const std::string mail = a.developerMail.empty() ? std::string()
                             : a.developerMail.rfind("mailto:", 0) == 0 ? a.developerMail
                                                                        : "mailto:" + a.developerMail;
    return {
        {"Design and programming", "The Kavor Vensik team", mail},
        {"Interface art", "Drawn pixel by pixel by our own art generator", ""},
        {"Pet art", "The Kavor Vensik art generator", ""},
        {"Dummy, lizard and barrel sheets", "The Kavor Vensik art generator", ""},
        {"German translation", "The Kavor Vensik team and players", ""},
        {"Thanks to", "Everyone in our community chat", a.chatPage},
        {"Art and sounds from flare-game (CC-BY-SA 3.0)", "Fonts: DotGothic16 (OFL), Unifont (OFL), DejaVu, Noto CJK", ""},
    };
}

} // namespace kv
