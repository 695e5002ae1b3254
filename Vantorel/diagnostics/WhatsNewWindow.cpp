/*
 * Builds the What's New dialog and keeps its content in step with the model. The view lays out the
 * fixed parts once and leaves a slot in the middle, which showState refills with a spinner, a
 * message or the scrolling notes whenever the model signals a change. The dialog takes its size
 * from that content and reports each resize, so its owner can move it back onto the screen. The
 * buttons only call the callbacks handed in; fetching and closing are decided elsewhere.
 */
#include "diagnostics/WhatsNewWindow.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "diagnostics/AppUpdateChecker.h"
#include "diagnostics/WhatsNewController.h"
#include "diagnostics/WhatsNewModel.h"
#include "ui/ScaledFont.h"

namespace vantorel {

namespace {

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    // The transparent background lets the panel behind the text show through.
    l->setStyleSheet(QString("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

// Notes are shown exactly as received: plain text, never rich text.
QLabel* notesText(const std::string& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* l = label(QString::fromStdString(text), font, colour, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return l;
}

// Freedesktop names for the symbols of the message states.
QIcon symbolIcon(const char* symbol) {
    // Only "doc.text" is told apart; any other name gets the network error icon.
    if (std::string_view(symbol) == "doc.text") return QIcon::fromTheme("text-x-generic");
    return QIcon::fromTheme("network-error");
}

} // namespace

ReleaseNotesBody::ReleaseNotesBody(std::vector<ReleaseNoteBlock> blocks, const ThemeColors& theme, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(16);
    for (const auto& block : blocks) {
        // A paragraph takes precedence: a block that has one is drawn without its heading and
        // items.
        if (block.paragraph) {
            column->addWidget(notesText(*block.paragraph, scaledSystemFont(13), theme.primaryText, this));
            continue;
        }
        auto* list = new QVBoxLayout;
        list->setSpacing(7);
        if (block.heading)
            list->addWidget(notesText(*block.heading, scaledSystemFont(13, QFont::DemiBold), theme.primaryText, this));
        for (const auto& item : block.items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(9);
            // The bullet takes no extra width and sits at the top, so it stays beside the first
            // line when the item wraps; the text gets the remaining width.
            row->addWidget(label(QStringLiteral("\u2022"), scaledSystemFont(13, QFont::Bold), theme.accent, this), 0,
                           Qt::AlignTop);
            row->addWidget(notesText(item, scaledSystemFont(13), theme.secondaryText, this), 1);
            list->addLayout(row);
        }
        column->addLayout(list);
    }
    // Takes up spare height so that short notes stay at the top instead of spreading out.
    column->addStretch(1);
}

std::vector<ReleaseNoteBlock> ReleaseNotesBody::blocksFor(const PublishedReleaseNotes& notes, const QLocale& locale) {
    // The code carries no territory, so a de_AT locale looks up "de".
    const std::string language = QLocale::languageToCode(locale.language()).toStdString();
    // A language that is present with an empty list is returned as it is; English is used only
    // when the key is missing.
    if (const auto it = notes.notes.find(language); it != notes.notes.end()) return it->second;
    if (const auto it = notes.notes.find("en"); it != notes.notes.end()) return it->second;
    return {};
}

WhatsNewView::WhatsNewView(WhatsNewModel& model, std::function<void()> onRetry, std::function<void()> onClose,
                           QLocale locale, QWidget* parent)
    : QWidget(parent), model_(model), locale_(std::move(locale)), theme_(ThemeColors::current()) {
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme_.primaryBackground);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 8, 28, 26);
    column->setSpacing(0);

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(":/icons/vantorel.svg").pixmap(64, 64));
    icon->setFixedSize(64, 64);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(label(AppLanguage::string("What's New in Vantorel"), scaledSystemFont(20, QFont::DemiBold),
                            theme_.primaryText, this),
                      0, Qt::AlignHCenter);
    // Without a known version the line is left out and version_ stays null.
    if (const auto version = AppUpdateChecker::shortVersion()) {
        column->addSpacing(3);
        version_ = label(AppLanguage::string("Version %1").arg(QString::fromStdString(*version)), scaledSystemFont(12),
                         theme_.tertiaryText, this);
        column->addWidget(version_, 0, Qt::AlignHCenter);
    }
    column->addSpacing(20);
    // The slot for the changing part; it keeps its place between heading and buttons while
    // showState swaps the widget in it.
    stateHolder_ = new QVBoxLayout;
    column->addLayout(stateHolder_);
    column->addSpacing(22);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    retry_ = new QPushButton(AppLanguage::string("Try Again"), this);
    // Buttons in a dialog are auto-default, so a focused Try Again would otherwise take over Enter
    // from Continue.
    retry_->setAutoDefault(false);
    connect(retry_, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] { onRetry(); });
    buttons->addWidget(retry_);
    continue_ = new QPushButton(AppLanguage::string("Continue"), this);
    continue_->setMinimumWidth(110);
    continue_->setDefault(true);
    continue_->setStyleSheet(QString("QPushButton { background: %1; color: white; border-radius: 6px; padding: 6px 14px; }")
                                 .arg(theme_.accent.name()));
    connect(continue_, &QPushButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
    buttons->addWidget(continue_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The signal reports only later changes, so the current state is drawn by hand. Both lines
    // must follow the creation of stateHolder_ and retry_, which showState uses.
    connect(&model_, &WhatsNewModel::stateChanged, this, &WhatsNewView::showState);
    showState();
}

QWidget* WhatsNewView::makeMessage(const char* symbol, const char* text) {
    auto* area = new QWidget(this);
    area->setMinimumHeight(72);
    auto* column = new QVBoxLayout(area);
    column->setSpacing(8);
    auto* image = new QLabel(area);
    // The icon is sized from the scaled font's height, so it grows with the text.
    const int size = QFontMetrics(scaledSystemFont(22)).height();
    image->setPixmap(symbolIcon(symbol).pixmap(size, size));
    column->addWidget(image, 0, Qt::AlignHCenter);
    message_ = label(AppLanguage::string(text), scaledSystemFont(13), theme_.secondaryText, area);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setWordWrap(true);
    column->addWidget(message_);
    return area;
}

void WhatsNewView::showState() {
    // The old area leaves the layout at once but is destroyed later by the event loop, so handlers
    // still running on it can finish.
    if (stateArea_) {
        stateHolder_->removeWidget(stateArea_);
        stateArea_->deleteLater();
    }
    // Both pointed into the old area and would dangle; the cases below set whichever applies.
    message_ = nullptr;
    notesArea_ = nullptr;
    const auto& state = model_.state();
    using Kind = WhatsNewModel::State::Kind;
    switch (state.kind) {
    case Kind::loading: {
        stateArea_ = new QWidget(this);
        stateArea_->setMinimumHeight(72);
        auto* row = new QHBoxLayout(stateArea_);
        row->setSpacing(8);
        row->addStretch(1);
        auto* spinner = new QProgressBar(stateArea_);
        spinner->setRange(0, 0); // busy
        spinner->setFixedWidth(48);
        spinner->setTextVisible(false);
        row->addWidget(spinner);
        message_ = label(AppLanguage::string("Loading what's new\u2026"), scaledSystemFont(13), theme_.secondaryText,
                         stateArea_);
        row->addWidget(message_);
        row->addStretch(1);
        break;
    }
    case Kind::notPublishedYet:
        stateArea_ = makeMessage("doc.text", "There are no release notes for this version yet.");
        break;
    case Kind::unreachable:
        stateArea_ = makeMessage("wifi.exclamationmark", "Couldn't load what's new. Check your connection and try again.");
        break;
    case Kind::notes: {
        // Created without a parent because the scroll area takes ownership in setWidget.
        auto* body = new ReleaseNotesBody(ReleaseNotesBody::blocksFor(*state.notes, locale_), theme_);
        notesArea_ = new QScrollArea(this);
        notesArea_->setWidget(body);
        notesArea_->setWidgetResizable(true);
        notesArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        notesArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        notesArea_->setStyleSheet(QString("QScrollArea { background: %1; border: 1px solid %2; border-radius: 10px; }"
                                          " QScrollArea > QWidget > QWidget { background: transparent; }")
                                      .arg(theme_.surfaceBackground.name(), theme_.secondaryBorder.name()));
        // As tall as the notes, scrolling beyond the cap.
        body->setFixedWidth(kWidth - 2 * 28 - 2);
        // heightForWidth gives -1 when the layout does not depend on width; the size hint serves
        // then.
        const int wanted = body->heightForWidth(body->width()) > 0 ? body->heightForWidth(body->width())
                                                                    : body->sizeHint().height();
        // The 2 makes room for the top and bottom border. Notes 300 high give an area of 302,
        // while notes 650 high stop at 400 and scroll.
        notesArea_->setFixedHeight(std::min(wanted + 2, kNotesMaxHeight));
        stateArea_ = notesArea_;
        break;
    }
    }
    stateHolder_->addWidget(stateArea_);
    // Retrying is offered only after a failed load, not for notes that are still unpublished.
    retry_->setVisible(state.kind == Kind::unreachable);
}

WhatsNewWindow::WhatsNewWindow(WhatsNewModel& model, std::function<void()> onRetry, std::function<void()> onClose,
                               QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(AppLanguage::string("What's New"));
    // CustomizeWindowHint turns off the default decorations, leaving just the title and the close
    // button listed here.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A new state changes the content's size hint and so the window's size, which leads to
    // resizeEvent.
    layout->setSizeConstraint(QLayout::SetFixedSize); // not resizable; follows its content
    view_ = new WhatsNewView(model, std::move(onRetry), std::move(onClose), QLocale(), this);
    layout->addWidget(view_);
}

void WhatsNewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Sent after the base class has handled the event, so listeners find the dialog at its new
    // size.
    emit resized();
}

WhatsNewWindow* WhatsNewController::makeWindow(WhatsNewModel& model, std::function<void()> onRetry,
                                               std::function<void()> onClose) {
    // Created without a parent, so the caller owns the window and must delete it.
    return new WhatsNewWindow(model, std::move(onRetry), std::move(onClose));
}

} // namespace vantorel
