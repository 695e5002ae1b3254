#pragma once

#include <optional>

#include <QWidget>

#include "screens/home/GettingStarted.h"

class QVBoxLayout;

namespace vantorel {

// The first-steps card of the home screen. Probes the registered analyses each time it is shown and
// shows the card while the setting is on and at most four of the five steps are done.
class GettingStartedChecklist : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kShowSetting = "showGettingStarted";
    static constexpr const char* kPresentedSetting = "hasPresented";

    explicit GettingStartedChecklist(QWidget* parent = nullptr);

    const std::optional<GettingStarted::Found>& found() const { return found_; }
    bool isCardShown() const;
    // Runs the probe off the main thread; `probed()` follows on the main thread.
    void reload();

signals:
    void probed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    std::optional<GettingStarted::Found> found_;
    QWidget* card_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

} // namespace vantorel
