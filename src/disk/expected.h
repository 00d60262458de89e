// A value or the failure that kept it from being had: what operations answer in place of
// integers that carry either a value or a sentinel. `E` is a result enum whose zero value
// means success; `kUnnamedFailure` is the failure kept when that success value is given as
// a failure, so that an answer without a value never reads as a success.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace tessaport {

template <typename T, typename E, E kUnnamedFailure>
class [[nodiscard]] Expected {
  static_assert(!std::is_same_v<T, E>, "a value and a failure of one type cannot be told apart");
  static_assert(kUnnamedFailure != E{}, "the unnamed failure must not be the success value");

 public:
  Expected(T value) : value_(std::move(value)) {}  // NOLINT: a value converts
  Expected(E failure) : failure_(failure == E{} ? kUnnamedFailure : failure) {}  // NOLINT

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  // The success value E{} when there is a value.
  E Failure() const { return value_ ? E{} : failure_; }
  // Only when Ok().
  T& Value() { return *value_; }
  const T& Value() const { return *value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T ValueOr(T fallback) const { return value_ ? *value_ : fallback; }

  // Equal to a value when it holds that value; equal to a failure when it failed so (to
  // the success value E{} when it holds a value).
  friend bool operator==(const Expected& result, const T& value) {
    return result.value_ && *result.value_ == value;
  }
  friend bool operator==(const Expected& result, E failure) { return result.Failure() == failure; }
  bool operator==(const Expected&) const = default;

 private:
  std::optional<T> value_;
  E failure_ = E{};
};

}  // namespace tessaport
