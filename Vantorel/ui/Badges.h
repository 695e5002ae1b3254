#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <vector>

class QDrag;

namespace vantorel {

class ThemeManager;

// How one line of a small markdown report shows.
struct ReportLine {
    enum class Kind { heading1, heading2, bullet, text };
    Kind kind = Kind::text;
    QString text; // the line without its mark, still holding inline markdown

    // The lines of `markdown` split at line feeds; blank lines give no entry.
    static std::vector<ReportLine> parse(const QString& markdown);
    bool operator==(const ReportLine&) const = default;
};

// A report in a small subset of markdown: "# " and "## " headings, "- " bullets and plain
// lines, each with inline styles, 6 points apart.
class MarkdownReportText final : public QWidget {
    Q_OBJECT
public:
    MarkdownReportText(const QString& markdown, double baseSize, const QColor& textColor, const QColor& mutedColor,
                       QWidget* parent = nullptr);
};

// A moment's colour dot and a short text in a small rounded tag.
class MomentBadge final : public QWidget {
    Q_OBJECT
public:
    MomentBadge(const QString& colorHex, const QString& text, ThemeManager* theme = nullptr, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString colorHex_, text_;
    ThemeManager& theme_;
};

// A symbol and, optionally, a short text in a small rounded tag.
class MetadataBadge final : public QWidget {
    Q_OBJECT
public:
    MetadataBadge(const QString& icon, const QString& text, QColor foreground = {}, QColor background = {},
                  bool showText = true, ThemeManager* theme = nullptr, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_, text_;
    QColor foreground_, background_;
    bool showText_;
    ThemeManager& theme_;
};

// A spinner and a message in the middle of the space offered.
class LoadingStateView final : public QWidget {
    Q_OBJECT
public:
    explicit LoadingStateView(const QString& message, ThemeManager* theme = nullptr, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    QString message_;
    ThemeManager& theme_;
    int angle_ = 0;
};

// The label carried under the pointer while a row is dragged: white 11-point text in an
// accent capsule (a fixed size, not scaled).
QPixmap reorderDragPreview(const QString& label, const QColor& accent, qreal devicePixelRatio = 1.0);
// Gives a row's drag that preview, in the theme's accent, centred under the pointer.
void showReorderDragPreview(QDrag& drag, const QString& label, const QWidget* source);

} // namespace vantorel
