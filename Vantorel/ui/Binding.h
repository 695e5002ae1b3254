#pragma once

#include <functional>
#include <utility>

namespace vantorel {

// A two-way binding to a value the caller owns: the control reads it when it refreshes and
// writes the user's changes through it.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    // A binding over a variable that outlives every control given it.
    static Binding of(T& value) {
        return {[&value] { return value; }, [&value](T v) { value = std::move(v); }};
    }
};

} // namespace vantorel
