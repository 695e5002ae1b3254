#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "screens/assistant/AIInsightsSheetModel.h"

class QVBoxLayout;

namespace vantorel {

class AIActionExecutor;

// The assistant's features of one analysis in one sheet: the hub of cards, and the pages it
// leads to (the report's games, the report, the chat, the heatmaps). It draws its model.
class AIInsightsSheet final : public QWidget {
    Q_OBJECT
public:
    // Takes `model` over.
    explicit AIInsightsSheet(std::unique_ptr<AIInsightsSheetModel> model, QWidget* parent = nullptr);
    ~AIInsightsSheet() override;

    AIInsightsSheetModel& model() const { return *model_; }
    QWidget* page() const { return page_; }
    QSize sizeHint() const override;

private:
    void showDestination();
    QWidget* buildHub();
    QWidget* buildPage();
    void refreshCards();
    void startChat();

    std::unique_ptr<AIInsightsSheetModel> model_;
    std::shared_ptr<AIActionExecutor> executor_;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> page_;
    QPointer<QVBoxLayout> cards_;
};

} // namespace vantorel
