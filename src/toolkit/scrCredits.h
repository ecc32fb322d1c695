#pragma once
// The credits of the game: who made what, and where the build takes what it does not make.
#include <string>
#include <vector>

namespace kv {

struct ServiceAddresses;

struct CreditEntry {
    std::string caption;
    std::string name;
    std::string address; // empty: not a link
};

// The entries in order; addresses come from the build's settings (a mail link for the developer,
// the community chat's invitation).
std::vector<CreditEntry> creditEntries(const ServiceAddresses& addresses);

} // namespace kv
