/*
 * Shows the chat manager's conversation as a column of bubbles with action cards, above an input
 * field and below the usage and error notices. The manager holds the conversation: send() passes
 * the draft to it, its changed signal calls refresh(), and refresh() compares the manager's state
 * with a snapshot of what is on screen and rebuilds the rows when they differ. While the manager
 * is not idle, a ThinkingIndicator sits below the last row and cycles through phrases on its own
 * timer. Card outcomes go to the manager and come back to the cards when the rows are rebuilt.
 */
#include "screens/assistant/AIChatSheet.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/assistant/AIActionCard.h"
#include "screens/assistant/GlossaryEditorView.h"
#include "services/AppLanguage.h"
#include "ui/Badges.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Every fourth step moves to the next phrase, so a phrase stays for 4 x 450 = 1800 ms.
constexpr int kThinkingStepMs = 450;
constexpr int kBubbleMaxWidth = 660;


QToolButton* symbolButton(const QString& symbol, const char* tip, QWidget* parent) {
    const ThemeColors theme = ThemeColors::current();
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::tintedIcon(symbol, theme.secondaryText));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The tip is also the accessible description, since the button has an icon but no text.
    button->setToolTip(localized(tip));
    button->setAccessibleDescription(localized(tip));
    return button;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ThemeColors::current().primaryBorder.name()));
    return line;
}

} // namespace

// ---- ThinkingIndicator ----

ThinkingIndicator::ThinkingIndicator(AIChatManager::Phase phase, QWidget* parent) : QLabel(parent), phase_(phase) {
    setObjectName(QStringLiteral("thinkingIndicator"));
    setFont(scaledSystemFont(11));
    setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().tertiaryText.name()));
    timer_.setInterval(kThinkingStepMs);
    connect(&timer_, &QTimer::timeout, this, &ThinkingIndicator::tick);
    timer_.start();
    // Shows the first phrase at once instead of after the first timeout.
    render();
}

QStringList ThinkingIndicator::phrases(AIChatManager::Phase phase) {
    // The two starting phrases repeat after 2 x 1.8 = 3.6 seconds, the three for looking up after
    // 5.4. Each branch must return at least one phrase, because render() divides by the size of
    // the list.
    switch (phase) {
    case AIChatManager::Phase::starting: return {localized("Reading the tape"), localized("Gathering the game facts")};
    case AIChatManager::Phase::lookingUp:
        return {localized("Checking the numbers"), localized("Reading the tagging"),
                localized("Counting possessions")};
    default: return {localized("Thinking")};
    }
}

void ThinkingIndicator::setPhase(AIChatManager::Phase phase) {
    // refresh() calls this each time it runs while the manager is busy; without the early return
    // the dots would start over every time.
    if (phase == phase_) return;
    phase_ = phase;
    phraseIndex_ = dotCount_ = waits_ = 0;
    timer_.start(); // the cycle starts again with the phase
    render();
}

void ThinkingIndicator::tick() {
    ++waits_;
    // Counts of 1, 2 and 3 show as many dots; 4 shows none and moves on to the next phrase, and 5
    // shows one dot again.
    dotCount_ = waits_ % 4;
    if (dotCount_ == 0) ++phraseIndex_;
    render();
}

void ThinkingIndicator::render() {
    const QStringList list = phrases(phase_);
    // phraseIndex_ keeps growing, so the remainder wraps it: with three phrases, index 3 shows the
    // first one again.
    setText(list.at(phraseIndex_ % list.size()) + QString(dotCount_, QLatin1Char('.')));
}

// ---- AIChatSheet ----

