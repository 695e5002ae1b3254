#pragma once

#include <filesystem>
#include <functional>

#include <QImage>
#include <QWidget>

#include "engines/export/PlaylistSlideMovie.h"

class QLabel;

namespace vantorel {

// The card for a slide or video item without usable media: a large kind icon, the title, a
// warning when the media is missing, and up to three lines of notes.
class SlidePlaceholderView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNotesLines = 3;
    static constexpr const char* kWarningHex = "f5c14e";

    explicit SlidePlaceholderView(SlideRenderPlan plan, QWidget* parent = nullptr);

    const SlideRenderPlan& plan() const { return plan_; }
    // "Unable to load video" / "Unable to load image" for missing media, else empty (English keys).
    static const char* warningKey(const SlideRenderPlan& plan);
    QLabel* titleLabel() const { return title_; } // for tests
    QLabel* warningLabel() const { return warning_; } // for tests
    QLabel* notesLabel() const { return notes_; } // for tests

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SlideRenderPlan plan_;
    QLabel* title_ = nullptr;
    QLabel* warning_ = nullptr;
    QLabel* notes_ = nullptr;
};

// Fills its space with a custom item: its picture fitted with padding, the video view the caller
// makes, or the placeholder card when there is nothing to show or the picture does not read.
class SlideStageView final : public QWidget {
    Q_OBJECT
public:
    using VideoContent = std::function<QWidget*(const std::filesystem::path& file, QWidget* parent)>;

    SlideStageView(SlideRenderPlan plan, double imagePadding, double cornerRadius, bool showsBackground,
                   VideoContent videoContent, QWidget* parent = nullptr);

    const SlideRenderPlan& plan() const { return plan_; }
    // The picture drawn; null unless the plan is a picture that read.
    const QImage& image() const { return image_; }
    // The placeholder or the video view; null while a picture is drawn.
    QWidget* content() const { return content_; }
    // Where the picture lands in a stage of `size`: fitted inside the padding, centred.
    static QRectF imageFrame(QSizeF image, QSizeF size, double padding);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SlideRenderPlan plan_;
    double imagePadding_;
    double cornerRadius_;
    bool showsBackground_;
    QImage image_;
    QWidget* content_ = nullptr;
};

} // namespace vantorel
