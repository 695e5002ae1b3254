#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "engines/assistant/GameLabelIndex.h"
#include "ui/Binding.h"

class QPushButton;
class QLabel;
class QVBoxLayout;

namespace vantorel {

// The games a written report covers: one row per game with its tagged count, ticked or not,
// "All games", a summary line and the button that generates the report or opens the stored one.
// It owns no data: the selection is the sheet's, edited through the binding.
class AnalysisGamePicker final : public QWidget {
    Q_OBJECT
public:
    using Selection = std::set<std::string>;

    AnalysisGamePicker(std::vector<GameLabelIndex::Entry> entries, std::map<std::string, int64_t> taggedCounts,
                       std::function<bool()> hasCachedReport, Binding<Selection> selection,
                       std::function<void()> onGenerate, std::function<void()> onBack, std::function<void()> onClose,
                       QWidget* parent = nullptr);

    // Ids of the games with at least one tagged moment, in entry order.
    std::vector<std::string> taggedGameIds() const;
    // Ticks or unticks a game that has tagged moments; others stay as they are.
    void toggle(const std::string& gameId);
    void selectAllTagged();
    bool canSelectAll() const;
    QString summary() const;

    // "%lld tagged moment(s)" or "Not tagged yet — nothing to report on".
    static QString countLine(int64_t count);
    // "<ours>–<theirs>" when both final scores are known; empty otherwise.
    static QString scoreText(const Game& game);
    // With n selected of `taggedCount` tagged games.
    static QString summary(size_t selected, size_t taggedCount);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int64_t count(const std::string& gameId) const;
    void refresh();

    std::vector<GameLabelIndex::Entry> entries_;
    std::map<std::string, int64_t> taggedCounts_;
    std::function<bool()> hasCachedReport_;
    Binding<Selection> selection_;
    std::function<void()> onGenerate_;
    QVBoxLayout* rows_ = nullptr;
    QPushButton* allGames_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* generate_ = nullptr;
};

} // namespace vantorel
