#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// A new random UUID as upper-case 36-character text ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
std::string newUuidString();

// True for 36-character 8-4-4-4-12 hexadecimal text in either letter case.
bool isUuidString(std::string_view text);

// Ids that may come from outside (files, other machines) differ only in letter case.
bool idsEqual(std::string_view a, std::string_view b);

} // namespace vantorel
