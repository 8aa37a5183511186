#pragma once
#include <cassert>
#include <string>
#include <type_traits>
#include <utility>

// The one shape of an operation that can fail: a value, or an Error (in the spirit of
// std::expected, which C++20 does not have yet). An Error is a kind and a message ready to show;
// most callers show the message, and the few that word a failure their own way, or act on it,
// ask its kind.

namespace pw {

// The kinds of failure that some caller tells apart; everything else is Failed.
enum class ErrorCode {
    Failed,                  // the message says it all
    Unreadable,              // a file could not be read at all: missing, no access, no regular file, too large
    BackupFailed,            // a save stopped because its backup could not be made: nothing was written
    WriteFailed,             // a save could not write its file: the target is as it was
    WriteFailedAfterBackup,  // the same, but the backup of the target's old content was made first
    Convertible,             // refused as it is, but a conversion takes it
};

struct Error {
    ErrorCode code = ErrorCode::Failed;
    std::string message;
};

// The failure of an operation, on its way into a Result of any value type.
inline Error Failure(std::string message) { return {ErrorCode::Failed, std::move(message)}; }
inline Error Failure(ErrorCode code, std::string message) { return {code, std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result() requires std::is_default_constructible_v<T> = default;
    Result(T value) : value_(std::move(value)) {}
    Result(Error failure) : error_(std::move(failure)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }

    // The value. Reading it from a failed result is a fault of the caller.
    T& value() {
        assert(ok_ && "the value of a failed result");
        return value_;
    }
    const T& value() const {
        assert(ok_ && "the value of a failed result");
        return value_;
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Why it failed, ready to show (empty when it did not).
    const std::string& error() const { return error_.message; }
    ErrorCode code() const { return error_.code; }
    // The whole failure, to hand on as it is: `if (!r) return r.failure();`.
    const Error& failure() const { return error_; }

private:
    T value_{};
    Error error_{};
    bool ok_ = true;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error failure) : error_(std::move(failure)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_.message; }
    ErrorCode code() const { return error_.code; }
    const Error& failure() const { return error_; }

private:
    Error error_{};
    bool ok_ = true;
};

}  // namespace pw
