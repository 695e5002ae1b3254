#pragma once

#include <cstdint>
#include <utility>

#include <QObject>

namespace vantorel {

// A state object whose fields announce every assignment on one `changed` signal, also when the
// new value equals the old one; views that show it repaint on the signal.
class SessionObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void notifyChanged() { emit changed(); }

signals:
    void changed();
};

// One announced field of a SessionObject.
template <typename T>
class Published {
public:
    Published(SessionObject* owner, T initial = T()) : owner_(owner), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    operator const T&() const { return value_; }
    const T* operator->() const { return &value_; }
    // Counts the value's changes, announced or not: a view that recorded it knows whether the
    // value changed since, without comparing it.
    uint64_t revision() const { return revision_; }

    Published& operator=(T value) {
        value_ = std::move(value);
        ++revision_;
        owner_->notifyChanged();
        return *this;
    }
    // Changes the value in place, then announces it once.
    template <typename Edit>
    void modify(Edit&& edit) {
        edit(value_);
        ++revision_;
        owner_->notifyChanged();
    }

private:
    SessionObject* owner_;
    T value_;
    uint64_t revision_ = 0;
};

} // namespace vantorel
