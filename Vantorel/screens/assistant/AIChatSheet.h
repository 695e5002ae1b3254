#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "engines/assistant/AIChatManager.h"


class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantorel {

class AIActionExecutor;

// The animated line while the assistant works: a phrase of the phase, then 0 to 3 dots, 450 ms
// each, the next phrase after the third dot.
class ThinkingIndicator final : public QLabel {
    Q_OBJECT
public:
    explicit ThinkingIndicator(AIChatManager::Phase phase, QWidget* parent = nullptr);
    void setPhase(AIChatManager::Phase phase);
    // One 450 ms step; the timer calls it.
    void tick();
    static QStringList phrases(AIChatManager::Phase phase);

private:
    void render();

    AIChatManager::Phase phase_;
    int phraseIndex_ = 0;
    int dotCount_ = 0;
    int waits_ = 0;
    QTimer timer_;
};

// The conversation with the assistant for the open analysis: header, error line, messages with
// their action cards, the thinking line and the input row. It shows what the window's chat
// manager holds and hands it the typed text; the presenter starts the conversation.
class AIChatSheet final : public QWidget {
    Q_OBJECT
public:
    AIChatSheet(AIChatManager& chatManager, std::function<void()> onClose, std::function<void()> onBack,
                std::shared_ptr<AIActionExecutor> executor, QWidget* parent = nullptr);

    AIChatManager& chatManager() const { return chatManager_; }
    QString draft() const;
    void setDraft(const QString& text); // for tests
    // Return in the field and the Send button: hands the draft over as typed and empties the field.
    void send();
    bool canSend() const;
    // The glossary button: the vocabulary editor as a sheet over the chat.
    void showGlossary();
    QDialog* glossary() const { return glossary_; }
    // The header's usage line for the remaining credit, if any.
    static std::optional<QString> usageNotice(const std::optional<Decimal>& remainingCreditUsd);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* messageRow(const ChatMessage& message);
    void rebuildMessages();
    void refresh();
    void scrollToBottom();

    AIChatManager& chatManager_;
    std::function<void()> onClose_;
    std::function<void()> onBack_;
    std::shared_ptr<AIActionExecutor> executor_;
    QLabel* usage_ = nullptr;
    QLabel* error_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QPointer<ThinkingIndicator> thinking_;
    QPlainTextEdit* field_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    size_t shownMessages_ = 0;
    std::optional<std::string> shownConfirmable_;
    std::map<std::string, AIChatManager::ActionOutcome> shownOutcomes_;
    AIChatManager::Phase shownPhase_ = AIChatManager::Phase::idle;
    QPointer<QDialog> glossary_;
};

} // namespace vantorel
