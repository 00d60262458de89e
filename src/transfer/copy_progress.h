// The progress of one file in the copy engine: the bar runs from 0 to the file's count of
// pieces, and moves one step each time a piece reaches the target. Between pieces it asks
// the copy's report whether the user pressed Cancel; once pressed, the target refuses further
// pieces, so the translator stops with a write error that the engine knows as a cancel.
#pragma once

#include <cstdint>

#include "transfer/byte_stream.h"
#include "transfer/copy_report.h"

namespace tessaport {

class CopyProgress {
 public:
  explicit CopyProgress(CopyReport& report) : report_(report) {}

  // Sets the bar to 0..`pieces` at 0 for the next file.
  void Start(uint64_t pieces);
  // One piece written; false when the user has pressed Cancel.
  bool Step();
  // Asks the report (between items too); remembers a cancel.
  bool Cancelled();

 private:
  CopyReport& report_;
  uint64_t range_ = 0;
  uint64_t position_ = 0;
  bool cancelled_ = false;
};

// The pieces of a file of `bytes` bytes: bytes / kPieceSize + 1.
constexpr uint64_t PieceCount(uint64_t bytes) { return bytes / kPieceSize + 1; }

// A target that moves the progress with every piece it takes.
class ProgressSink : public ByteSink {
 public:
  ProgressSink(ByteSink& target, CopyProgress& progress) : target_(target), progress_(progress) {}
  [[nodiscard]] bool Write(const uint8_t* data, size_t count) override {
    return target_.Write(data, count) && progress_.Step();
  }

 private:
  ByteSink& target_;
  CopyProgress& progress_;
};

}  // namespace tessaport
