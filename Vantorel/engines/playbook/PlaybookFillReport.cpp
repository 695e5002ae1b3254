/*
 * Reports the items that a playlist fill left without usable media, with the count in the log and
 * the count and first titles in a toast.
 */
#include "engines/playbook/PlaybookFillReport.h"

#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"
#include "ui/GlobalToast.h"

namespace vantorel::PlaybookFillReport {

// Five titles A to E give "A, B, C" as the first argument and 2 as the second. Three or fewer are
// returned as joined, and an empty list gives an empty string.
std::string listedTitles(const std::vector<std::string>& titles) {
    std::string joined;
    for (size_t i = 0; i < std::min<size_t>(titles.size(), 3); ++i) joined += (i ? ", " : "") + titles[i];
    if (titles.size() <= 3) return joined;
    return AppLanguage::string("%1$@ and %2$lld more", std::nullopt,
                               {joined, static_cast<long long>(titles.size() - 3)})
        .toStdString();
}

void reportUnplayable(const PlaybookPlaylistFiller::Outcome& outcome) {
    // Refers to the title lists inside the outcome, so it must not outlive the call. The log text
    // starts with a space because the count is put in front of it, and a null hint means none is
    // logged. Each toast key takes the count first and the listed titles second.
    struct Kind {
        const std::vector<std::string>& titles;
        const char* log;
        const char* hint;
        const char* toast;
    };
    const Kind kinds[] = {
        {outcome.failedClipTitles, " clip(s) couldn't be extracted — they'll show as unavailable", nullptr,
         "%1$lld clips couldn't be extracted (%2$@) — they'll show as unavailable"},
        {outcome.noFootageClipTitles, " clip(s) had no footage to extract from",
         "the game's video has moved or was never on this computer — reconnect it in Project Configuration and add "
         "the playlist again",
         "%1$lld clips had no footage on this computer (%2$@) — they'll show as unavailable"},
        {outcome.missingMediaTitles, " custom item(s) had no media file at the recorded path",
         "the file was moved or deleted after it was added to the playlist",
         "%1$lld imported items had no file left to copy (%2$@)"},
    };
    for (const auto& kind : kinds) {
        if (kind.titles.empty()) continue;
        const auto n = static_cast<long long>(kind.titles.size());
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint, std::to_string(n) + kind.log,
                           kind.hint ? std::optional<std::string>(kind.hint) : std::nullopt);
        postGlobalToast(ToastText::key(kind.toast, {n, listedTitles(kind.titles)}), DiagnosticSeverity::error);
    }
}

} // namespace vantorel::PlaybookFillReport
