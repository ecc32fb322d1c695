#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kv::tsv {

// Splits tab-separated text into lines (at carriage returns or line feeds) and each line into its
// non-empty fields (at tabs). Lines without any field are left out.
std::vector<std::vector<std::string>> rows(std::string_view text);

} // namespace kv::tsv
