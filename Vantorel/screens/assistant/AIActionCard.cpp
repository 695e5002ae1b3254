/*
 * Draws one proposed action as a rounded card and carries it from preview to outcome. The
 * constructor builds the widgets, loads the preview once and then calls refresh(), which works out
 * texts, colours and visibility from preview_, isRunning_ and outcome_. Code that changes one of
 * these must call refresh() afterwards, since nothing else updates the widgets. confirm() queues
 * the execution on the event loop and dismiss() settles the card at once; both pass the outcome to
 * the handler, if there is one, so that it can be kept outside the card.
 */
#include "screens/assistant/AIActionCard.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"
#include "ui/GlobalToast.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Fixed values for the outcome line, while the card's other colours come from the current theme.
const QColor kGreen(0x34, 0xc7, 0x59);
const QColor kRed(0xff, 0x3b, 0x30);

// Merges several lambdas into one visitor: it inherits each call operator, and the using line puts
// them in one overload set, so std::visit picks the lambda by the alternative's type.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

} // namespace

// A card built for an action that was already decided gets its outcome here and starts without
// buttons.
AIActionCard::AIActionCard(ProposedAction action, std::shared_ptr<AIActionExecutor> executor,
                           std::optional<AIChatManager::ActionOutcome> outcome, bool isConfirmable,
                           OutcomeHandler onOutcome, QWidget* parent)
    : QWidget(parent), action_(std::move(action)), executor_(std::move(executor)), outcome_(std::move(outcome)),
      isConfirmable_(isConfirmable), onOutcome_(std::move(onOutcome)) {
    const ThemeColors theme = ThemeColors::current();
    setObjectName(QStringLiteral("aiActionCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(Symbols::tinted(symbol(action_), 15, theme.secondaryText, devicePixelRatioF()));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    summary_ = new QLabel(QStringLiteral("\u2026"), this);
    summary_->setObjectName(QStringLiteral("actionSummary"));
    summary_->setWordWrap(true);
    summary_->setFont(scaledSystemFont(11, QFont::Medium));
    summary_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    texts->addWidget(summary_);
    outcomeLine_ = new QLabel(this);
    outcomeLine_->setObjectName(QStringLiteral("actionOutcome"));
    outcomeLine_->setWordWrap(true);
    outcomeLine_->setFont(scaledSystemFont(11));
    texts->addWidget(outcomeLine_);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    progress_ = new QLabel(QStringLiteral("\u2026"), this);
    progress_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    row->addWidget(progress_);
    confirm_ = new QPushButton(AppLanguage::string("Confirm"), this);
    confirm_->setObjectName(QStringLiteral("actionConfirm"));
    connect(confirm_, &QPushButton::clicked, this, &AIActionCard::confirm);
    row->addWidget(confirm_);
    dismiss_ = new QPushButton(AppLanguage::string("Dismiss"), this);
    dismiss_->setObjectName(QStringLiteral("actionDismiss"));
    connect(dismiss_, &QPushButton::clicked, this, &AIActionCard::dismiss);
    row->addWidget(dismiss_);
    // The preview has to be there before refresh(), which takes the summary and the visibility of
    // the buttons from it.
    loadPreview();
    refresh();
}

QString AIActionCard::symbol(const ProposedAction& action) {
    // There is no catch-all lambda, so a kind added to the variant fails to compile here until it
    // gets a symbol.
    return std::visit(Overloaded{
                          [](const ProposedAction::CreatePlaylist&) { return QStringLiteral("list.and.film"); },
                          [](const ProposedAction::PlayMoments&) { return QStringLiteral("play.rectangle"); },
                          [](const ProposedAction::JumpToTime&) { return QStringLiteral("arrow.right.to.line"); },
                          [](const ProposedAction::DraftBlueprint&) { return QStringLiteral("square.grid.2x2"); },
                          [](const ProposedAction::AddGameNote&) { return QStringLiteral("note.text"); },
                          [](const ProposedAction::Unsupported&) { return QStringLiteral("questionmark.circle"); },
                      },
                      action.kind);
}

QString AIActionCard::fallbackSummary(const ProposedAction& action) {
    // get_if gives null for the other kinds, which share the general text below. An unsupported
    // type "export" is named in the message.
    if (const auto* unsupported = std::get_if<ProposedAction::Unsupported>(&action.kind))
        return AppLanguage::string("Unsupported action \u201c%@\u201d", std::nullopt, {unsupported->type});
    return AppLanguage::string("Proposed action");
}

void AIActionCard::loadPreview() {
    // Without an executor the preview is marked as not executable, which keeps the buttons hidden.
    if (executor_) preview_ = executor_->preview(action_);
    else preview_ = AIActionExecutor::Preview{fallbackSummary(action_).toStdString(), false};
}

bool AIActionCard::showsButtons() const {
    // One failing condition hides both buttons. An action that is not confirmable, for example,
    // still shows its summary but offers no choice.
    return !outcome_ && !isRunning_ && isConfirmable_ && executor_ && preview_ && preview_->executable;
}

void AIActionCard::confirm() {
    if (!executor_ || isRunning_) return;
    // Set before refresh() so that the buttons give way to the progress sign, and before the timer
    // so that a second call returns at the guard above.
    isRunning_ = true;
    refresh();
    // The outcome reaches the chat manager even when the card, or the chat that held it, is gone
    // by then: the call keeps its own share of the executor. The action runs once the card has
    // shown that it is working.
    QPointer<AIActionCard> self(this);
    // Copies, because the lambda may run after the card's members are destroyed.
    OutcomeHandler report = onOutcome_;
    std::shared_ptr<AIActionExecutor> executor = executor_;
    const ProposedAction action = action_;
    // The context object is the top-level window, not the card: deleting a card inside that window
    // leaves the call queued, while destroying the window cancels it.
    QTimer::singleShot(0, window(), [self, report, executor, action] {
        const AIActionExecutor::Result result = executor->execute(action);
        const bool succeeded = result.has_value();
        // Refers into result, which lives to the end of the lambda, so the toast below can still
        // use it.
        const ToastText& message = succeeded ? result->message : result.error().message;
        const std::string text = message.displayText().toStdString();
        const auto outcome = succeeded ? AIChatManager::ActionOutcome::executed(text)
                                       : AIChatManager::ActionOutcome::failed(text);
        if (self) {
            self->isRunning_ = false;
            self->outcome_ = outcome;
            self->refresh();
        }
        // Comes after the last use of self, since storing the outcome can make the chat rebuild
        // its rows and delete this card.
        if (report) report(outcome);
        DiagnosticLog::log(succeeded ? DiagnosticSeverity::success : DiagnosticSeverity::error, DiagnosticSubsystem::app,
                           succeeded ? "Vel AI action carried out" : "Vel AI action refused");
        postGlobalToast(message, succeeded ? DiagnosticSeverity::success : DiagnosticSeverity::error);
    });
}

void AIActionCard::dismiss() {
    // Dismissing runs nothing: the card shows its new outcome at once, and the handler receives an
    // equal value.
    outcome_ = AIChatManager::ActionOutcome::dismissed();
    refresh();
    if (onOutcome_) onOutcome_(AIChatManager::ActionOutcome::dismissed());
}

void AIActionCard::refresh() {
    const ThemeColors theme = ThemeColors::current();
    summary_->setText(preview_ ? QString::fromStdString(preview_->summary) : QStringLiteral("\u2026"));
    outcomeLine_->setVisible(outcome_.has_value());
    if (outcome_) {
        using Kind = AIChatManager::ActionOutcome::Kind;
        // Starts with the values for a dismissed action, which the branches below replace for the
        // other two kinds.
        QColor color = theme.tertiaryText;
        QString text = QStringLiteral("Dismissed");
        if (outcome_->kind == Kind::executed) {
            color = kGreen;
            text = QStringLiteral("\u2713 ") + QString::fromStdString(outcome_->text);
        } else if (outcome_->kind == Kind::failed) {
            color = kRed;
            text = QString::fromStdString(outcome_->text);
        }
        outcomeLine_->setText(text);
        outcomeLine_->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    }
    progress_->setVisible(!outcome_ && isRunning_);
    confirm_->setVisible(showsButtons());
    dismiss_->setVisible(showsButtons());
    const bool dimmed = outcome_ && outcome_->kind == AIChatManager::ActionOutcome::Kind::dismissed;
    // refresh() can run again after a dismissal; the check keeps the existing effect, which
    // setGraphicsEffect() would otherwise delete and replace.
    if (dimmed && !graphicsEffect()) {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.55);
        setGraphicsEffect(fade);
    }
    update();
}

void AIActionCard::paintEvent(QPaintEvent*) {
    const ThemeColors theme = ThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme.primaryBackground;
    fill.setAlphaF(0.6);
    QColor stroke = theme.tertiaryText;
    stroke.setAlphaF(0.25);
    QPainterPath path;
    // Half a pixel inwards keeps the one pixel pen inside the widget: at a width of 100 the
    // outline runs from 0.5 to 99.5, so its stroke covers 0 to 1 and 99 to 100 and is not clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(path);
}

} // namespace vantorel
