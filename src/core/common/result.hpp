#pragma once
// Expected failures travel as values: a function returns its result or an
// error message, and the caller tests which one it got: dropping one unread
// draws a compiler warning.

#include <optional>
#include <string>
#include <utility>

namespace velt {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error.message)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }

    // The error's text; empty when the call succeeded.
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

// The outcome of an operation that returns nothing but may fail.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

// The error of a failed call, passed on to the caller's caller unchanged.
template <class T>
Error error_of(const Result<T>& failed) {
    return Error{failed.error()};
}

inline Error error_of(const Status& failed) { return Error{failed.error()}; }

}  // namespace velt
