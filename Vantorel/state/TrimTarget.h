#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QPointer>
#include <QString>

#include "support/DiagnosticEvent.h"
#include "keys/MenuShortcut.h"

namespace vantorel {

class WindowUndoStack;

enum class TrimNoun { moment, clip };
enum class TrimEdit { trimmedIn, trimmedOut, extendedStart, extendedEnd };

// The outcome of a trim command, as the user is told it.
struct TrimMessage {
    enum class Kind { edited, needsPlayhead, notReady, stillLoading };
    Kind kind = Kind::edited;
    TrimEdit edit = TrimEdit::trimmedIn; // only for `edited`
    TrimNoun noun = TrimNoun::moment;
    int64_t lengthMs = 0;

    static TrimMessage edited(TrimEdit edit, TrimNoun noun, int64_t lengthMs) { return {Kind::edited, edit, noun, lengthMs}; }
    static TrimMessage of(Kind kind) { return {kind}; }

    // The message's text key (its English wording).
    const char* key() const;
    // The text in the chosen language, the length filled in as seconds.
    QString displayText() const;
    // The English text for the log.
    std::string logText() const;
    DiagnosticSeverity severity() const;
    bool operator==(const TrimMessage& other) const {
        return kind == other.kind &&
               (kind != Kind::edited || (edit == other.edit && noun == other.noun && lengthMs == other.lengthMs));
    }
};

// The span a screen offers the trim commands: its bounds now, the playhead, and how to write a
// new range. Evaluated anew for every command.
struct TrimSubject {
    static constexpr int64_t kMinimumLengthMs = 100;
    static constexpr int64_t kExtendMs = 1000;

    int64_t startMs = 0;
    int64_t endMs = 0;
    std::function<std::optional<int64_t>()> playheadMs = [] { return std::optional<int64_t>(); };
    std::function<void(int64_t startMs, int64_t endMs)> apply;
    TrimNoun noun = TrimNoun::moment;
    // Where each edit becomes an undo step "Trim"; none: the edit cannot be undone here.
    QPointer<WindowUndoStack> undoStack;
    std::function<bool()> isReady = [] { return true; };
    std::function<bool()> isLoading = [] { return false; };

    // Moves the start (`out` false) or the end to the playhead; none when nothing changed.
    std::optional<TrimMessage> trim(bool out) const;
    // Moves whichever edge is nearer the playhead (the start when equally far).
    std::optional<TrimMessage> trimToPlayhead() const;
    // Moves the start earlier (`end` false) or the end later by `byMs`.
    std::optional<TrimMessage> extend(bool end, int64_t byMs) const;

private:
    std::optional<TrimMessage> trimTo(bool out, int64_t playhead) const;
    std::optional<TrimMessage> change(int64_t newStart, int64_t newEnd, TrimEdit edit) const;
};

// A screen that owns trimming while `active`: the menu's trim commands run on its subject and
// tell the outcome through `announce`.
struct TrimTarget {
    std::string owner; // "playback", "timeline", "playlist"
    std::function<bool()> active = [] { return true; };
    std::function<std::optional<TrimSubject>()> subject;
    std::function<void(const TrimMessage&)> announce;

    // Performs the shortcut's edit on the subject as it is now; nothing without a subject.
    void run(TrimShortcut shortcut) const;
    bool canTrim() const { return subject && subject().has_value(); }
};

// The standard announcer: logs the outcome and shows it as the application-wide toast.
void announceTrim(const TrimMessage& message);

} // namespace vantorel
