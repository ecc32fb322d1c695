#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::base64 {

// Standard alphabet (A-Z a-z 0-9 + /), "=" padding, no line breaks.
std::string encode(std::string_view bytes);

// Decodes standard Base64. Whitespace and "=" after the last Base64 character are ignored, so
// padded, unpadded and newline-terminated texts all decode. Any other character outside the
// alphabet (whitespace between Base64 characters included) or a dangling single character makes
// the text undecodable: nothing is returned.
std::optional<std::string> decode(std::string_view text);

} // namespace kv::base64
