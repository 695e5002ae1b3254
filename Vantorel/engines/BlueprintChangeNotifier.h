#pragma once

#include <QObject>

namespace vantorel {

// The application-wide notification "BlueprintChanged": posted after every successful change
// of the blueprint library, so that every window re-reads it.
class BlueprintChangeNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kName = "BlueprintChanged";

    static BlueprintChangeNotifier& shared();
    // Emits synchronously on the calling thread; receivers connect queued.
    void post() { emit blueprintChanged(); }

signals:
    void blueprintChanged();

private:
    BlueprintChangeNotifier() = default;
};

} // namespace vantorel
