/*
 * Passes a finished take on to the rescue code along with the stored database pointer, which may
 * be null, and hands over done.
 */
#include "engines/live/RecordingStore.h"

#include "engines/live/RecordingRescue.h"

namespace vantorel {

void RecordingStore::importOrKeep(const LiveTake& take, const std::optional<std::string>& gameId, ToastManager& toasts,
                                  const std::optional<ProjectBundle>& bundle, std::function<void()> done) const {
    RecordingRescue::importOrKeep(take, gameId, toasts, bundle, database_, std::move(done));
}

} // namespace vantorel
