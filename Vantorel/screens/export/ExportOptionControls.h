#pragma once

#include <optional>

#include <QAbstractButton>
#include <QString>
#include <QVariantAnimation>

#include "engines/export/ExportOptions.h"

namespace vantorel {

// The export sheet's small choosers. Each reports a click through `clicked` and leaves the
// selection to the sheet; the toggle flips its own state.

// One card per export format: its symbol over the first word of the format's name.
class FormatOptionCard final : public QAbstractButton {
    Q_OBJECT
public:
    FormatOptionCard(VideoExportFormat format, QWidget* parent = nullptr);
    VideoExportFormat format() const { return format_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // "Video", "Playlist", "CSV" …: never translated.
    static QString cardText(VideoExportFormat format);
    static QString symbol(VideoExportFormat format);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    VideoExportFormat format_;
    bool selected_ = false;
};

// One row per content choice: a check circle, the content's name, and a count badge or a note.
class ContentOptionRow final : public QAbstractButton {
    Q_OBJECT
public:
    ContentOptionRow(ExportContent content, QWidget* parent = nullptr);
    ExportContent content() const { return content_; }
    void show(bool selected, int count, std::optional<QString> note);
    bool isSelected() const { return selected_; }
    int count() const { return count_; }
    const std::optional<QString>& note() const { return note_; }
    // The note as drawn at the row's width: the content's name is never cut for it, so a long
    // note ("Toujours en cours d'enregistrement…") ends in "…" and shows whole as the tip.
    QString shownNote() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ExportContent content_;
    bool selected_ = false;
    int count_ = 0;
    std::optional<QString> note_;
};

// One chip per video quality: "1080p", "720p", "480p", "Original".
class QualityButton final : public QAbstractButton {
    Q_OBJECT
public:
    QualityButton(VideoQuality quality, QWidget* parent = nullptr);
    VideoQuality quality() const { return quality_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    static QString chipLabel(VideoQuality quality);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    VideoQuality quality_;
    bool selected_ = false;
};

// A labelled switch; a click flips it (the knob slides) and emits `toggled`.
class CompactToggle final : public QAbstractButton {
    Q_OBJECT
public:
    // `labelKey` is looked up in the chosen language.
    CompactToggle(const char* labelKey, QString icon, QWidget* parent = nullptr);
    void setIcon(QString icon);
    void setOn(bool on); // without animation, as the owner's state says
    bool isOn() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    QString icon_;
    QVariantAnimation knob_; // 0 off … 1 on
};

} // namespace vantorel
