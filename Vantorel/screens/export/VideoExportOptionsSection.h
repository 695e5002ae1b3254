#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "engines/export/ExportOptions.h"
#include "ui/Binding.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantorel {

class CustomToggle;

// The pieces video export sheets share: option rows, the sound row, the quality picker, the
// options section over a VideoExportSettings, and the status and footer a sheet ends with. None
// keeps state: each writes through its binding and redraws from it with refresh().

// A heading shown as given (the caller looks it up): 10 semibold, tertiary text, spaced 0.5.
QLabel* exportSectionTitle(const QString& text, QWidget* parent = nullptr);

// A switch row: the symbol, the title (a localisation key) over a detail that wraps.
class ExportOptionRow : public QWidget {
    Q_OBJECT
public:
    // `detail` is asked on every refresh, already in the user's language.
    ExportOptionRow(Binding<bool> isOn, QString icon, const char* titleKey, std::function<QString()> detail,
                    QWidget* parent = nullptr);
    void setIcon(const QString& icon);
    // Reads the binding and the detail again.
    virtual void refresh();
    bool isOn() const;
    QString detailText() const; // for tests
    CustomToggle* toggle() const { return toggle_; }

signals:
    // The user flipped the switch (after the binding was written).
    void edited();

private:
    Binding<bool> isOn_;
    QString icon_;
    std::function<QString()> detail_;
    QLabel* symbol_;
    QLabel* detailLabel_;
    CustomToggle* toggle_;
};

// "Include audio", its symbol and detail following the switch and whether voice notes stay.
class ExportSoundRow final : public ExportOptionRow {
    Q_OBJECT
public:
    ExportSoundRow(Binding<bool> isOn, std::function<bool()> keepsVoiceNotes, QWidget* parent = nullptr);
    void refresh() override;
    static QString detail(bool on, bool keepsVoiceNotes);

private:
    Binding<bool> sound_;
};

// "VIDEO QUALITY" over one button per quality; the bound one is selected.
class ExportQualityPicker final : public QWidget {
    Q_OBJECT
public:
    explicit ExportQualityPicker(Binding<VideoQuality> quality, QWidget* parent = nullptr);
    void refresh();
    // "High (1080p)" … "Original": the raw value without the word "Quality".
    static QString label(VideoQuality quality);
    std::optional<VideoQuality> selected() const;
    QAbstractButton* button(VideoQuality quality) const;

signals:
    void edited();

private:
    Binding<VideoQuality> quality_;
    std::vector<std::pair<VideoQuality, QAbstractButton*>> buttons_;
};

// "VIDEO OPTIONS": merge, overlays, drawings, and as the sheet offers them slides and videos,
// sound and voice notes; then the quality.
class VideoExportOptionsSection final : public QWidget {
    Q_OBJECT
public:
    VideoExportOptionsSection(Binding<VideoExportSettings> settings, bool offersCustomItems, bool offersSound,
                              bool offersVoiceNotes, QWidget* parent = nullptr);
    void refresh();
    // The voice-notes row's detail for the switch and the clip-sound setting.
    static QString voiceNotesDetail(bool on);
    const std::vector<ExportOptionRow*>& rows() const { return rows_; }
    ExportQualityPicker* qualityPicker() const { return quality_; } // for tests

signals:
    void edited();

private:
    std::vector<ExportOptionRow*> rows_;
    ExportQualityPicker* quality_;
};

// Progress while exporting and the failure once one is known; takes no room otherwise.
class ExportStatusSection final : public QWidget {
    Q_OBJECT
public:
    explicit ExportStatusSection(QWidget* parent = nullptr);
    void show(bool isExporting, const QString& phase, double progress, const std::optional<QString>& error);
    // progress × 100 truncated, then "%".
    static QString percentText(double progress);
    QString shownError() const; // for tests
    bool showsProgress() const; // for tests

private:
    QWidget* progressBox_;
    QLabel* phase_;
    QLabel* percent_;
    QProgressBar* bar_;
    QWidget* errorBox_;
    QLabel* error_;
};

// Cancel on the leading edge, Export ("Exporting…" while exporting) on the trailing edge.
class ExportSheetFooter final : public QWidget {
    Q_OBJECT
public:
    ExportSheetFooter(std::function<void()> onCancel, std::function<void()> onExport, QWidget* parent = nullptr);
    void show(bool isExporting, bool canExport);
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exportButton() const { return export_; }
    // The turning indicator the Export button shows while a run lasts.
    bool spins() const;

private:
    void turn();

    QPushButton* cancel_;
    QPushButton* export_;
    QTimer* spinner_;
    int spinAngle_ = 0;
};

} // namespace vantorel
