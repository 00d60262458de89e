// Buffers for device transfers. AllocTransferBuffer never returns a block that straddles
// a 64 KiB address boundary (a block ending exactly on one counts as straddling), the
// rule every device buffer, mount buffer and copy buffer follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace tessaport {

// A buffer of `size` bytes that lies within one 64 KiB window, or null when none can be
// had (size 0, above 65535, or out of memory).
void* AllocTransferBuffer(size_t size);
void FreeTransferBuffer(void* buffer);  // null is ignored

// Owns one transfer buffer.
class TransferBuffer {
 public:
  TransferBuffer() = default;
  explicit TransferBuffer(size_t size)
      : data_(static_cast<uint8_t*>(AllocTransferBuffer(size))), size_(data_ ? size : 0) {}
  ~TransferBuffer() { FreeTransferBuffer(data_); }
  TransferBuffer(const TransferBuffer&) = delete;
  TransferBuffer& operator=(const TransferBuffer&) = delete;
  TransferBuffer(TransferBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  TransferBuffer& operator=(TransferBuffer&& other) noexcept {
    if (this != &other) {
      FreeTransferBuffer(data_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace tessaport
