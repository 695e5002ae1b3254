/*
 * Keeps typing and keyboard commands apart, with editors that write through a caller's binding, a
 * framed form field and a test for whether the focus sits in text. A caller hands an editor its
 * binding through update, which can be repeated; the user's edits then flow to the binding's
 * setter, while text set by update is not written back. Both editors take Return and Escape before
 * their Qt base class sees them. HiddenFieldFocusRelease uses the focus test to free the keyboard
 * once a cover shows.
 */
#include "ui/TextEntry.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

bool isReturn(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

void giveUpFocus(QWidget* widget) {
    if (QWidget* focus = widget->window()->focusWidget()) focus->clearFocus();
}

} // namespace

bool isEditingText(const QWidget* window) {
    if (!window) return false;
    const QWidget* focus = window->window()->focusWidget();
    if (!focus) return false;
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
        qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(focus); combo && combo->isEditable()) return true;
    QString name = QString::fromLatin1(focus->metaObject()->className());
    // The name test catches text widgets that inherit none of the classes above. The namespace is
    // cut off first, so a::SearchFieldBar is tested as SearchFieldBar; without a colon lastIndexOf
    // gives -1 and the whole name stays.
    name = name.mid(name.lastIndexOf(u':') + 1);
    return name.contains(u"TextField") || name.contains(u"TextEditor") || name.contains(u"SearchField");
}

ScreenAwareTextField::ScreenAwareTextField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    // textEdited fires for the user's edits but not for setText, so update can show another
    // record's text without writing it back.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text_.set) text_.set(text);
    });
}

void ScreenAwareTextField::update(Binding<QString> text, std::function<void()> onSubmit) {
    text_ = std::move(text);
    onSubmit_ = std::move(onSubmit);
    const QString bound = text_.get ? text_.get() : QString();
    if (this->text() != bound) setText(bound);
}

void ScreenAwareTextField::setColors(const QColor& text, const QColor& placeholder) {
    QPalette p = palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, placeholder);
    setPalette(p);
}

void ScreenAwareTextField::keyPressEvent(QKeyEvent* event) {
    if (isReturn(event)) {
        // The event does not reach QLineEdit, so its returnPressed signal is not sent; onSubmit_
        // is the way to hear of Return.
        if (onSubmit_) onSubmit_();
        event->accept(); // the field keeps the focus; no editing ends here
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        clearFocus();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

CustomTextField::CustomTextField(const QString& placeholder, Binding<QString> text, ThemeManager* theme,
                                 QWidget* parent)
    : QFrame(parent), theme_(theme ? *theme : ThemeManager::shared()), field_(new ScreenAwareTextField(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(13, 13, 13, 13);
    layout->addWidget(field_);
    field_->setPlaceholderText(placeholder);
    field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field_->update(std::move(text));
    // The placeholder keeps the colour it was made with; text, fill and outline follow the theme.
    const QColor placeholderColor = theme_.colors().tertiaryText;
    followTheme(this, theme_, [this, placeholderColor] {
        field_->setFont(scaledSystemFont(13, QFont::DemiBold));
        field_->setColors(theme_.colors().primaryText, placeholderColor);
    });
}

void CustomTextField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme_.colors().secondaryBorder, 1));
    p.setBrush(theme_.colors().primaryBackground);
    // The half-pixel inset puts the 1-pixel outline on whole pixels: a width of 100 is drawn from
    // 0.5 to 99.5, so no side is cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

ReturnSavingTextEditor::ReturnSavingTextEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    document()->setDocumentMargin(4);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged fires for setPlainText as well, so the texts are compared first: after
        // update has shown the bound text they are equal and nothing is written.
        if (text_.set && text_.get && text_.get() != toPlainText()) text_.set(toPlainText());
    });
}

ReturnSavingTextEditor::~ReturnSavingTextEditor() {
    if (hasFocus()) clearFocus(); // the window keeps no focus in a removed editor
}

void ReturnSavingTextEditor::update(Binding<QString> text, std::function<void()> onReturn, int64_t focusToken) {
    text_ = std::move(text);
    onReturn_ = std::move(onReturn);
    const QString bound = text_.get ? text_.get() : QString();
    if (toPlainText() != bound) setPlainText(bound);
    // Tokens 5, 5, 6 ask for the focus twice: zero and a repeat of the last token end here, so
    // refreshing the text does not take the focus again.
    if (focusToken == 0 || focusToken == appliedFocusToken_) return;
    appliedFocusToken_ = focusToken;
    if (isVisible()) setFocus(Qt::OtherFocusReason);
    else wantsFocusOnMount_ = true;
}

void ReturnSavingTextEditor::release() {
    // The binding goes first, because clear below can fire textChanged, which would write an empty
    // text into the caller's record.
    text_ = {};
    onReturn_ = {};
    wantsFocusOnMount_ = false;
    clear();
}

void ReturnSavingTextEditor::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    if (wantsFocusOnMount_) {
        // Reset at once, so that hiding and showing the editor later does not take the focus
        // again.
        wantsFocusOnMount_ = false;
        setFocus(Qt::OtherFocusReason);
    }
}

void ReturnSavingTextEditor::keyPressEvent(QKeyEvent* event) {
    // Other modifiers do not count, so Ctrl+Return saves too.
    if (isReturn(event) && !(event->modifiers() & Qt::ShiftModifier) && !(event->modifiers() & Qt::AltModifier)) {
        if (onReturn_) onReturn_();
        event->accept();
        return;
    }
    if (isReturn(event)) { // Shift or Alt+Return: a new line, as plain text
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        clearFocus();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

HiddenFieldFocusRelease::HiddenFieldFocusRelease(QWidget* cover) : QObject(cover) {
    cover->installEventFilter(this);
}

bool HiddenFieldFocusRelease::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        QPointer<QWidget> window = static_cast<QWidget*>(watched)->window();
        // With this object as context and the window in a QPointer, the delayed check does nothing
        // if either is gone by then.
        QTimer::singleShot(0, this, [window] {
            if (window && isEditingText(window)) giveUpFocus(window);
        });
    }
    return false;
}

} // namespace vantorel
