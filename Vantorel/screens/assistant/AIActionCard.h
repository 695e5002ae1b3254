#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "engines/assistant/AIActionExecutor.h"
#include "engines/assistant/AIChatManager.h"
#include "engines/assistant/ProposedAction.h"

class QHBoxLayout;
class QPushButton;

namespace vantorel {

// The card under an assistant reply for one proposed action: the kind's symbol, what the action
// would do, and Confirm and Dismiss while the action may still be decided; afterwards its
// outcome, which lives in the chat manager.
class AIActionCard final : public QWidget {
    Q_OBJECT
public:
    using OutcomeHandler = std::function<void(AIChatManager::ActionOutcome)>;

    // Without an executor the card only describes the action and can never be confirmed.
    AIActionCard(ProposedAction action, std::shared_ptr<AIActionExecutor> executor, std::optional<AIChatManager::ActionOutcome> outcome,
                 bool isConfirmable, OutcomeHandler onOutcome, QWidget* parent = nullptr);

    static QString symbol(const ProposedAction& action);
    // What a card shows without an executor.
    static QString fallbackSummary(const ProposedAction& action);

    const std::optional<AIActionExecutor::Preview>& preview() const { return preview_; }
    bool isRunning() const { return isRunning_; }
    bool showsButtons() const;
    // Carries the action out; a second click while it runs does nothing.
    void confirm();
    void dismiss();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void loadPreview();
    void refresh();

    ProposedAction action_;
    std::shared_ptr<AIActionExecutor> executor_;
    std::optional<AIChatManager::ActionOutcome> outcome_;
    bool isConfirmable_;
    OutcomeHandler onOutcome_;
    std::optional<AIActionExecutor::Preview> preview_;
    bool isRunning_ = false;
    QLabel* summary_ = nullptr;
    QLabel* outcomeLine_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* dismiss_ = nullptr;
};

} // namespace vantorel
