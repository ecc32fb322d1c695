/*
 * Splits tab-separated text in one pass.
 */
#include "platform/io/Tsv.h"

namespace kv::tsv {

std::vector<std::vector<std::string>> rows(std::string_view text)
{
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> row;
    std::string field;
    auto endField = [&] {
        // Empty fields vanish and later ones move left: "a\t\tb" gives two fields, so a field's
        // index is not its column.
        if (!field.empty()) row.push_back(std::move(field));
        field.clear();
    };
    auto endRow = [&] {
        endField();
        if (!row.empty()) out.push_back(std::move(row));
        row.clear();
    };
    for (char c : text) {
        // "\r\n" ends a row twice; the second, empty one is dropped.
        if (c == '\r' || c == '\n') endRow();
        else if (c == '\t') endField();
        else field += c;
    }
    endRow();
    return out;
}

} // namespace kv::tsv
