/*
 * Gives tests the source folder fixed at compile time.
 */
#include "testing/SourceTree.h"

namespace vantorel::test {

std::filesystem::path sourceRoot() { return VANTOREL_SOURCE_DIR; }

} // namespace vantorel::test
