#include "disk/transfer_buffer.h"

#include <cstddef>
#include <cstdlib>

namespace tessaport {

namespace {

constexpr size_t kWindow = 0x10000;

// Smallest power of two not below size. A block aligned to it and smaller than it ends
// before the next boundary of an aligned window of that size, which divides 64 KiB.
size_t AlignmentFor(size_t size) {
  size_t alignment = alignof(std::max_align_t);
  while (alignment < size) alignment <<= 1;
  return alignment;
}

bool StraddlesWindow(const void* block, size_t size) {
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t nextBoundary = (start / kWindow + 1) * kWindow;
  return nextBoundary <= start + size;
}

}  // namespace

void* AllocTransferBuffer(size_t size) {
  if (size == 0 || size >= kWindow) return nullptr;
  const size_t alignment = AlignmentFor(size + 1);
  const size_t rounded = (size + alignment - 1) / alignment * alignment;
  void* block = std::aligned_alloc(alignment, rounded);
  if (block != nullptr && StraddlesWindow(block, size)) {  // cannot happen with the alignment
    std::free(block);
    return nullptr;
  }
  return block;
}

void FreeTransferBuffer(void* buffer) { std::free(buffer); }

}  // namespace tessaport
