#pragma once

#include <memory>

#include <QObject>

#include "state/AudienceProjector.h"

namespace vantorel {

// What the screen states need of the companions that the compare view, the
// playlist player owns. Each is replaced by its real object when that part of the
// application exists; until then the plain ones below stand in and hold nothing.

// An open side-by-side compare as the screen that holds it sees it.
class CompareHostSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Ends the compare for good: its players stop and empty, its projection ends.
    virtual void tearDown() = 0;
};

// The slot of a screen in which at most one side-by-side compare is open; the screen's compare
// cover shows while it holds one.
class CompareHost : public QObject {
    Q_OBJECT
public:
    CompareHost() = default;
    ~CompareHost() override;

    virtual bool hasSession() const { return session_ != nullptr; }
    CompareHostSession* session() const { return session_.get(); }
    // Closes whatever is open, then holds `session`.
    void open(std::unique_ptr<CompareHostSession> session);
    // Tears down the open compare, if any, and empties the slot.
    virtual void close();

signals:
    void sessionChanged();

private:
    // A closed session goes once the event loop runs again: its cover may still be handling the
    // key or click that closed it.
    struct Later {
        void operator()(CompareHostSession* session) const;
    };
    std::unique_ptr<CompareHostSession, Later> session_;
};

// Shows imported video items over the playlist player.
class FootageStage {
public:
    virtual ~FootageStage() = default;
    virtual void unload() {}
};

} // namespace vantorel
