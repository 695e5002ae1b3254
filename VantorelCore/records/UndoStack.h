#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// A value-type undo history for one value, with a size limit and the coalescing of a run of
// related changes (a drag) into one step.
template <typename Value>
struct UndoStack {
    Value current;
    std::vector<Value> past;   // oldest first; the last is what undo restores
    std::vector<Value> future; // the last is what redo restores
    int limit = 1;
    std::optional<std::string> run;

    explicit UndoStack(Value initial, int limit = 50) : current(std::move(initial)), limit(std::max(limit, 1)) {}

    bool canUndo() const { return !past.empty(); }
    bool canRedo() const { return !future.empty(); }

    // Records a change. Changes with the same run key as the open run stay one step; a run that
    // comes back to where it began removes its step.
    void record(Value value, std::optional<std::string> runKey = std::nullopt) {
        if (value == current) return;
        future.clear();
        if (runKey && run && *runKey == *run && !past.empty()) {
            current = std::move(value);
            if (current == past.back()) {
                past.pop_back();
                run.reset();
            }
            return;
        }
        past.push_back(std::move(current));
        if (past.size() > static_cast<size_t>(limit))
            past.erase(past.begin(), past.begin() + static_cast<std::ptrdiff_t>(past.size() - limit));
        current = std::move(value);
        run = std::move(runKey);
    }

    // Sets the value without an undo step.
    void replaceCurrent(Value value) {
        current = std::move(value);
        future.clear();
        run.reset();
    }

    std::optional<Value> undo() {
        if (past.empty()) return std::nullopt;
        run.reset();
        future.push_back(std::move(current));
        current = std::move(past.back());
        past.pop_back();
        return current;
    }

    std::optional<Value> redo() {
        if (future.empty()) return std::nullopt;
        run.reset();
        past.push_back(std::move(current));
        current = std::move(future.back());
        future.pop_back();
        return current;
    }

    void reset(Value value) {
        current = std::move(value);
        past.clear();
        future.clear();
        run.reset();
    }
};

} // namespace vantorel
