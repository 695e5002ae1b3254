/*
 * Splits comma-separated layer text into values, compares two such texts, and carries an edit from
 * typed text to the text to be stored. Everything goes through the same splitter, and equality is
 * decided on a normalized form, while lists keep the spelling they were given. A draft's accepted
 * blocks and pending text meet again in committedText().
 */
#include "screens/timeline/LayerDraft.h"

#include <algorithm>

#include <QString>
#include <QStringList>

namespace vantorel {

namespace {

// Texts compare as Unicode strings: canonically equivalent forms are one value.
std::string canonical(const std::string& text) {
    // An accented letter typed as one code point or as letter plus combining mark gives the same
    // key. Case is not folded, so "A" and "a" stay different.
    return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdString();
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    const std::string key = canonical(value);
    return std::ranges::any_of(list, [&](const std::string& item) { return canonical(item) == key; });
}

} // namespace

std::vector<std::string> splitLayerTokens(const std::string& text) {
    std::vector<std::string> tokens;
    for (const QString& piece : QString::fromStdString(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // trimmed() removes Unicode white space and line breaks at both ends.
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) tokens.push_back(trimmed.toStdString());
    }
    return tokens;
}

std::vector<std::string> layerTokens(const std::string& appending, const std::vector<std::string>& to) {
    std::vector<std::string> all = to;
    for (auto& token : splitLayerTokens(appending)) all.push_back(std::move(token));
    std::vector<std::string> unique;
    // The existing list comes first, so its spelling and order win: {"A", "B"} with "B, C, C"
    // gives A, B, C.
    for (auto& value : all)
        if (!contains(unique, value)) unique.push_back(std::move(value));
    return unique;
}

std::pair<std::set<std::string>, std::set<std::string>> layerTokenChanges(const std::string& from,
                                                                          const std::string& to) {
    // Sets drop order and repeats: "A, B, B" to "B, C" removes A and adds C. The results hold
    // normalized spellings, not the original ones.
    std::set<std::string> before, after;
    for (const auto& token : splitLayerTokens(from)) before.insert(canonical(token));
    for (const auto& token : splitLayerTokens(to)) after.insert(canonical(token));
    std::set<std::string> removed, added;
    // set_difference needs sorted input, which std::set provides.
    std::ranges::set_difference(before, after, std::inserter(removed, removed.end()));
    std::ranges::set_difference(after, before, std::inserter(added, added.end()));
    return {removed, added};
}

bool LayerDraft::commitPending() {
    const auto tokens = splitLayerTokens(pending);
    for (const auto& token : tokens)
        if (!contains(blocks, token)) blocks.push_back(token);
    pending.clear(); // also when it held only commas and blanks
    // Counts what was typed, not what was added: a value already among the blocks still gives
    // true.
    return !tokens.empty();
}

std::string LayerDraft::committedText() const {
    std::string text;
    // Reads the pending text without moving it, so the draft is unchanged. Repeats that editing()
    // left in the blocks disappear here.
    for (const auto& token : layerTokens(pending, blocks)) {
        if (!text.empty()) text += ", ";
        text += token;
    }
    return text;
}

} // namespace vantorel
