/*
 * Writes the text and its newline to stdout, then flushes so it appears at once.
 */
#include "database/ConsoleLine.h"

#include <cstdio>

namespace vantorel {

void printConsoleLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace vantorel
