// Byte sources and sinks: what the translation stages read from and write to (a Macintosh
// fork, a PC file, memory). Stages move data in pieces of at most kPieceSize bytes, the
// size of the copy buffer, so their memory stays flat whatever the file's size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "transfer/transfer_status.h"

namespace tessaport {

// The copy buffer's size: no stage reads or writes more than this at once.
inline constexpr size_t kPieceSize = 16384;

// A stream of bytes read from its start to its end.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `count` bytes; answers how many were read (fewer than asked only at the
  // end of the source) or kSourceReadError when reading failed.
  virtual TransferResult<size_t> Read(uint8_t* buffer, size_t count) = 0;
};

// Where a stage's output goes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `count` bytes; false when they could not all be written.
  [[nodiscard]] virtual bool Write(const uint8_t* data, size_t count) = 0;
};

// Bytes read at any offset: what the resource map reader needs of a fork.
class RandomAccessSource {
 public:
  virtual ~RandomAccessSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly `count` bytes at `offset`; false when they are not all there or reading
  // failed.
  virtual bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count) = 0;
};

// Bytes in memory, read in order or at any offset. The memory must outlive the source.
class MemorySource : public ByteSource, public RandomAccessSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  TransferResult<size_t> Read(uint8_t* buffer, size_t count) override;
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count) override;
  void Rewind() { position_ = 0; }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

// Appends to a vector it does not own.
class MemorySink : public ByteSink {
 public:
  explicit MemorySink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  [[nodiscard]] bool Write(const uint8_t* data, size_t count) override;

 private:
  std::vector<uint8_t>& bytes_;
};

// Accepts everything and keeps nothing: a decoder run into discard sinks checks its whole
// input (lengths, checksums) before a second run writes to the real target.
class DiscardSink : public ByteSink {
 public:
  [[nodiscard]] bool Write(const uint8_t*, size_t count) override {
    written_ += count;
    return true;
  }
  uint64_t Written() const { return written_; }

 private:
  uint64_t written_ = 0;
};

// A PC file opened for reading. Only a plain file is kept open: a pipe, a socket or a
// device is refused (NotAFile) and never read, so nothing waits on one.
class PcFileSource : public ByteSource, public RandomAccessSource {
 public:
  explicit PcFileSource(const std::string& path);
  ~PcFileSource() override;
  PcFileSource(const PcFileSource&) = delete;
  PcFileSource& operator=(const PcFileSource&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // True when the path names a pipe, a socket or a device.
  bool NotAFile() const { return notAFile_; }
  TransferResult<size_t> Read(uint8_t* buffer, size_t count) override;
  uint64_t Size() const override { return size_; }  // as it was when opened
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count) override;
  // Back to the start, for a second pass after a checking one.
  [[nodiscard]] bool Rewind();

 private:
  // Reads smaller than this are served from one read of this size, so that a small file
  // (a header, then its body) is taken in a single read.
  static constexpr size_t kReadAhead = kPieceSize;

  int fd_ = -1;
  bool notAFile_ = false;
  uint64_t size_ = 0;
  std::unique_ptr<uint8_t[]> ahead_;  // made at the first small read
  size_t aheadStart_ = 0;             // the bytes read ahead not yet handed out
  size_t aheadEnd_ = 0;
};

enum class PcCreate : uint8_t {
  kReplace,  // an existing file of that path is emptied and written over
  kNew,      // the open fails when the path is taken (Existed() then says so)
};

// A PC file created for writing. Writes gather in a buffer so that a small file reaches the
// disk in one write; Close writes what is gathered and closes the file.
class PcFileSink : public ByteSink {
 public:
  explicit PcFileSink(const std::string& path, PcCreate create = PcCreate::kReplace);
  // The file `name` in the open folder `folderFd`.
  PcFileSink(int folderFd, const std::string& name, PcCreate create);
  ~PcFileSink() override;
  PcFileSink(const PcFileSink&) = delete;
  PcFileSink& operator=(const PcFileSink&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // True when a PcCreate::kNew open failed because the path was taken.
  bool Existed() const { return existed_; }
  [[nodiscard]] bool Write(const uint8_t* data, size_t count) override;
  // Writes what is gathered and closes the file; false when any write could not be completed.
  [[nodiscard]] bool Close();
  // The device and inode of the open file (what its name will lead to once it has one).
  [[nodiscard]] bool Identity(uint64_t& device, uint64_t& inode) const;

 private:
  static constexpr size_t kGatherSize = 4 * kPieceSize;

  [[nodiscard]] bool WriteOut(const uint8_t* data, size_t count);
  [[nodiscard]] bool Drain();

  int fd_ = -1;
  bool existed_ = false;
  bool failed_ = false;
  size_t gathered_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;  // made at the first write
};

// Reads a source a byte at a time through a piece of kPieceSize.
class PieceReader {
 public:
  explicit PieceReader(ByteSource& source) : source_(source) {}
  // The next byte, or -1 at the end of the source or once a read has failed.
  int Next() {
    if (position_ == count_ && !Refill()) return -1;
    return in_[position_++];
  }
  bool Failed() const { return failed_; }

 private:
  bool Refill();

  ByteSource& source_;
  bool failed_ = false;
  size_t position_ = 0;
  size_t count_ = 0;
  std::array<uint8_t, kPieceSize> in_;
};

// Gathers a stage's output a byte at a time and writes it to the sink in pieces of
// kPieceSize. After a failed write it keeps nothing more; Flush reports the failure.
class PieceWriter {
 public:
  explicit PieceWriter(ByteSink& sink) : sink_(sink) {}
  void Put(uint8_t byte) {
    out_[count_++] = byte;
    if (count_ == out_.size()) static_cast<void>(Flush());
  }
  void Put(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) Put(bytes[i]);
  }
  // Writes what is gathered; false when this or an earlier write failed.
  [[nodiscard]] bool Flush() {
    if (count_ > 0 && ok_) ok_ = sink_.Write(out_.data(), count_);
    count_ = 0;
    return ok_;
  }

 private:
  ByteSink& sink_;
  bool ok_ = true;
  size_t count_ = 0;
  std::array<uint8_t, kPieceSize> out_;
};

// Reads exactly `count` bytes unless the source ends or fails first; answers the count read
// or kSourceReadError.
TransferResult<size_t> ReadFull(ByteSource& source, uint8_t* buffer, size_t count);

// Reads `count` bytes from the source in pieces of at most kPieceSize and hands each to
// `take(const uint8_t*, size_t)`, which answers false when it could not use it: kOk,
// kSourceReadError (the source failed or ended early) or kTargetWriteError (`take` refused).
template <typename Take>
[[nodiscard]] TransferStatus ReadPieces(ByteSource& source, uint64_t count, Take&& take) {
  std::array<uint8_t, kPieceSize> piece;
  while (count > 0) {
    const size_t want = static_cast<size_t>(count < piece.size() ? count : piece.size());
    if (ReadFull(source, piece.data(), want) != want) {
      return TransferStatus::kSourceReadError;
    }
    if (!take(piece.data(), want)) return TransferStatus::kTargetWriteError;
    count -= want;
  }
  return TransferStatus::kOk;
}

// Copies `count` bytes from the source to the sink in pieces: kOk, kSourceReadError (the
// source failed or ended early) or kTargetWriteError.
[[nodiscard]] TransferStatus CopyBytes(ByteSource& source, ByteSink& sink, uint64_t count);

}  // namespace tessaport
