#pragma once

#include <memory>

#include <QObject>

#include "state/AudienceProjector.h"

namespace vantorel {

// What the screen states need of a side-by-side compare, whose session the compare view
// (screens/compare) provides.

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

} // namespace vantorel
