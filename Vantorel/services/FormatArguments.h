#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantorel {

// The value handed to a printf-style conversion of a localised format: a text or object, an
// integer, or a floating-point number.
using FormatArgument = std::variant<std::string, long long, double>;

// Checks printf-style conversions of a format text against the kinds of the values handed to it,
// so that a wrong value is printed as its own text instead of being misread. Pure functions.
struct FormatArguments {
    enum class Kind { object, integer, floating };

    // Argument index (0-based) → the kind its conversion expects; "%%" counts nothing, "%2$@"
    // moves the running index, a later conversion of the same index replaces an earlier one.
    static std::map<size_t, Kind> kinds(std::string_view format);
    // The indices of the arguments that do not fit, ascending; conversions past the end are not checked.
    static std::vector<size_t> mismatches(const std::vector<FormatArgument>& arguments, std::string_view format);
    // The same list with every mismatched argument replaced by its own text.
    static std::vector<FormatArgument> sanitized(const std::vector<FormatArgument>& arguments,
                                                 const std::vector<size_t>& replacing);

    // The text of a value as a text conversion prints it ("12", "2.5").
    static std::string describe(const FormatArgument& argument);
    // Fills the conversions of `format` with printf semantics (flags, width, precision, positions);
    // a text handed to a number conversion prints as the text, a missing argument as nothing.
    static std::string fill(std::string_view format, const std::vector<FormatArgument>& arguments);
};

} // namespace vantorel
