#pragma once

#include <string>
#include <string_view>

#include "records/LocalizedFailure.h"

namespace vantorel {

// The failures of creating, opening, listing and removing analyses.
class ProjectError : public LocalizedFailure {
public:
    enum class Kind {
        videoImportFailed,    // payload: reason
        databaseError,        // payload: reason
        notOneGame,           // payload: the footage advice, already worded
        projectAlreadyExists,
        projectNotFound,
        invalidProjectBundle,
        openInWindow,
        projectsOpenElsewhere,
        registryNotWritten,
        notAProjectBundle,    // a folder that is not this analysis's bundle is never deleted
    analysisClosed,       // the analysis was closed while its videos were being added
    };

    static ProjectError videoImportFailed(std::string reason) { return ProjectError(Kind::videoImportFailed, std::move(reason)); }
    static ProjectError databaseError(std::string reason) { return ProjectError(Kind::databaseError, std::move(reason)); }
    static ProjectError notOneGame(std::string advice) { return ProjectError(Kind::notOneGame, std::move(advice)); }
    static ProjectError projectAlreadyExists() { return ProjectError(Kind::projectAlreadyExists); }
    static ProjectError projectNotFound() { return ProjectError(Kind::projectNotFound); }
    static ProjectError invalidProjectBundle() { return ProjectError(Kind::invalidProjectBundle); }
    static ProjectError openInWindow() { return ProjectError(Kind::openInWindow); }
    static ProjectError projectsOpenElsewhere() { return ProjectError(Kind::projectsOpenElsewhere); }
    static ProjectError registryNotWritten() { return ProjectError(Kind::registryNotWritten); }
    static ProjectError notAProjectBundle() { return ProjectError(Kind::notAProjectBundle); }
    static ProjectError analysisClosed() { return ProjectError(Kind::analysisClosed); }

    Kind kind() const { return kind_; }
    const std::string& payload() const { return payload_; }

    // The text in `locale`.
    std::string message(std::string_view locale) const override;
    using LocalizedFailure::message;

    bool operator==(const ProjectError& other) const { return kind_ == other.kind_ && payload_ == other.payload_; }

private:
    explicit ProjectError(Kind kind, std::string payload = {});

    Kind kind_;
    std::string payload_;
};

} // namespace vantorel
