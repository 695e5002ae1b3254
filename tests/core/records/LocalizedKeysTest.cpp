// Every text the code looks up by a literal key must be in the English catalogues: a missing key
// shows the user the bare key ("footage.lengthsDiffer") instead of a sentence.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "testing/SourceTree.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = vantorel::test::sourceRoot();

std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Reads the string literal whose opening quote is at `at`; returns its text and moves `at` past it.
std::string literalAt(const std::string& source, size_t& at) {
    std::string text;
    for (++at; at < source.size() && source[at] != '"'; ++at) {
        if (source[at] != '\\') {
            text += source[at];
            continue;
        }
        const char escaped = source[++at];
        if (escaped == 'n') text += '\n';
        else if (escaped == 't') text += '\t';
        else if (escaped == 'u') {
            appendUtf8(text, static_cast<unsigned>(std::stoul(source.substr(at + 1, 4), nullptr, 16)));
            at += 4;
        } else text += escaped;
    }
    ++at;
    return text;
}

// The keys in the first argument of the call whose opening parenthesis is at `open`: every string
// literal in it (a choice between two keys gives both), adjacent literals joined into one.
std::vector<std::string> keysOfFirstArgument(const std::string& source, size_t open) {
    std::vector<std::string> keys;
    int depth = 0;
    bool joinNext = false;
    for (size_t at = open + 1; at < source.size();) {
        const char c = source[at];
        if (c == '"') {
            std::string text = literalAt(source, at);
            if (joinNext && !keys.empty()) keys.back() += text;
            else keys.push_back(std::move(text));
            joinNext = true;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) joinNext = false;
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0) break;
        ++at;
    }
    return keys;
}

// Names that look a key up: the core lookup, and each file's own short wrappers around it
// (`QString tr(const char* key) { return … Localized::string(key) … }`, or the same as a lambda).
std::set<std::string> lookupNames(const std::string& source) {
    // The application's lookups too: a key missing there shows English in every language.
    std::set<std::string> names = {"Localized::string", "Localized::formatted", "localized", "AppLanguage::string",
                                   "AppLanguage::utf8", "ToastText::key", "localizedText"};
    for (const char* call : {"Localized::string(key", "Localized::formatted(key"}) {
        for (size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
            const size_t parameter = source.rfind("(const char* key", at);
            if (parameter == std::string::npos || at - parameter > 200) continue;
            size_t end = parameter;
            while (end > 0 && (std::isspace(static_cast<unsigned char>(source[end - 1])) ||
                               source[end - 1] == '[' || source[end - 1] == ']' || source[end - 1] == '='))
                --end;
            size_t begin = end;
            while (begin > 0 && isIdentifierChar(source[begin - 1])) --begin;
            if (begin < end) names.insert(source.substr(begin, end - begin));
        }
    }
    return names;
}

// Every literal key looked up in the sources, with the first place it is looked up.
std::map<std::string, std::string> lookedUpKeys() {
    std::map<std::string, std::string> keys;
    for (const char* folder : {"VantorelCore", "Vantorel"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / folder)) {
            const auto extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h") continue;
            const std::string source = read(entry.path());
            for (const std::string& name : lookupNames(source)) {
                const std::string call = name + "(";
                for (size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
                    // A whole name, not the end of a longer one ("attr(" is not "tr(").
                    if (at > 0 && (isIdentifierChar(source[at - 1]) || source[at - 1] == ':') &&
                        name.find("::") == std::string::npos)
                        continue;
                    const auto line = std::count(source.begin(), source.begin() + static_cast<long>(at), '\n') + 1;
                    for (auto& key : keysOfFirstArgument(source, at + name.size()))
                        keys.try_emplace(std::move(key), fs::relative(entry.path(), kSourceRoot).string() + ":" +
                                                             std::to_string(line));
                }
            }
        }
    }
    return keys;
}

nlohmann::json englishCatalogues() {
    nlohmann::json merged = nlohmann::json::object();
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / "resources/l10n")) {
        if (entry.path().extension() != ".json" || entry.path().parent_path().filename() != "en") continue;
        std::ifstream in(entry.path());
        merged.update(nlohmann::json::parse(in));
    }
    return merged;
}

TEST(LocalizedKeys, ScannerFindsLiteralKeysOfLookupsAndOfTheirWrappers) {
    const std::string source = R"CODE(
        QString tr(const char* key) { return QString::fromStdString(Localized::string(key)); }
        const auto text = [](const char* key) { return QString::fromStdString(Localized::string(key)); };
        auto a = Localized::string(home ? "game.vs" : "game.at", locale);
        auto b = Localized::formatted("Cleared %1$@ records, " "%2$@ projects", locale, {x, y});
        auto c = tr("Export Options"), d = text("Wait \u2014 now"), e = attr("not.a.key");
    )CODE";
    EXPECT_EQ(lookupNames(source), (std::set<std::string>{"Localized::string", "Localized::formatted", "localized",
                                                          "AppLanguage::string", "AppLanguage::utf8", "ToastText::key",
                                                          "localizedText", "tr", "text"}));
    std::vector<std::string> keys;
    for (const std::string& name : lookupNames(source))
        for (size_t at = source.find(name + "("); at != std::string::npos; at = source.find(name + "(", at + 1))
            if (at == 0 || !std::isalnum(static_cast<unsigned char>(source[at - 1])))
                for (auto& key : keysOfFirstArgument(source, at + name.size())) keys.push_back(key);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()),
              (std::set<std::string>{"game.vs", "game.at", "Cleared %1$@ records, %2$@ projects", "Export Options",
                                     "Wait \u2014 now"}));
}

TEST(LocalizedKeys, EveryKeyTheCodeLooksUpIsInTheEnglishCatalogues) {
    const auto english = englishCatalogues();
    const auto keys = lookedUpKeys();
    EXPECT_GT(keys.size(), 20u); // the scan found the lookups at all
    for (const auto& [key, where] : keys)
        EXPECT_TRUE(english.contains(key)) << "\"" << key << "\" looked up at " << where << " is in no English catalogue";
}

} // namespace
