/*
 * Turns bytes into Base64 text and back around one alphabet: encode indexes it directly, while
 * decode goes through a reverse table built from it at compile time.
 */
#include "platform/io/Base64.h"

#include <array>
#include <cstdint>

namespace kv::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeTable()
{
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    // Entries not set here stay -1, "=" included, which is how decode spots foreign bytes. The
    // cast keeps the index from going negative where char is signed.
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kTable = makeTable();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

std::string encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                     static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += kAlphabet[n & 63];
    }
    // One byte left over gives two characters and "==" ("M" becomes "TQ=="); two give three
    // characters and "=" ("Ma" becomes "TWE=").
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += rest == 2 ? kAlphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> decode(std::string_view text)
{
    // The data ends at the last alphabet character; only padding and whitespace may follow it.
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '=' || isSpace(text[end - 1]))) --end;
    // A character carries 6 bits, so a single one after full groups of four cannot make up a byte.
    if (end % 4 == 1) return std::nullopt;

    std::string out;
    out.reserve(end / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        int v = kTable[static_cast<unsigned char>(text[i])];
        if (v < 0) return std::nullopt;
        acc = (acc << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
        bits += 6;
        // With 8 or more bits waiting, the oldest 8 leave as a byte. "TWE" gives 'M' at W with 4
        // bits kept, then 'a' at E with 2 bits left over, which are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(acc >> bits & 0xFF);
        }
    }
    return out;
}

} // namespace kv::base64
