/*
 * Works out a new start or end for a span, writes it through the subject's `apply` and reports the
 * outcome as a message. A shortcut enters at TrimTarget::run, which fetches the subject, trims or
 * extends it and hands any message to `announce`. Both kinds of edit end in TrimSubject::change,
 * which checks readiness, records undo and writes. Times stay in whole milliseconds until a text
 * is filled.
 */
#include "state/TrimTarget.h"

#include <algorithm>

#include "log/DiagnosticLog.h"
#include "records/MomentTrimMath.h"
#include "services/AppLanguage.h"
#include "services/FormatArguments.h"
#include "ui/GlobalToast.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

namespace {

// Each key is a whole sentence for one edit and noun, so it can be translated as it stands.
const char* editedKey(TrimEdit edit, TrimNoun noun) {
    const bool clip = noun == TrimNoun::clip;
    switch (edit) {
    case TrimEdit::trimmedIn: return clip ? "Trimmed in · clip is now %.1fs" : "Trimmed in · moment is now %.1fs";
    case TrimEdit::trimmedOut: return clip ? "Trimmed out · clip is now %.1fs" : "Trimmed out · moment is now %.1fs";
    case TrimEdit::extendedStart:
        return clip ? "Extended start · clip is now %.1fs" : "Extended start · moment is now %.1fs";
    case TrimEdit::extendedEnd: return clip ? "Extended end · clip is now %.1fs" : "Extended end · moment is now %.1fs";
    }
    return "";
}

// Spans never start before 0: a start below 1 ms is taken as 0.
int64_t floorStart(int64_t start) { return start < 1 ? 0 : start; }

// Undo and redo alternate between the two ranges for as long as the stack keeps them.
void registerTrimUndo(WindowUndoStack& stack, const std::function<void(int64_t, int64_t)>& apply, int64_t oldStart,
                      int64_t oldEnd, int64_t newStart, int64_t newEnd) {
    // The lambdas copy `apply` and the bounds, so the undo step does not depend on the subject,
    // which is built anew for every command.
    stack.registerUndo(AppLanguage::string("Trim"), [apply, oldStart, oldEnd] { apply(oldStart, oldEnd); },
                       [apply, newStart, newEnd] { apply(newStart, newEnd); });
}

} // namespace

const char* TrimMessage::key() const {
    switch (kind) {
    case Kind::edited: return editedKey(edit, noun);
    case Kind::needsPlayhead: return "Play or scrub first, then trim";
    case Kind::notReady: return "Couldn't trim this clip — it couldn't be saved";
    case Kind::stillLoading: return "The clip is still loading — trim once it's on screen";
    }
    return "";
}

namespace {

std::vector<FormatArgument> lengthArgument(const TrimMessage& message) {
    // Only the `edited` keys hold a placeholder, so the others get no argument; 1500 ms is filled
    // in as 1.5.
    if (message.kind != TrimMessage::Kind::edited) return {};
    return {static_cast<double>(message.lengthMs) / 1000.0};
}

} // namespace

QString TrimMessage::displayText() const { return AppLanguage::string(key(), std::nullopt, lengthArgument(*this)); }

std::string TrimMessage::logText() const { return FormatArguments::fill(key(), lengthArgument(*this)); }

DiagnosticSeverity TrimMessage::severity() const {
    switch (kind) {
    case Kind::edited: return DiagnosticSeverity::success;
    case Kind::needsPlayhead:
    case Kind::stillLoading: return DiagnosticSeverity::warning;
    case Kind::notReady: return DiagnosticSeverity::error;
    }
    return DiagnosticSeverity::error;
}

