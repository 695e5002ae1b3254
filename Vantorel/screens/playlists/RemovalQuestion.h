#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>
#include <QUuid>

class QWidget;

namespace vantorel {

// The confirmation of a removal from a playlist, which the window's undo takes back: the texts
// say so instead of warning that the step is final. The texts are in the language of the
// moment it was built.
struct RemovalQuestion {
    QUuid id = QUuid::createUuid();
    QString title;
    QString message;
    std::function<void()> perform; // removes the entries as one undoable step

    // "Remove this clip?" for one clip entry, "Remove %lld clips?" for more.
    static RemovalQuestion clips(int64_t count, std::function<void()> perform);
    // "Remove this video?" or "Remove this slide?".
    static RemovalQuestion customItem(bool isVideo, std::function<void()> perform);
};

// Asks `question` with "Cancel" and "Remove"; "Remove" runs its removal once. The binding is
// cleared however the alert ends, and before nothing else: the removal runs first.
void presentRemovalAlert(std::optional<RemovalQuestion>& question, QWidget* parent = nullptr);

// Asks first while the setting `confirmBeforeDelete` is on, else removes at once.
void askOrRemove(RemovalQuestion question, QWidget* parent = nullptr);

} // namespace vantorel
