/*
 * Renders a caption as white bold text on a translucent black band and blends that band onto a
 * canvas. make trims the text, lays it out with Pango, shrinks the font until the line limit is
 * met or half the base size is reached, draws with Cairo and copies the pixels into an RgbaImage.
 * drawOver later composites that image, relying on the premultiplied colours that make leaves in
 * it.
 */
#include "movie/CaptionBar.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <pango/pangocairo.h>

namespace vantorel {

namespace {

constexpr int kCaptionMargin = 12;       // left, right, and above the first line
constexpr double kCaptionPadding = 24;   // added to the text's height, top and bottom together
constexpr double kCaptionShrink = 0.95;  // per step, down to half the base size
constexpr double kCaptionBandAlpha = 0.7;

// These deleters tie the Pango and Cairo objects to unique_ptr, so the early returns in make
// release whatever was created so far.
struct LayoutRelease {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct ContextRelease {
    void operator()(PangoContext* context) const { g_object_unref(context); }
};
struct FontRelease {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
struct MetricsRelease {
    void operator()(PangoFontMetrics* metrics) const { pango_font_metrics_unref(metrics); }
};
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoRelease {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutRelease>;
using FontPtr = std::unique_ptr<PangoFontDescription, FontRelease>;

std::string trimmedCaption(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    const auto first = std::ranges::find_if_not(text, blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // For an all-blank text the forward search ends past the backward one, so the result is empty
    // instead of an inverted range.
    return first < last ? std::string(first, last) : std::string();
}

FontPtr boldFont(double size) {
    FontPtr font(pango_font_description_new());
    pango_font_description_set_family(font.get(), "sans-serif");
    pango_font_description_set_weight(font.get(), PANGO_WEIGHT_BOLD);
    // An absolute size is in device units, so the font follows the pixel height and not a screen
    // resolution.
    pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
    return font;
}

LayoutPtr laidOut(PangoContext* context, const std::string& text, const PangoFontDescription* font, int width) {
    LayoutPtr layout(pango_layout_new(context));
    pango_layout_set_font_description(layout.get(), font);
    pango_layout_set_width(layout.get(), width * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    return layout;
}

// The rest of the text from line `from` on, as one line cut at `width` with "…".
LayoutPtr truncatedRest(PangoContext* context, const std::string& text, PangoLayout* layout, int from,
                        const PangoFontDescription* font, int width) {
    const PangoLayoutLine* line = pango_layout_get_line_readonly(layout, from);
    if (!line) return nullptr;
    // start_index is a byte offset into the text the layout was given, so the cut is right only
    // while text is that same string.
    std::string rest = text.substr(static_cast<size_t>(std::clamp<int>(line->start_index, 0, int(text.size()))));
    // A line break left in the rest would start a new paragraph and so a second line.
    std::ranges::replace_if(rest, [](char c) { return c == '\n' || c == '\r'; }, ' ');
    LayoutPtr single = laidOut(context, rest, font, width);
    pango_layout_set_ellipsize(single.get(), PANGO_ELLIPSIZE_END);
    pango_layout_set_height(single.get(), -1); // one line
    if (pango_layout_get_line_count(single.get()) < 1) return nullptr;
    return single;
}

} // namespace

double CaptionBar::baseFontSize(double height) { return std::max(height * 0.025, 14.0); }

std::optional<CaptionBar> CaptionBar::make(const std::string& text, double width, double height,
                                           std::optional<int> maximumLines) {
    const std::string caption = trimmedCaption(text);
    if (caption.empty() || !std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    // Clamping comes first because lround of a value outside long has no defined result.
    const long w = std::lround(std::clamp(width, -1e6, 1e6));
    if (w <= 2 * kCaptionMargin) return std::nullopt;
    const int textWidth = static_cast<int>(w) - 2 * kCaptionMargin;

    // The thread's own font map: bars may be made on several threads at once.
    std::unique_ptr<PangoContext, ContextRelease> context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    if (!context) return std::nullopt;
    const double base = baseFontSize(height);
    double size = base;
    FontPtr font = boldFont(size);
    LayoutPtr layout = laidOut(context.get(), caption, font.get(), textWidth);
    // No maximum, zero and a negative one all mean unlimited lines at the base size.
    const int limit = maximumLines.value_or(0);
    LayoutPtr cut; // the last line, truncated
    if (limit > 0) {
        // Each round lays the text out again at 95 % of the last size. From a base of 27 it goes
        // to 25.65, about 24.37 and so on; max stops it at exactly 13.5, and if the text is still
        // too long there, the next round cuts it.
        while (pango_layout_get_line_count(layout.get()) > limit) {
            if (size <= base * 0.5) {
                cut = truncatedRest(context.get(), caption, layout.get(), limit - 1, font.get(), textWidth);
                break;
            }
            size = std::max(size * kCaptionShrink, base * 0.5);
            font = boldFont(size);
            layout = laidOut(context.get(), caption, font.get(), textWidth);
        }
    }
    const int laidLines = pango_layout_get_line_count(layout.get());
    const int lines = limit > 0 ? std::min(laidLines, limit) : laidLines;
    if (lines < 1) return std::nullopt;

    // Measured with the final font, after any shrinking, so line positions and bar height match
    // the drawn text.
    std::unique_ptr<PangoFontMetrics, MetricsRelease> metrics(pango_context_get_metrics(context.get(), font.get(), nullptr));
    if (!metrics) return std::nullopt;
    const double ascent = pango_font_metrics_get_ascent(metrics.get()) / double(PANGO_SCALE);
    const double descent = pango_font_metrics_get_descent(metrics.get()) / double(PANGO_SCALE);
    const double spacing = pango_font_metrics_get_height(metrics.get()) / double(PANGO_SCALE);
    const double lineHeight = std::ceil(std::max(ascent + descent, spacing));
    // Two lines of height 30 give 2 × 30 + 24 = 84.
    const int barHeight = static_cast<int>(std::ceil(lines * lineHeight + kCaptionPadding));

    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), barHeight));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    {
        std::unique_ptr<cairo_t, CairoRelease> cairo(cairo_create(surface.get()));
        cairo_set_source_rgba(cairo.get(), 0, 0, 0, kCaptionBandAlpha);
        // SOURCE writes the band's colour and alpha as they are; OVER then blends the glyphs' soft
        // edges into it.
        cairo_set_operator(cairo.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(cairo.get());
        cairo_set_operator(cairo.get(), CAIRO_OPERATOR_OVER);
        cairo_set_source_rgb(cairo.get(), 1, 1, 1);
        for (int i = 0; i < lines; ++i) {
            // The cut line replaces only the last shown line; the lines above it still come from
            // the full layout.
            PangoLayoutLine* line = i == lines - 1 && cut ? pango_layout_get_line(cut.get(), 0)
                                                          : pango_layout_get_line(layout.get(), i);
            if (!line) continue;
            // Pango draws a line from its baseline, hence the added ascent.
            cairo_move_to(cairo.get(), kCaptionMargin, kCaptionMargin + ascent + i * lineHeight);
            pango_cairo_show_layout_line(cairo.get(), line);
        }
    }
    // Pending drawing must reach the surface's memory before its bytes are read directly.
    cairo_surface_flush(surface.get());

    // Cairo keeps premultiplied ARGB in native words; the bar is premultiplied RGBA bytes.
    CaptionBar bar;
    bar.fontSize = size;
    bar.lineCount = lines;
    bar.image = RgbaImage{static_cast<int>(w), barHeight, std::vector<uint8_t>(size_t(w) * barHeight * 4)};
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < barHeight; ++y) {
        // Rows are stepped by Cairo's stride, which may be longer than four bytes times the width.
        const auto* from = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        uint8_t* to = bar.image.row(y);
        for (long x = 0; x < w; ++x) {
            const uint32_t argb = from[x];
            to[4 * x] = uint8_t(argb >> 16);
            to[4 * x + 1] = uint8_t(argb >> 8);
            to[4 * x + 2] = uint8_t(argb);
            to[4 * x + 3] = uint8_t(argb >> 24);
        }
    }
    return bar;
}

void CaptionBar::drawOver(RgbaImage& canvas, int y) const {
    // A negative y starts at the first bar row that lies on the canvas; rows and columns past the
    // canvas edge are dropped.
    for (int row = std::max(0, -y); row < image.height && y + row < canvas.height; ++row) {
        const uint8_t* from = image.row(row);
        uint8_t* to = canvas.row(y + row);
        const int columns = std::min(image.width, canvas.width);
        for (int x = 0; x < columns; ++x) {
            const int keep = 255 - from[4 * x + 3];
            // Bar colours are already multiplied by alpha, so only the canvas is scaled, and
            // adding 127 rounds to nearest. A black pixel with alpha 155 over 200 gives (200 × 100
            // + 127) / 255 = 78. The canvas's own alpha stays as it was.
            for (int c = 0; c < 3; ++c) to[4 * x + c] = uint8_t(from[4 * x + c] + (to[4 * x + c] * keep + 127) / 255);
        }
    }
}

} // namespace vantorel