// The unchanged range is tested first, so an edit that moves nothing stays silent even when the
// subject isn't ready. Undo is recorded before the write, and the length told is the one asked
// for, not one read back.
std::optional<TrimMessage> TrimSubject::change(int64_t newStart, int64_t newEnd, TrimEdit edit) const {
    if (newStart == startMs && newEnd == endMs) return std::nullopt;
    if (isReady && !isReady()) return TrimMessage::of(TrimMessage::Kind::notReady);
    if (undoStack && apply) registerTrimUndo(*undoStack, apply, startMs, endMs, newStart, newEnd);
    if (apply) apply(newStart, newEnd);
    return TrimMessage::edited(edit, noun, newEnd - newStart);
}

// The moving edge keeps 100 ms from the other one. For a span of 1000 to 5000, trimming in at 4950
// gives min(4950, 4900) = 4900, and trimming out at 500 gives max(500, 1100) = 1100.
std::optional<TrimMessage> TrimSubject::trimTo(bool out, int64_t playhead) const {
    const int64_t newStart = out ? startMs : floorStart(std::min(playhead, endMs - kMinimumLengthMs));
    const int64_t newEnd = out ? std::max(playhead, startMs + kMinimumLengthMs) : endMs;
    // Flooring the start at 0 can leave no length: a span of 0 to 0 trimmed in stays at 0, so
    // nothing is written.
    if (newStart >= newEnd) return std::nullopt;
    return change(newStart, newEnd, out ? TrimEdit::trimmedOut : TrimEdit::trimmedIn);
}

std::optional<TrimMessage> TrimSubject::trim(bool out) const {
    const auto playhead = playheadMs ? playheadMs() : std::nullopt;
    if (!playhead)
        return TrimMessage::of(isLoading && isLoading() ? TrimMessage::Kind::stillLoading
                                                        : TrimMessage::Kind::needsPlayhead);
    return trimTo(out, *playhead);
}

std::optional<TrimMessage> TrimSubject::trimToPlayhead() const {
    // Read once and passed on, so the choice of edge and the new bound rest on the same position.
    const auto playhead = playheadMs ? playheadMs() : std::nullopt;
    if (!playhead)
        return TrimMessage::of(isLoading && isLoading() ? TrimMessage::Kind::stillLoading
                                                        : TrimMessage::Kind::needsPlayhead);
    return trimTo(MomentTrimMath::nearestEdge(startMs, endMs, *playhead) == MomentTimeEdge::end, *playhead);
}

// With 400 to 5000, extending the start by 1000 gives -600, floored to 0; from a start of 0
// nothing changes and no message comes back. The minimum length matters when `byMs` is negative.
std::optional<TrimMessage> TrimSubject::extend(bool end, int64_t byMs) const {
    const int64_t newStart = end ? startMs : floorStart(std::min(endMs - kMinimumLengthMs, startMs - byMs));
    const int64_t newEnd = end ? std::max(endMs + byMs, startMs + kMinimumLengthMs) : endMs;
    return change(newStart, newEnd, end ? TrimEdit::extendedEnd : TrimEdit::extendedStart);
}

void TrimTarget::run(TrimShortcut shortcut) const {
    const auto now = subject ? subject() : std::nullopt;
    if (!now) return;
    std::optional<TrimMessage> message;
    switch (shortcut) {
    case TrimShortcut::trimIn: message = now->trim(false); break;
    case TrimShortcut::trimOut: message = now->trim(true); break;
    case TrimShortcut::trimToPlayhead: message = now->trimToPlayhead(); break;
    case TrimShortcut::extendStart: message = now->extend(false, TrimSubject::kExtendMs); break;
    case TrimShortcut::extendEnd: message = now->extend(true, TrimSubject::kExtendMs); break;
    }
    if (message && announce) announce(*message);
}

void announceTrim(const TrimMessage& message) {
    DiagnosticLog::log(message.severity(), DiagnosticSubsystem::app, message.logText());
    // The length needs printf's precision, which the toast's own filling lacks: it goes filled.
    postGlobalToast(ToastText::verbatim(message.displayText().toStdString()), message.severity());
}

} // namespace vantorel
