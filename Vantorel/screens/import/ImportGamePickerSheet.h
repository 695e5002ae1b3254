#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "records/Game.h"

class QAbstractButton;

namespace vantorel {

// The game an import goes into: one row per game, the window's current game marked. Calls
// exactly one of onSelect and onCancel for each choice.
class ImportGamePickerSheet : public QDialog {
    Q_OBJECT
public:
    ImportGamePickerSheet(std::vector<Game> games, std::string currentGameId, const QString& prompt,
                          std::function<void(const std::string&)> onSelect, std::function<void()> onCancel,
                          QWidget* parent = nullptr);

    // The row of each game, in order, for tests.
    const std::vector<QAbstractButton*>& rows() const { return rows_; }
    QAbstractButton* cancelButton() const { return cancel_; }

protected:
    void reject() override;

private:
    std::vector<QAbstractButton*> rows_;
    QAbstractButton* cancel_ = nullptr;
    std::function<void()> onCancel_;
    bool answered_ = false;
};

} // namespace vantorel
