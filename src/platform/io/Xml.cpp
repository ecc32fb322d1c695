/*
 * Parses XML with pugixml and copies the result into a tree of XmlElement, which owns its strings
 * and so outlives the pugixml document. parse checks that there is exactly one root, and convert
 * then walks down from it.
 */
#include "platform/io/Xml.h"

#include <pugixml.hpp>

namespace kv {

// The pointer leads into this element and holds only as long as its attributes are not changed;
// child works the same way.
const std::string* XmlElement::attr(std::string_view key) const
{
    for (const auto& [k, v] : attributes)
        if (k == key) return &v;
    return nullptr;
}

std::string XmlElement::attrOr(std::string_view key, const std::string& def) const
{
    const std::string* v = attr(key);
    return v ? *v : def;
}

const XmlElement* XmlElement::child(std::string_view childName) const
{
    for (const auto& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

namespace xml {
namespace {

bool convert(const pugi::xml_node& node, XmlElement& out, int depth)
{
    // The root counts as depth 1, so 256 levels pass and an element on the 257th refuses the whole
    // document.
    if (depth > maxDepth) return false;
    out.name = node.name();
    for (const pugi::xml_attribute& a : node.attributes()) out.attributes.emplace_back(a.name(), a.value());
    for (const pugi::xml_node& c : node.children()) {
        switch (c.type()) {
        case pugi::node_element:
            out.children.emplace_back();
            // The reference to the new child stays valid, because the recursion adds only to that
            // child's own list.
            if (!convert(c, out.children.back(), depth + 1)) return false;
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            // Text pieces on both sides of a child element are joined, and their position among
            // the children is lost.
            out.text += c.value();
            break;
        // Comments and processing instructions are skipped.
        default:
            break;
        }
    }
    return true;
}

} // namespace

std::optional<XmlElement> parse(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    try {
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
        if (!r) return std::nullopt;
        pugi::xml_node root = doc.document_element();
        if (!root) return std::nullopt;
        // pugixml takes a fragment of several top-level elements; a document has one root.
        for (pugi::xml_node n = root.next_sibling(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element) return std::nullopt;
        XmlElement out;
        if (!convert(root, out, 1)) return std::nullopt;
        return out;
    } catch (...) {
        // pugixml reports errors by status; only running out of memory can land here.
        return std::nullopt;
    }
}

} // namespace xml
} // namespace kv
