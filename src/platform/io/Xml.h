#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

// One element of a parsed XML document: its name, its attributes in document order, its child
// elements and its own character data (text and CDATA directly inside it, joined).
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;
    std::string text;

    // The attribute's value, nullptr when the element has none of that name.
    const std::string* attr(std::string_view key) const;
    std::string attrOr(std::string_view key, const std::string& def = "") const;
    // The first child element of that name, nullptr when there is none.
    const XmlElement* child(std::string_view childName) const;
};

namespace xml {

// Deepest nesting accepted; deeper documents are refused rather than risking the stack.
inline constexpr int maxDepth = 256;

// Parses a document into its root element. Never throws; nothing when the text is not
// well-formed XML, has no root element or nests deeper than maxDepth.
std::optional<XmlElement> parse(std::string_view text);

} // namespace xml
} // namespace kv
