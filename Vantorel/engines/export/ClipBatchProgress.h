#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// How far a batch of clip copies or extractions has come, as rows and badges show it.
struct ClipBatchProgress {
    int completed = 0;
    int total = 0;
    std::vector<double> inFlight; // 0…1 of each clip being worked on now
    bool isFinishing = false;     // every clip is done and the batch is being wrapped up

    bool operator==(const ClipBatchProgress&) const = default;

    // 0…1; 0 for an empty batch.
    double fraction() const;
    // "Preparing clip 3 of 5" and the like, in the chosen language.
    std::string label() const;
    // "Preparing 3 of 5": the same for tight places.
    std::string shortLabel() const;

private:
    std::string text(const char* format) const;
};

} // namespace vantorel
