#include "services/FormatArguments.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include <fmt/format.h>

namespace vantorel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<FormatArguments::Kind> kindOf(char conversion) {
    using Kind = FormatArguments::Kind;
    if (conversion == '@') return Kind::object;
    if (std::string_view("diouxXcC").find(conversion) != std::string_view::npos) return Kind::integer;
    if (std::string_view("fFeEgGaA").find(conversion) != std::string_view::npos) return Kind::floating;
    return std::nullopt;
}

// One conversion found by the scan: where it sits in the text and what it asks for.
struct Conversion {
    size_t begin = 0;          // the percent sign
    size_t end = 0;            // one past the conversion character
    size_t index = 0;          // the argument it takes
    std::string flagsAndWidth; // flags, width and precision, as written
    char conversion = 0;
};

// Walks the conversions of `format` in order; `visit` sees each one (also those with no kind).
template <typename Visit>
void scan(std::string_view format, Visit&& visit) {
    size_t running = 0;
    size_t i = 0;
    while ((i = format.find('%', i)) != std::string_view::npos) {
        if (i + 1 >= format.size()) return;
        if (format[i + 1] == '%') {
            i += 2;
            continue;
        }
        Conversion c;
        c.begin = i;
        size_t j = i + 1;
        size_t digits = j;
        while (digits < format.size() && isDigit(format[digits])) ++digits;
        if (digits > j && digits < format.size() && format[digits] == '$') {
            // A position beyond any sensible list names no argument at all.
            const auto text = format.substr(j, std::min<size_t>(digits - j, 9));
            const size_t position = std::stoul(std::string(text));
            running = position == 0 ? static_cast<size_t>(-1) : position - 1;
            j = digits + 1;
        }
        const size_t flagsBegin = j;
        while (j < format.size() && std::string_view("-+ #0'").find(format[j]) != std::string_view::npos) ++j;
        while (j < format.size() && (isDigit(format[j]) || format[j] == '.')) ++j;
        c.flagsAndWidth = std::string(format.substr(flagsBegin, j - flagsBegin));
        while (j < format.size() && std::string_view("hlqLzjt").find(format[j]) != std::string_view::npos) ++j;
        if (j >= format.size()) return;
        if (std::string_view("@dDiuUxXoOfFeEgGaAcCsSp").find(format[j]) == std::string_view::npos) {
            // Not a conversion ("%@% — …", "50 %."): the sign is text, and whatever follows it too,
            // so a character of several bytes after it stays whole.
            i = c.begin + 1;
            continue;
        }
        c.conversion = format[j];
        c.index = running;
        c.end = j + 1;
        visit(c);
        ++running;
        i = j + 1;
    }
}

bool fits(FormatArguments::Kind kind, const FormatArgument& argument) {
    switch (kind) {
    case FormatArguments::Kind::integer: return std::holds_alternative<long long>(argument);
    case FormatArguments::Kind::floating: return std::holds_alternative<double>(argument);
    case FormatArguments::Kind::object: return std::holds_alternative<std::string>(argument);
    }
    return false;
}

// The flags a conversion may pass on to snprintf; the apostrophe and exotic flags are left out.
std::string printfSpec(const std::string& flagsAndWidth, const char* length, char conversion) {
    std::string spec = "%";
    for (char c : flagsAndWidth)
        if (c != '\'') spec += c;
    spec += length;
    spec += conversion;
    return spec;
}

std::string printed(const Conversion& c, const FormatArgument& argument) {
    const auto kind = kindOf(c.conversion);
    char buffer[512];
    if (kind == FormatArguments::Kind::integer && std::holds_alternative<long long>(argument)) {
        const char conversion = (c.conversion == 'c' || c.conversion == 'C') ? 'd' : c.conversion;
        std::snprintf(buffer, sizeof buffer, printfSpec(c.flagsAndWidth, "ll", conversion).c_str(),
                      std::get<long long>(argument));
        return buffer;
    }
    if (kind == FormatArguments::Kind::floating && std::holds_alternative<double>(argument)) {
        std::snprintf(buffer, sizeof buffer, printfSpec(c.flagsAndWidth, "", c.conversion).c_str(),
                      std::get<double>(argument));
        return buffer;
    }
    return FormatArguments::describe(argument);
}

} // namespace

std::map<size_t, FormatArguments::Kind> FormatArguments::kinds(std::string_view format) {
    std::map<size_t, Kind> result;
    scan(format, [&](const Conversion& c) {
        if (c.index == static_cast<size_t>(-1)) return;
        if (const auto kind = kindOf(c.conversion)) result[c.index] = *kind;
    });
    return result;
}

std::vector<size_t> FormatArguments::mismatches(const std::vector<FormatArgument>& arguments, std::string_view format) {
    std::vector<size_t> result;
    for (const auto& [index, kind] : kinds(format))
        if (index < arguments.size() && !fits(kind, arguments[index])) result.push_back(index);
    return result; // the map is ordered, so the list is ascending and free of repeats
}

std::vector<FormatArgument> FormatArguments::sanitized(const std::vector<FormatArgument>& arguments,
                                                       const std::vector<size_t>& replacing) {
    std::vector<FormatArgument> result = arguments;
    for (size_t index : replacing)
        if (index < result.size()) result[index] = describe(result[index]);
    return result;
}

std::string FormatArguments::describe(const FormatArgument& argument) {
    if (const auto* text = std::get_if<std::string>(&argument)) return *text;
    if (const auto* integer = std::get_if<long long>(&argument)) return std::to_string(*integer);
    return fmt::format("{}", std::get<double>(argument));
}

std::string FormatArguments::fill(std::string_view format, const std::vector<FormatArgument>& arguments) {
    std::string out;
    size_t copied = 0;
    // "%%" pairs become one sign in the copied stretches.
    const auto copyLiteral = [&](size_t until) {
        for (size_t i = copied; i < until; ++i) {
            out += format[i];
            if (format[i] == '%' && i + 1 < until && format[i + 1] == '%') ++i;
        }
    };
    scan(format, [&](const Conversion& c) {
        copyLiteral(c.begin);
        if (c.index < arguments.size()) out += printed(c, arguments[c.index]);
        copied = c.end;
    });
    copyLiteral(format.size());
    return out;
}

} // namespace vantorel
