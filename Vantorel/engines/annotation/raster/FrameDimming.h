#pragma once

#include <cstdint>

#include <QImage>
#include <QPainterPath>
#include <QRect>

class QColor;
class QPainter;

namespace vantorel {

// The coverage of a shape over a box of whole pixels, as the drawings' own fills cover it
// (CoverageFill.h): the alpha of premultiplied white, 0 outside, 255 wholly inside.
class ShapeCoverage {
public:
    // The shape placed on the picture, over `box` (picture coordinates); the same shape over
    // the same box is not covered again (a lens and its darkening share their circle), nor one
    // of the few covered lately with the very same points (the holes that stand still while
    // others move).
    void cover(const QPainterPath& placed, const QRect& box);
    // This thread's coverage, shared by the drawings that cut a shape out.
    static ShapeCoverage& shared();
    const QRect& box() const { return kept_[current_].box; }
    // Row y's coverage (picture coordinates) from the box's left.
    const unsigned int* row(int y) const {
        const Kept& k = kept_[current_];
        return reinterpret_cast<const unsigned int*>(k.mask.constScanLine(y - k.box.top()));
    }

private:
    struct Kept {
        QRect box;
        QPainterPath shape;
        QImage mask;
        uint64_t lastUse = 0;
    };
    static constexpr int kKept = 4;
    static constexpr qsizetype kKeptBytes = qsizetype(1920) * 1080 * 4;
    Kept kept_[kKept];
    int current_ = 0;
    uint64_t uses_ = 0;
};

// The first x from `from` on, before `end`, whose coverage in `row` is not `value` (`end` where
// there is none), several pixels at a time.
int nextUnlike(const unsigned int* row, int from, int end, unsigned int value);

// The pixels a rectangle touches, one more each side, kept to a picture of `size`.
QRect pixelBox(const QRectF& r, const QSize& size);

// Fills `area` but for `hole` (both in the painter's coordinates) with `colour`, as
// painter.fillPath fills the two as one odd-even path, where the area lies over the whole
// picture: the rows clear of the hole whole, with the painter's own colour and blend, and the
// hole's box through the hole's coverage. Never through Qt's fill threads. False (nothing
// drawn) where the painter must fill it: outside the plain case of CoverageFill.h, a placement
// that is not upright, an area that does not reach past every side of the picture.
bool fillAroundHole(QPainter& painter, const QRectF& area, const QPainterPath& hole, const QColor& colour);

} // namespace vantorel
