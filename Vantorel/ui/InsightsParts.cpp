/*
 * Builds small, ready-styled widgets, each made as a child of the parent passed in. Colours and
 * translated texts are read once, while the widget is built, and nothing here updates them
 * afterwards. The back button is a symbol button with a name and a click handler added. The capped
 * label keeps the full text and cuts it anew when it is resized.
 */
#include "ui/InsightsParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTextLayout>
#include <QPushButton>
#include <QToolButton>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel::InsightsParts {

namespace {

// Cutting a wrapped label at its height would slice a line in half: the text itself is cut
// to the lines that fit, at every width the label takes.
class LineCappedLabel final : public QLabel {
public:
    LineCappedLabel(const QString& text, int lines, QWidget* parent) : QLabel(text, parent), full_(text), lines_(lines) {
        setWordWrap(true);
        setAlignment(Qt::AlignLeading | Qt::AlignTop);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        const QString shown = capped(event->size().width());
        // A new text can make the parent's layout resize the label again; a pass that cuts the
        // text the same way sets nothing, so the round ends.
        if (shown != text()) {
            setText(shown);
            setToolTip(shown == full_ ? QString() : full_);
        }
    }

private:
    QString capped(int width) const {
        if (width <= 0) return full_;
        // Measures the full text, not the one on show, so a label that grows gets its cut words
        // back.
        QTextLayout layout(full_, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int lastStart = 0;
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text this line takes, so it must be set before the next
            // line is created.
            line.setLineWidth(width);
            if (++count == lines_) lastStart = line.textStart();
            // One line past the cap proves the text is too long; the rest need not be laid out.
            if (count > lines_) break;
        }
        layout.endLayout();
        if (count <= lines_) return full_;
        // With a cap of 2 and lines starting at 0, 20 and 41, lastStart is 20 and count stops at
        // 3: the first 20 characters stay and everything from 20 on is elided into one line.
        const QString tail = fontMetrics().elidedText(full_.mid(lastStart), Qt::ElideRight, width);
        return full_.left(lastStart) + tail;
    }

    QString full_;
    int lines_;
};

} // namespace

QLabel* cappedLines(const QString& text, int lines, QWidget* parent) { return new LineCappedLabel(text, lines, parent); }

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ThemeColors::current().primaryBorder.name()));
    return line;
}

QToolButton* symbolButton(const QString& symbol, const char* tipKey, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::tintedIcon(symbol, ThemeColors::current().secondaryText));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(AppLanguage::string(tipKey));
    button->setAccessibleDescription(AppLanguage::string(tipKey));
    return button;
}

QToolButton* backButton(std::function<void()> onBack, QWidget* parent) {
    auto* back = symbolButton(QStringLiteral("chevron.backward"), "Back to Vel AI", parent);
    back->setObjectName(QStringLiteral("backButton"));
    // The button is the connection's context, so the handler goes when the button does; an empty
    // function makes a click do nothing.
    QObject::connect(back, &QToolButton::clicked, back, [onBack = std::move(onBack)] {
        if (onBack) onBack();
    });
    return back;
}

QWidget* title(const QString& symbol, const QString& text, QWidget* parent) {
    const ThemeColors theme = ThemeColors::current();
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new QLabel(box);
    icon->setPixmap(Symbols::tinted(symbol, 14, theme.primaryText, box->devicePixelRatioF()));
    row->addWidget(icon);
    auto* label = new QLabel(text, box);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setFont(scaledSystemFont(13, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    row->addWidget(label);
    return box;
}

QPushButton* closeButton(std::function<void()> onClose, QWidget* parent) {
    auto* close = new QPushButton(AppLanguage::string("Close"), parent);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    QObject::connect(close, &QPushButton::clicked, close, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    return close;
}

QWidget* smallProgress(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("smallProgress"));
    // A minimum and maximum of 0 put the bar in Qt's busy state.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(40, 6);
    return bar;
}

QHBoxLayout* headerRow(QWidget* header) {
    // The constructor installs the row on `header`, which must not have a layout yet.
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 12, 12);
    return row;
}

} // namespace vantorel::InsightsParts
