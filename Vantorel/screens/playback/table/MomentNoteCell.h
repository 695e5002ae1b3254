#pragma once

#include <optional>

#include <QColor>
#include <QFrame>
#include <QRect>
#include <QString>

#include "ui/ModalGate.h"

class QFontMetrics;
class QLabel;
class QScrollArea;

namespace vantorel {

// How a notes cell shows its note: the whole note wrapped (the table's wrap option), the note
// on one line when it fits and has no line break, else its first line cut at the tail followed
// by the note symbol, which opens the whole note.
struct MomentNoteCell {
    static constexpr int kSymbolSpacing = 4;
    static constexpr int kSymbolSize = 12;

    enum class Form { wrapped, plain, truncated };
    Form form = Form::plain;
    QString shown;                  // the text drawn
    std::optional<QRect> symbol;    // only in the truncated form

    static MomentNoteCell layout(const QString& note, const QFontMetrics& metrics, const QRect& area, bool wraps);
    // A line feed, vertical tab, form feed, carriage return, next line, line or paragraph separator.
    static bool hasLineBreak(const QString& note);
    static QString firstLine(const QString& note);
};

// The whole note in a popover at the note symbol: selectable, scrolling past 320 points. A
// click outside or Escape closes it; while it is open the window's screen keys wait.
class MomentWholeNote : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 320, kMaxHeight = 320, kPadding = 12;

    MomentWholeNote(const QString& note, const QColor& color, QWidget* parent);

    // Shows it above `anchor` (global coordinates), below it when there is no room above.
    void popUp(const QRect& anchor);
    QScrollArea* scrollArea() const { return scroll_; }
    QLabel* text() const { return text_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* scroll_ = nullptr;
    QLabel* text_ = nullptr;
    ModalGateTracker gate_;
};

} // namespace vantorel
