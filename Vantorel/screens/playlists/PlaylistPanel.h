#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

class QPainter;

namespace vantorel {

struct ThemeColors;

// Fills `box` with `colour` and corners of `radius` pixel for pixel as a style sheet's `background`
// with `border-radius` draws it (antialiased corners; a radius wider than half the box gives square
// corners). Only the corners go through the rounded outline, each on its own: a fill of the whole
// height as one outline goes span by span through Qt's fill threads.
void fillSheetRoundedRect(QPainter& painter, const QRect& box, int radius, const QColor& colour);

// A region of the playlist screen on a fill of its own theme colour with rounded corners; it
// follows the theme. Painted here rather than by a style sheet: a sheet puts every widget inside
// on the style-sheet style, which made painting the whole screen twice as slow.
class PlaylistPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRegionRadius = 8; // the screen's three regions
    PlaylistPanel(std::function<QColor(const ThemeColors&)> fill, int radius, QWidget* parent = nullptr);
    QColor fill() const;
    // What its paint covers with its colour, in its own coordinates: all of it but the corners.
    QRegion filledRegion() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<QColor(const ThemeColors&)> fill_;
    int radius_;
};

} // namespace vantorel
