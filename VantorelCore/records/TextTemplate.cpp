/*
 * Fills placeholders in one left-to-right scan. Anything that is not a complete placeholder is
 * copied as text, and inserted arguments are not scanned again, so a '%' inside one stays literal.
 */
#include "records/TextTemplate.h"

#include <cctype>

namespace vantorel {

namespace {

// Length of the conversion ("@", "d", "ld", "lld", "s") starting at pos, 0 when none.
size_t conversionLength(std::string_view format, size_t pos) {
    // pos may equal the format's size; substr then gives an empty view and nothing matches.
    for (std::string_view conv : {"@", "lld", "ld", "d", "s"}) {
        if (format.substr(pos, conv.size()) == conv) return conv.size();
    }
    return 0;
}

} // namespace

std::string fillTemplate(std::string_view format, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(format.size());
    size_t nextSequential = 0;
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i++];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        size_t pos = i + 1;
        size_t index = 0;
        bool positional = false;
        size_t digitsEnd = pos;
        while (digitsEnd < format.size() && std::isdigit(static_cast<unsigned char>(format[digitsEnd])))
            ++digitsEnd;
        // At most three digits are accepted, which keeps stoul well within range.
        if (digitsEnd > pos && digitsEnd < format.size() && format[digitsEnd] == '$' && digitsEnd - pos < 4) {
            index = std::stoul(std::string(format.substr(pos, digitsEnd - pos)));
            // Positions count from 1, so "%0$@" is not positional and ends up copied as text.
            positional = index > 0;
            pos = digitsEnd + 1;
        }
        const size_t convLength = conversionLength(format, pos);
        // Digits without a valid position, as in "%5d", are not read as a width; the text is
        // copied unchanged.
        if (convLength == 0 || (digitsEnd > i + 1 && !positional)) {
            out += format[i++];
            continue;
        }
        // Positional forms do not advance the sequential counter: "%2$@ %@" with a and b gives "b
        // a".
        const size_t argument = positional ? index - 1 : nextSequential++;
        if (argument < arguments.size()) {
            out += arguments[argument];
        } else {
            out += format.substr(i, pos + convLength - i);
        }
        i = pos + convLength;
    }
    return out;
}

} // namespace vantorel
