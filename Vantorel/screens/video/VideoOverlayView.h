#pragma once

#include <QFont>
#include <QRectF>
#include <QStringList>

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

    // `text` broken into lines of `width` in `font`, at most `maxLines` of them, the last one cut
    // short with an ellipsis when more would follow.
    static QStringList shownLines(const QString& text, const QFont& font, double width, int maxLines);
};

} // namespace vantorel
