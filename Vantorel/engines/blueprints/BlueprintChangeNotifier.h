#pragma once

namespace vantorel {

// The application-wide notification "BlueprintChanged", posted on the notification centre after
// every successful change of the blueprint library, so that every window re-reads it.
struct BlueprintChangeNotifier {
    static constexpr const char* kName = "BlueprintChanged";

    // Delivered at once on the main thread, without user information.
    static void post();
};

} // namespace vantorel
