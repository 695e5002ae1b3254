/*
 * Carries the display state from the controller to the view: the controller replaces the whole
 * State, and the view reads it back on the signal.
 */
#pragma once

#include <optional>

#include <QObject>

#include "diagnostics/ReleaseNotesAPI.h"

namespace vantorel {

// What the What's New window shows; the window follows `stateChanged`.
class WhatsNewModel : public QObject {
    Q_OBJECT
public:
    // The factory functions keep kind and notes in step, so a reader may dereference notes once it
    // has seen Kind::notes.
    struct State {
        enum class Kind { notes, loading, notPublishedYet, unreachable };
        Kind kind = Kind::loading;
        std::optional<PublishedReleaseNotes> notes; // with `notes` only

        static State loading() { return {Kind::loading, std::nullopt}; }
        static State notPublishedYet() { return {Kind::notPublishedYet, std::nullopt}; }
        static State unreachable() { return {Kind::unreachable, std::nullopt}; }
        static State showing(PublishedReleaseNotes notes) { return {Kind::notes, std::move(notes)}; }
        bool operator==(const State&) const = default;
    };

    using QObject::QObject;

    const State& state() const { return state_; }
    // Emits even if the new state equals the old one.
    void setState(State state);

signals:
    void stateChanged();

private:
    State state_;
};

} // namespace vantorel
