#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>

#include "screens/capturestudio/LiveCaptureStudioWindow.h"

namespace vantorel {

class PostRecordingSheet;
class StandaloneSessionDatabase;

// Notes a finished studio take beside its session database until it is saved.
void noteUnfinishedTake(const PostRecording& recording);
// Makes the take's bundle an analysis ("Save Only"); `done` gets the bundle, none when it failed.
// A saved take is no longer noted as unfinished.
void saveStudioTake(const PostRecording& recording, StandaloneSessionDatabase* session,
                    std::function<void(std::optional<std::filesystem::path>)> done);
// Saves the take and opens the analysis ("Open Now"); `done` learns whether it opened.
void openStudioTake(const PostRecording& recording, StandaloneSessionDatabase* session, std::function<void(bool)> done);

// At start, the studio takes whose question was never answered (the application ended first)
// come back with their post-recording sheet, each over its own session database.
class UnfinishedTakeOffer : public QObject {
    Q_OBJECT
public:
    // Offers every unfinished take under the sessions folder; answers how many were offered.
    static int offerAll(const std::filesystem::path& root);
    static std::vector<UnfinishedTakeOffer*> offered();

    UnfinishedTakeOffer(const PostRecording& recording, std::unique_ptr<StandaloneSessionDatabase> session);
    ~UnfinishedTakeOffer() override;
    PostRecordingSheet* sheet() const;

private:
    std::unique_ptr<StandaloneSessionDatabase> session_;
    QPointer<PostRecordingSheet> sheet_;
};

} // namespace vantorel
