#pragma once

#include <filesystem>

namespace vantorel::test {

// The checkout the tests were built from, for files that ship with the source (catalogues, corpora).
std::filesystem::path sourceRoot();

} // namespace vantorel::test
