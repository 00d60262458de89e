// A read-only store over a checked chunk map (image_chunks.h): reads find their chunks by
// sector; raw chunks are read from the file as they are; compressed chunks are decompressed
// whole and kept in a small cache, so that a walk over neighbouring sectors decompresses
// each chunk once. Writes answer kBiosWriteProtected. UDIF and NDIF images are such stores.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "disk/image/image_chunks.h"
#include "disk/image/image_store.h"

namespace tessaport {

class ChunkedImageStore : public ImageStore {
 public:
  // `chunks` must have passed CheckChunkMap for a disk of `diskSectors` sectors.
  ChunkedImageStore(std::string_view format, std::unique_ptr<ImageFile> file,
                    std::vector<ImageChunk> chunks, uint64_t diskSectors);

  uint64_t Size() const override { return diskSectors_ * 512; }
  bool ReadOnly() const override { return true; }
  Status Read(uint64_t offset, uint64_t length, uint8_t* out) override;
  Status Write(uint64_t, uint64_t, const uint8_t*) override { return kBiosWriteProtected; }
  Status Flush() override { return kStatusOk; }
  std::string_view ReadOnlyFormat() const override { return format_; }

  // How many chunks were decompressed so far (a measure of the cache).
  uint64_t Decompressions() const { return decompressions_; }

 private:
  // The decompressed bytes of a compressed chunk; null when its data is damaged.
  const std::vector<uint8_t>* Decompressed(size_t index);

  std::string_view format_;
  std::vector<ImageChunk> chunks_;
  uint64_t diskSectors_;
  struct CachedChunk {
    size_t index = SIZE_MAX;
    uint64_t lastUse = 0;
    std::vector<uint8_t> bytes;
  };
  std::array<CachedChunk, 8> cache_;
  uint64_t useCount_ = 0;
  uint64_t decompressions_ = 0;
  std::vector<uint8_t> stored_;  // the compressed bytes being decoded
};

// Decompresses `in` (zlib, bzip2 or ADC) into exactly `out`; false when the data is damaged
// or gives another length.
[[nodiscard]] bool DecompressChunk(ChunkKind kind, std::span<const uint8_t> in,
                                   std::span<uint8_t> out);

}  // namespace tessaport
