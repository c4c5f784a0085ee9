#pragma once
// The one result type of the hosts and the launcher: a value, or an error message for a person.

#include <concepts>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace host {

// What went wrong, as one line for a person: the launcher prints it after
// "starfield: ". Several problems at once are several lines.
struct Error {
    std::string message;
};

inline Error failure(std::string message) {
    return Error{std::move(message)};
}

// The one way the hosts and the launcher say that something failed: a value,
// or the error that kept it from being had. `return failure("...")` gives
// the error for a Result of any type.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}      // NOLINT: implicit
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit
    // A result of a derived type (a unique_ptr to one host) as one of its base.
    template <class U>
    requires(!std::same_as<U, T> && std::convertible_to<U, T>)
        Result(Result<U>&& other)  // NOLINT: implicit, like the conversion of the values
        : state_(other.ok() ? State(std::in_place_index<0>, std::move(other).value())
                            : State(std::in_place_index<1>, Error{other.error()})) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // The message; empty for a value.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(state_).message;
    }

  private:
    using State = std::variant<T, Error>;
    State state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}  // NOLINT: implicit

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    // The message; empty on success.
    const std::string& error() const {
        static const std::string none;
        return error_ ? error_->message : none;
    }

  private:
    std::optional<Error> error_;
};

}  // namespace host
