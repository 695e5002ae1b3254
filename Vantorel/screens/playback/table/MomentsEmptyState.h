#pragma once

#include <QWidget>

class QLabel;
class QStackedLayout;

namespace vantorel {

// What a list of moments shows without rows: a spinner while the current game's moments are still
// being read, else the film symbol and "No moments found".
class MomentsEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit MomentsEmptyState(QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    // The text shown: "Loading moments..." or "No moments found", in the chosen language.
    QString text() const;

    static constexpr int kHeight = 120;

private:
    QStackedLayout* pages_ = nullptr;
    bool loading_ = false;
};

} // namespace vantorel
