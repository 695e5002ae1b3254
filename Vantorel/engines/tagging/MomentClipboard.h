#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "records/Clip.h"
#include "records/Moment.h"

namespace vantorel {

// Moments copied or cut on the review screens, until they are pasted into a game of any window.
class MomentClipboard : public QObject {
    Q_OBJECT

public:
    enum class Mode { copy, cut };

    explicit MomentClipboard(QObject* parent = nullptr) : QObject(parent) {}
    // The one clipboard of the application.
    static MomentClipboard& shared();

    const std::vector<Moment>& moments() const { return moments_; }
    Mode mode() const { return mode_; }
    const std::optional<std::string>& sourceGameId() const { return sourceGameId_; } // for tests
    const std::set<std::string>& sourceMomentIds() const { return sourceMomentIds_; }

    void copy(std::vector<Moment> moments, std::string gameId);
    void cut(std::vector<Moment> moments, std::string gameId);
    // Empties the clipboard; the mode stays as it was.
    void clear();

    // The clip a selected moment plays as; none for a moment without an end.
    static std::optional<Clip> clipFor(const Moment& moment, const std::string& gameId);

signals:
    void changed();

private:
    void fill(std::vector<Moment> moments, std::string gameId, Mode mode);

    std::vector<Moment> moments_;
    Mode mode_ = Mode::copy;
    std::optional<std::string> sourceGameId_;
    std::set<std::string> sourceMomentIds_;
};

} // namespace vantorel
