#pragma once

#include <array>
#include <utility>

#include <QTransform>

class QBrush;
class QColor;
class QImage;
class QLinearGradient;
class QSize;
class QPainter;
class QPainterPath;
class QPen;
class QPoint;

namespace vantorel {

struct LitPixels;

// Fills and strokes of drawings: the painter's pixels but for the rounding of edge coverage, at
// a fraction of its cost. Qt 6.4's anti-aliasing rasteriser walks every row of a shape again for
// each band of about forty rows, so a shape that is not an upright rectangle costs about the
// square of its height: a turned rectangle of 250 pixels costs ten times its upright self. Here
// each edge is walked once into a buffer of exact area coverage (the painter's own measure) that
// is blended row by row; curves and stroke outlines are flattened as finely as the painter
// flattens them. The plain case is drawn here: a premultiplied picture at pixel ratio 1, no
// clip, source-over, antialiased, a solid colour or a gradient; pens wider than a pixel, dashed
// ones only within the picture. Anything else is left to the painter.
//
// How a shape goes down, and where each step lives:
//   edges        the outline flattened to polygons (FlatOutlines.h) and placed on the picture
//                (CoverageCells.cpp);
//   cells        each edge walked once into the coverage buffer, a float of signed area a pixel
//                with a bit for each cell touched (CoverageCells.h, class Coverage);
//   running sums each row's cells summed left to right into every pixel's coverage by the fill
//                rule, stretch by stretch where edges touched and as runs of one coverage
//                between them (the sweeps of Coverage);
//   blend        the colour, or a gradient's pixels (GradientShade.h), put over the picture at
//                that coverage as the painter rounds it: the pixel loops (PixelLoops.h), one file
//                per instruction set (PixelLoopsSse2, PixelLoopsAvx2, PixelLoopsAvx512), picked
//                by the processor at run time and all giving the same pixels.
// The fills, of a colour or a gradient, are in CoverageFill.cpp (a pen's outline is filled
// there too); strokes, and strokes within a clip's shape, in CoverageStroke.cpp.
//
// Qt's painter takes over where the plain case does not hold: another picture format or pixel
// ratio, a clip, another composition mode, no antialiasing; a brush neither solid nor a
// gradient in logical coordinates; cosmetic pens, pens of a brush that is not one colour,
// dashed pens that reach past the picture; pens a pixel wide or less, its hairlines (drawn to
// its rule in Hairline.h where they can be). For a
// gradient only the painter can shade (another kind or spread, a projective placement), the
// painter paints the brush's pixels and they are put down here.
void fillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush);
// The picture `painter` draws into where the plain case holds, else null.
QImage* plainPicture(QPainter& painter);
void strokeShape(QPainter& painter, const QPainterPath& path, const QPen& pen);
// Strokes the path only within the shape `within`, as the painter does with `within` for its
// clip; with `clear`, the stroke clears the picture instead of painting. False (nothing drawn)
// where the painter must draw it.
bool strokeWithin(QPainter& painter, const QPainterPath& path, const QPen& pen, const QPainterPath& within, bool clear);
// Puts premultiplied pixels over a row of a premultiplied picture, source over, each first
// scaled by `alpha` (0…255), as the painter blends a picture drawn at a whole pixel at an opacity
// below one (its alpha is (int(256 × opacity) × 255) >> 8).
void blendPixelsFaded(unsigned int* target, const unsigned int* source, int count, unsigned int alpha);
// The same, leaving the source clear: for a picture drawn anew for each putting down.
void blendPixelsFadedTaking(unsigned int* target, unsigned int* source, int count, unsigned int alpha);

// The pixels the painter gives a linear gradient that fills a picture of a size with `brush`
// placed by `placement` at `opacity` (as CompositionMode_Source writes them), worked out for
// the pixels wanted only.
class LinearGradientShade {
public:
    // False where only the painter knows them: another kind of gradient or spread, a projective
    // placement, a picture wider than the painter's row buffer.
    bool setUp(const QBrush& brush, const QTransform& placement, double opacity, const QSize& size);
    // Pixels x … x + count - 1 of row y.
    void row(unsigned int* out, int x, int y, int count) const;
    // Pixel x of row y's place in table() and its step per pixel, in fixed point, as row() steps;
    // a step of 0 where the row is one colour.
    std::pair<int, int> along(int x, int y) const;
    const unsigned int* table() const { return table_.data(); }

private:
    // As the raster engine places the gradient over the picture's pixels.
    void place(const QLinearGradient& linear, const QTransform& placement, const QSize& size);
    // Row y's place in the colour table at its first pixel and per pixel, in fixed point.
    std::pair<int, int> stepping(int y) const;
    // The painter's own colour table, read off a row it paints; false where a row cannot show it.
    static bool paintedTable(const QLinearGradient& gradient, double opacity, unsigned int* table);
    // Whether the table worked out here is the painter's, as a few gradients it paints show.
    static bool tablesWorkOut();

    std::array<unsigned int, 1024> table_{};
    double m11_ = 1, m12_ = 0, m21_ = 0, m22_ = 1, dx_ = 0, dy_ = 0; // picture to gradient
    double ldx_ = 0, ldy_ = 0, off_ = 0;                             // the gradient's direction over its length
    bool flat_ = false, vertical_ = false, rowsFit_ = false;
    int rowStep_ = 0, rowOffset_ = 0; // upright: the colour's place in fixed point at row 0 and per row
    int step_ = 0;                    // the place's step a pixel along a row, in fixed point
    int width_ = 0;
};

// Puts premultiplied pixels over a row of a premultiplied picture, source over, with the pixels
// the painter gives a picture drawn at a whole pixel.
void blendPixels(unsigned int* target, const unsigned int* source, int count);
// blendPixels for each run of a kept picture put with its top left at `origin` on a picture
// `size` big whose rows start `line` pixels apart at `pixels`, the parts off the picture left out.
void blendLitPixels(unsigned int* pixels, qsizetype line, const QSize& size, const QPoint& origin, const LitPixels& lit);
// Puts a premultiplied solid colour over a row of a premultiplied picture, source over, as the
// painter blends a solid fill.
void blendSolid(unsigned int* target, int count, unsigned int solid);
// blendSolid over a long run of a picture that is mostly flat (a clear frame, or one darkened
// before), faster where pixels repeat; the same pixels.
void blendSolidOverFlat(unsigned int* target, qsizetype count, unsigned int solid);
// One premultiplied pixel put over another at a coverage of 0…255, as the painter blends a span.
unsigned int pixelOver(unsigned int target, unsigned int source, unsigned int coverage);
// The premultiplied colour the painter fills with: `colour` at the painter's opacity.
unsigned int painterSolid(const QColor& colour, double opacity);

// The instructions the pixel loops use: the processor's widest (the default), at most AVX2, SSE2,
// or none but one pixel and one run of a coverage at a time, which the others match exactly. For
// tests.
enum class PixelLoops { widest, avx2, sse2, scalar };
void usePixelLoops(PixelLoops loops);
// Whether the loops in use are AVX2 or wider: other pixel loops built for AVX2 follow the choice.
bool widePixelLoops();

} // namespace vantorel
