#pragma once
#include <string>
#include <type_traits>
#include <utility>

// The one shape of an operation that can fail: a value, or why not (in the spirit of
// std::expected, which C++20 does not have yet). The reason is a message ready to show unless an
// operation needs its caller to tell kinds of failure apart.

namespace pw {

template <class E>
struct Unexpected {
    E error;
};

// The failure of an operation whose reason is a plain message.
inline Unexpected<std::string> Failure(std::string message) { return {std::move(message)}; }

template <class T, class E = std::string>
class [[nodiscard]] Result {
public:
    Result() requires std::is_default_constructible_v<T> = default;
    Result(T value) : value_(std::move(value)) {}
    Result(Unexpected<E> failure) : error_(std::move(failure.error)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }

    // The value; only meaningful when ok().
    T& value() { return value_; }
    const T& value() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }
    // Why it failed; only meaningful when !ok().
    const E& error() const { return error_; }

private:
    T value_{};
    E error_{};
    bool ok_ = true;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(Unexpected<E> failure) : error_(std::move(failure.error)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const E& error() const { return error_; }

private:
    E error_{};
    bool ok_ = true;
};

// Why a file could not be loaded. `what` says it in plain words; `fileError` is the file layer's
// own reason when the file itself could not be read (empty when it was read but held nothing
// usable), so a window can word the two cases as it always has.
struct LoadError {
    std::string what;
    std::string fileError = {};
};

}  // namespace pw
