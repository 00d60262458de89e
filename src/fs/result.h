// A value or the failure that kept it from being had: what the volume's operations answer
// in place of integers that carry a count or a negative code.
#pragma once

#include <optional>
#include <utility>

#include "fs/volume_results.h"

namespace tessaport {

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts
  // `failure` is never FileResult::kOk.
  Result(FileResult failure) : failure_(failure == FileResult::kOk ? FileResult::kFailed : failure) {}

  bool Ok() const { return value_.has_value(); }
  // kOk when there is a value.
  FileResult Failure() const { return value_ ? FileResult::kOk : failure_; }
  // Only when Ok().
  T& Value() { return *value_; }
  const T& Value() const { return *value_; }
  T& operator*() { return *value_; }
  T* operator->() { return &*value_; }

  // Equal to a value when it holds that value; equal to a failure when it failed so (to
  // FileResult::kOk when it holds a value).
  friend bool operator==(const Result& result, const T& value) {
    return result.value_ && *result.value_ == value;
  }
  friend bool operator==(const Result& result, FileResult failure) {
    return result.Failure() == failure;
  }
  bool operator==(const Result&) const = default;

 private:
  std::optional<T> value_;
  FileResult failure_ = FileResult::kOk;
};

}  // namespace tessaport
