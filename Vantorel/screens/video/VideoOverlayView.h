#pragma once

#include <QRectF>

#include <optional>
#include <string>
#include <vector>

#include "records/Moment.h"
#include "records/Note.h"
#include "records/OverlayConfig.h"

class QPainter;

namespace vantorel {

// The bar laid over a player for one moment: its lines, its notes and its player notes, against
// the top or bottom edge of the picture. Draws nothing without a moment or with no field chosen.
struct VideoOverlayView {
    std::optional<Moment> moment;
    OverlayConfig config;
    std::vector<Note> notes;
    std::optional<std::string> momentNotes;
    std::optional<std::string> customTitle;
    std::optional<std::string> notesOverride;
    bool playerScoped = false;

    void paint(QPainter& painter, const QRectF& area) const;
    std::vector<std::string> mainTexts() const;
};

} // namespace vantorel