AIChatSheet::AIChatSheet(AIChatManager& chatManager, std::function<void()> onClose, std::function<void()> onBack,
                         std::shared_ptr<AIActionExecutor> executor, QWidget* parent)
    : QWidget(parent), chatManager_(chatManager), onClose_(std::move(onClose)), onBack_(std::move(onBack)),
      executor_(std::move(executor)) {
    const ThemeColors theme = ThemeColors::current();
    setObjectName(QStringLiteral("aiChatSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("chatError"));
    error_->setWordWrap(true);
    error_->setFont(scaledSystemFont(11));
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    error_->setContentsMargins(12, 0, 12, 8);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(error_);
    column->addWidget(divider(this));

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    list_ = new QWidget(scroll_);
    // A rule without a selector reaches the child widgets too; each bubble sets its own style
    // sheet, which takes precedence.
    list_->setStyleSheet(QStringLiteral("background: transparent;"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(16, 16, 16, 16);
    listLayout_->setSpacing(10);
    // This stretch has to stay the last item: rows go in at count() - 1, and rebuildMessages()
    // stops when only the stretch is left. It also keeps a short conversation at the top.
    listLayout_->addStretch(1);
    scroll_->setWidget(list_);
    column->addWidget(scroll_, 1);
    // New rows grow the list; keep the newest in view once the layout has settled.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { scrollToBottom(); });
    column->addWidget(divider(this));

    auto* input = new QWidget(this);
    auto* row = new QHBoxLayout(input);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    field_ = new QPlainTextEdit(input);
    field_->setObjectName(QStringLiteral("chatField"));
    field_->setPlaceholderText(localized("Ask about this game\u2026"));
    field_->setFont(scaledSystemFont(12));
    field_->setTabChangesFocus(true);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: none; border-radius: 8px;"
                                         " padding: 8px; }")
                              .arg(theme.secondaryBackground.name(), theme.primaryText.name()));
    // Lets eventFilter() see Return before the editor inserts a line break.
    field_->installEventFilter(this);
    const int line = QFontMetrics(field_->font()).lineSpacing();
    field_->setMinimumHeight(line + 24);
    // Grows from one line to four with what is typed.
    connect(field_, &QPlainTextEdit::textChanged, this, [this, line] {
        // A QPlainTextEdit document gives its height in lines, not pixels. With a line spacing of
        // 15, two lines make 2 x 15 + 24 = 54 pixels, and seven are held at 4 x 15 + 24 = 84.
        const int lines = std::clamp(static_cast<int>(field_->document()->size().height()), 1, 4);
        field_->setFixedHeight(lines * line + 24);
        // Whether Send is enabled depends on the draft, so each edit has to refresh.
        refresh();
    });
    field_->setFixedHeight(line + 24);
    row->addWidget(field_, 1);
    sendButton_ = new QPushButton(localized("Send"), input);
    sendButton_->setObjectName(QStringLiteral("chatSendButton"));
    connect(sendButton_, &QPushButton::clicked, this, &AIChatSheet::send);
    row->addWidget(sendButton_, 0, Qt::AlignBottom);
    column->addWidget(input);

    connect(&chatManager_, &AIChatManager::changed, this, &AIChatSheet::refresh);
    // Fills the snapshot first, so that the refresh() below does not build the rows a second time.
    // refresh() also touches the header, the error line and the Send button, so it must stay after
    // their creation.
    rebuildMessages();
    refresh();
}

QWidget* AIChatSheet::buildHeader() {
    const ThemeColors theme = ThemeColors::current();
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 12, 12);
    // The button exists only when there is a handler, so its click calls onBack_ untested. Close
    // is built in either case and tests its own handler.
    if (onBack_) {
        auto* back = symbolButton(QStringLiteral("chevron.backward"), "Back to Vel AI", header);
        back->setObjectName(QStringLiteral("chatBackButton"));
        connect(back, &QToolButton::clicked, this, [this] { onBack_(); });
        row->addWidget(back);
    }
    auto* icon = new QLabel(header);
    icon->setPixmap(Symbols::tinted(QStringLiteral("bubble.left.and.bubble.right"), 14, theme.primaryText,
                                    devicePixelRatioF()));
    row->addWidget(icon);
    auto* title = new QLabel(localized("Vel AI Chat"), header);
    title->setFont(scaledSystemFont(13, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    row->addWidget(title);
    row->addStretch(1);
    usage_ = new QLabel(header);
    usage_->setObjectName(QStringLiteral("chatUsage"));
    usage_->setFont(scaledSystemFont(11));
    usage_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    row->addWidget(usage_);
    auto* glossary = symbolButton(QStringLiteral("character.book.closed"),
                                  "Your vocabulary \u2014 teach the assistant your terms", header);
    glossary->setObjectName(QStringLiteral("chatGlossaryButton"));
    connect(glossary, &QToolButton::clicked, this, &AIChatSheet::showGlossary);
    row->addWidget(glossary);
    auto* close = new QPushButton(localized("Close"), header);
    close->setObjectName(QStringLiteral("chatCloseButton"));
    // Escape clicks the button and so takes the same path as the mouse.
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QPushButton::clicked, this, [this] {
        if (onClose_) onClose_();
    });
    row->addWidget(close);
    return header;
}

void AIChatSheet::showGlossary() {
    // While a glossary is open, another request only brings it to the front.
    if (glossary_) return glossary_->raise();
    glossary_ = new QDialog(this);
    glossary_->setObjectName(QStringLiteral("glossarySheet"));
    glossary_->setAttribute(Qt::WA_DeleteOnClose);
    glossary_->setWindowModality(Qt::WindowModal);
    glossary_->setFixedSize(GlossaryEditorView::kSheetSize);
    auto* layout = new QVBoxLayout(glossary_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog deletes itself on close, so the editor's callback holds a guarded pointer, which
    // turns null instead of dangling.
    QPointer<QDialog> dialog(glossary_);
    layout->addWidget(new GlossaryEditorView([dialog] {
        if (dialog) dialog->close();
    }));
    glossary_->show();
}

QString AIChatSheet::draft() const { return field_->toPlainText(); }

void AIChatSheet::setDraft(const QString& text) { field_->setPlainText(text); }

bool AIChatSheet::canSend() const {
    // White space alone does not count as a draft. The trimming serves this test only; send()
    // passes the text on as typed.
    return !draft().trimmed().isEmpty() && chatManager_.phase() == AIChatManager::Phase::idle &&
           !chatManager_.isOutOfCredit();
}

void AIChatSheet::send() {
    // Read before the field is emptied. clear() emits textChanged, which shrinks the field to one
    // line and, with no draft left, disables Send before the manager is called.
    const QString text = draft();
    field_->clear();
    chatManager_.send(text.toStdString());
}

std::optional<QString> AIChatSheet::usageNotice(const std::optional<Decimal>& remaining) {
    if (!remaining) return std::nullopt;
    // The order matters, as zero is also below 0.5. A balance of 0 or less counts as used up and
    // 0.49 as running low, while exactly 0.5 gives no notice, just like a missing value.
    if (*remaining <= Decimal()) return localized("Out of Vel AI usage this month \u2014 resets on the 1st");
    if (*remaining < Decimal::fromLeadingNumber("0.5")) return localized("Vel AI usage running low this month");
    return std::nullopt;
}

bool AIChatSheet::eventFilter(QObject* watched, QEvent* event) {
    // Return sends; Shift-Return starts a new line.
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key_Enter is the key on the number pad. Shift is the only modifier tested, so
        // Ctrl-Return sends as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            // Consumes the key, or the editor would add a line break to the field just cleared.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* AIChatSheet::messageRow(const ChatMessage& message) {
    const ThemeColors theme = ThemeColors::current();
    const bool mine = message.isFromUser();
    auto* row = new QWidget(list_);
    row->setObjectName(QString::fromStdString(message.id));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* bubble = new QWidget(row);
    bubble->setObjectName(mine ? QStringLiteral("userBubble") : QStringLiteral("assistantBubble"));
    bubble->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the fill and the corners to the bubble itself; without it the texts
    // and cards inside would take them on too.
    bubble->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                              .arg(bubble->objectName(), (mine ? theme.accent : theme.secondaryBackground).name()));
    bubble->setMaximumWidth(kBubbleMaxWidth);
    auto* content = new QVBoxLayout(bubble);
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(6);
    QColor muted = Qt::white;
    muted.setAlphaF(0.8);
    content->addWidget(new MarkdownReportText(QString::fromStdString(message.content), 12,
                                              mine ? QColor(Qt::white) : theme.primaryText,
                                              mine ? muted : theme.tertiaryText, bubble));
    if (message.actions) {
        // Cards under a message with another id get no buttons, whatever their actions are.
        const bool confirmable = chatManager_.confirmableMessageId() == message.id;
        for (size_t i = 0; i < message.actions->size(); ++i) {
            const int index = static_cast<int>(i);
            const auto& outcomes = chatManager_.actionOutcomes();
            // Outcomes are looked up by message id and position in the action list, so a rebuilt
            // card can show what was decided on the card it replaces.
            const auto stored = outcomes.find(AIChatManager::outcomeKey(message.id, index));
            std::optional<AIChatManager::ActionOutcome> outcome;
            if (stored != outcomes.end()) outcome = stored->second;
            // A queued action can report after this sheet is gone, and perhaps the manager too;
            // the guarded pointer then drops the result.
            QPointer<AIChatManager> manager(&chatManager_);
            const std::string messageId = message.id;
            content->addWidget(new AIActionCard((*message.actions)[i], executor_, outcome, confirmable,
                                                [manager, index, messageId](AIChatManager::ActionOutcome result) {
                                                    if (manager) manager->setOutcome(std::move(result), index, messageId);
                                                },
                                                bubble));
        }
    }
    if (mine) {
        // The user's bubbles sit on the right and replies on the left; the 40 pixels keep a long
        // bubble away from the opposite edge.
        line->addSpacing(40);
        line->addStretch(1);
        line->addWidget(bubble);
    } else {
        line->addWidget(bubble);
        line->addStretch(1);
        line->addSpacing(40);
    }
    return row;
}

void AIChatSheet::rebuildMessages() {
    // Takes the first item until only the stretch remains. takeAt() removes an item without
    // deleting it, so the widget and the item are both deleted here.
    while (listLayout_->count() > 1) {
        QLayoutItem* item = listLayout_->takeAt(0);
        delete item->widget();
        delete item;
    }
    // The indicator was one of the rows and went with them; refresh() makes a new one if the
    // manager is still busy.
    thinking_ = nullptr;
    for (const ChatMessage& message : chatManager_.messages())
        listLayout_->insertWidget(listLayout_->count() - 1, messageRow(message));
    // Records what is now on screen for the comparison in refresh(); without it each later refresh
    // would rebuild again.
    shownMessages_ = chatManager_.messages().size();
    shownConfirmable_ = chatManager_.confirmableMessageId();
    shownOutcomes_ = chatManager_.actionOutcomes();
}

void AIChatSheet::refresh() {
    const AIChatManager::Phase phase = chatManager_.phase();
    // A new outcome is enough for a rebuild, even with the same messages, because cards receive
    // stored outcomes only when they are built. Messages are compared by count.
    const bool listChanged = chatManager_.messages().size() != shownMessages_ ||
                             chatManager_.confirmableMessageId() != shownConfirmable_ ||
                             chatManager_.actionOutcomes() != shownOutcomes_;
    // Runs before the indicator is handled, so that a new indicator lands below the newest
    // message.
    if (listChanged) rebuildMessages();
    if (phase != AIChatManager::Phase::idle) {
        if (!thinking_) {
            thinking_ = new ThinkingIndicator(phase, list_);
            listLayout_->insertWidget(listLayout_->count() - 1, thinking_);
        }
        thinking_->setPhase(phase);
    } else if (thinking_) {
        // Deleting the widget also removes it from the layout and clears the guarded pointer, so
        // the next busy phase builds a new one.
        delete thinking_.data();
    }
    // Each edit of the draft gets here too; the test keeps plain keystrokes from scrolling the
    // list.
    if (listChanged || phase != shownPhase_) scrollToBottom();
    shownPhase_ = phase;

    const auto& error = chatManager_.errorMessage();
    error_->setVisible(error.has_value());
    error_->setText(error ? QString::fromStdString(*error) : QString());
    const auto notice = usageNotice(chatManager_.remainingCreditUsd());
    usage_->setVisible(notice.has_value());
    usage_->setText(notice.value_or(QString()));
    sendButton_->setEnabled(canSend());
}

void AIChatSheet::scrollToBottom() {
    // Just after rows go in, the maximum can still be the old one; the rangeChanged connection
    // calls this again when the layout has grown.
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

} // namespace vantorel
