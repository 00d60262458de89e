/*
 * Memory and PC-file versions of the byte sources and sinks, plus the helpers that read in pieces.
 * PcFileSource serves small reads from one read-ahead buffer of kPieceSize and reads large ones
 * straight into the caller's buffer. PcFileSink gathers writes up to four pieces before each write
 * call, and once a write fails it refuses every later write. PieceReader refills a whole piece at
 * a time, and CopyBytes moves exact counts through ReadPieces.
 */
#include "transfer/byte_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tessaport {

TransferResult<size_t> MemorySource::Read(uint8_t* buffer, size_t count) {
  // position_ never passes the span's size, so the subtraction cannot wrap. At the end it yields
  // 0.
  const size_t taken = std::min(count, bytes_.size() - position_);
  if (taken > 0) std::memcpy(buffer, bytes_.data() + position_, taken);
  position_ += taken;
  return taken;
}

bool MemorySource::ReadAt(uint64_t offset, uint8_t* buffer, size_t count) {
  // Comparing count with size minus offset avoids overflowing offset + count. For example, with
  // size 10 and offset 8, a count of 3 fails because 3 > 2.
  if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
  if (count > 0) std::memcpy(buffer, bytes_.data() + offset, count);
  return true;
}

bool MemorySink::Write(const uint8_t* data, size_t count) {
  bytes_.insert(bytes_.end(), data, data + count);
  return true;
}

PcFileSource::PcFileSource(const std::string& path) {
  // Opened without waiting (a pipe with no writer would hold the open up for ever) and
  // looked at before anything is read: only a plain file is kept open.
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) {
    // A socket cannot be opened at all.
    notAFile_ = errno == ENXIO;
    return;
  }
  struct stat info {};
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    // When fstat fails, st_mode stays zero and the path counts as not a file. A directory is
    // refused without being marked.
    notAFile_ = !S_ISDIR(info.st_mode);
    close(fd_);
    fd_ = -1;
    return;
  }
  size_ = static_cast<uint64_t>(info.st_size);
}

PcFileSource::~PcFileSource() {
  if (fd_ >= 0) close(fd_);
}

TransferResult<size_t> PcFileSource::Read(uint8_t* buffer, size_t count) {
  if (fd_ < 0) return TransferStatus::kSourceReadError;
  size_t done = 0;
  while (done < count) {
    // Bytes already read ahead are handed out first, so reads stay in file order.
    if (aheadStart_ < aheadEnd_) {
      const size_t taken = std::min(count - done, aheadEnd_ - aheadStart_);
      std::memcpy(buffer + done, ahead_.get() + aheadStart_, taken);
      aheadStart_ += taken;
      done += taken;
      continue;
    }
    // A request of 100 bytes reads 16384 into ahead_ and hands out 100, and the next small
    // requests come from that buffer. A request of 20000 with the buffer empty reads straight into
    // the caller's buffer.
    const bool small = count - done < kReadAhead;
    if (small && !ahead_) ahead_ = std::make_unique_for_overwrite<uint8_t[]>(kReadAhead);
    uint8_t* into = small ? ahead_.get() : buffer + done;
    const ssize_t got = read(fd_, into, small ? kReadAhead : count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return TransferStatus::kSourceReadError;
    // End of file ends the loop, giving a count shorter than asked.
    if (got == 0) break;
    if (small) {
      aheadStart_ = 0;
      aheadEnd_ = static_cast<size_t>(got);
    } else {
      done += static_cast<size_t>(got);
    }
  }
  return done;
}

bool PcFileSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t count) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < count) {
    // pread leaves the file offset alone, so ReadAt does not move where Read continues.
    const ssize_t got = pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero bytes means the file ended before count bytes, which is failure here.
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool PcFileSource::Rewind() {
  aheadStart_ = aheadEnd_ = 0;
  return fd_ >= 0 && lseek(fd_, 0, SEEK_SET) == 0;
}

PcFileSink::PcFileSink(const std::string& path, PcCreate create)
    : PcFileSink(AT_FDCWD, path, create) {}

PcFileSink::PcFileSink(int folderFd, const std::string& name, PcCreate create) {
  // O_EXCL makes the open fail on an existing name under kNew; kReplace truncates instead.
  const int how = create == PcCreate::kNew ? O_EXCL : O_TRUNC;
  fd_ = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | how, 0666);
  // Only EEXIST marks the name as taken; any other failure just leaves the sink closed.
  existed_ = fd_ < 0 && errno == EEXIST;
}

bool PcFileSink::Identity(uint64_t& device, uint64_t& inode) const {
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
  device = st.st_dev;
  inode = st.st_ino;
  return true;
}

PcFileSink::~PcFileSink() {
  if (fd_ >= 0) close(fd_);
}

bool PcFileSink::Write(const uint8_t* data, size_t count) {
  if (fd_ < 0 || failed_) return false;
  // For example, with 60000 bytes gathered, a write of 8000 bytes (68000 > 65536) first drains the
  // 60000, then is gathered. A write of 70000 bytes drains, then goes straight to the file.
  if (gathered_ + count > kGatherSize) {
    if (!Drain()) return false;
    // A piece as large as the buffer goes straight to the file.
    if (count >= kGatherSize) return WriteOut(data, count);
  }
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kGatherSize);
  std::memcpy(buffer_.get() + gathered_, data, count);
  gathered_ += count;
  return true;
}

bool PcFileSink::Close() {
  if (fd_ < 0) return false;
  // The file is closed even when draining failed, and fd_ is cleared so the destructor does not
  // close it again.
  const bool drained = Drain();
  const int closed = close(fd_);
  fd_ = -1;
  return drained && closed == 0;
}

bool PcFileSink::Drain() {
  const size_t count = gathered_;
  // The count is cleared before writing, so a failed drain is never sent again.
  gathered_ = 0;
  // With nothing gathered, the result still reports any earlier failure.
  return count == 0 ? !failed_ : WriteOut(buffer_.get(), count);
}

bool PcFileSink::WriteOut(const uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count && !failed_) {
    const ssize_t put = write(fd_, data + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so the loop cannot spin for ever. failed_ stays set
    // and refuses later writes.
    if (put <= 0) {
      failed_ = true;
    } else {
      done += static_cast<size_t>(put);
    }
  }
  return !failed_;
}

bool PieceReader::Refill() {
  if (failed_) return false;
  const TransferResult<size_t> got = source_.Read(in_.data(), in_.size());
  position_ = 0;
  count_ = got.ValueOr(0);
  // After a failed read count_ is 0, so Next answers -1, and every later Refill returns false at
  // once.
  failed_ = !got;
  return count_ > 0;
}

TransferResult<size_t> ReadFull(ByteSource& source, uint8_t* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const TransferResult<size_t> got = source.Read(buffer + done, count - done);
    // A failure is passed on even when some bytes were read; those bytes are not counted.
    if (!got) return got.Failure();
    if (*got == 0) break;
    done += *got;
  }
  return done;
}

TransferStatus CopyBytes(ByteSource& source, ByteSink& sink, uint64_t count) {
  // A false from the sink becomes kTargetWriteError through ReadPieces.
  return ReadPieces(source, count,
                    [&sink](const uint8_t* piece, size_t size) { return sink.Write(piece, size); });
}

}  // namespace tessaport
