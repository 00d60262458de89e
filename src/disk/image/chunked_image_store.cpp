/*
 * Serves reads of a disk image kept as chunks, each a run of 512-byte sectors stored raw, as zeros
 * or compressed with ADC, zlib or bzip2. Read finds the first chunk that reaches the offset by
 * binary search, so chunks_ must be in sector order. It then walks forward, filling gaps between
 * chunks with zeros. A compressed chunk read whole is decompressed into the caller's buffer, while
 * a partial read goes through a small cache replaced by least recent use. Both paths share stored_
 * as scratch space for the compressed bytes.
 */
#include "disk/image/chunked_image_store.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "disk/image/adc.h"

namespace tessaport {

namespace {

// Sizes above UINT_MAX are refused because z_stream counts its buffers in uInt.
bool InflateZlib(std::span<const uint8_t> in, std::span<uint8_t> out) {
  if (in.size() > UINT_MAX || out.size() > UINT_MAX) return false;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  // One Z_FINISH call must end the stream with exactly out.size() bytes; a short stream or one
  // needing more room fails.
  const bool whole = result == Z_STREAM_END && stream.total_out == out.size();
  // Runs whatever inflate answered, so the stream's state is always freed.
  inflateEnd(&stream);
  return whole;
}

bool DecompressBzip2(std::span<const uint8_t> in, std::span<uint8_t> out) {
  if (in.size() > UINT_MAX || out.size() > UINT_MAX) return false;
  auto length = static_cast<unsigned int>(out.size());
  const int result = BZ2_bzBuffToBuffDecompress(
      reinterpret_cast<char*>(out.data()), &length,
      const_cast<char*>(reinterpret_cast<const char*>(in.data())),
      static_cast<unsigned int>(in.size()), 0, 0);
  // BZ_OUTBUFF_FULL, from data longer than `out`, fails here like any error, and so does output
  // shorter than `out`.
  return result == BZ_OK && length == out.size();
}

}  // namespace

// Only compressed kinds decompress; zero, ignored and raw chunks answer false because their bytes
// are produced in Read.
bool DecompressChunk(ChunkKind kind, std::span<const uint8_t> in, std::span<uint8_t> out) {
  switch (kind) {
    case ChunkKind::kAdc: return DecodeAdc(in, out);
    case ChunkKind::kZlib: return InflateZlib(in, out);
    case ChunkKind::kBzip2: return DecompressBzip2(in, out);
    case ChunkKind::kZero:
    case ChunkKind::kIgnore:
    case ChunkKind::kRaw:
      break;
  }
  return false;
}

ChunkedImageStore::ChunkedImageStore(std::string_view format, std::unique_ptr<ImageFile> file,
                                     std::vector<ImageChunk> chunks, uint64_t diskSectors)
    : ImageStore(std::move(file)),
      format_(format),
      chunks_(std::move(chunks)),
      diskSectors_(diskSectors) {}

const std::vector<uint8_t>* ChunkedImageStore::Decompressed(size_t index) {
  // One pass both finds a hit and picks the least recently used slot to replace on a miss.
  CachedChunk* slot = &cache_[0];
  for (CachedChunk& cached : cache_) {
    if (cached.index == index) {
      cached.lastUse = ++useCount_;
      return &cached.bytes;
    }
    if (cached.lastUse < slot->lastUse) slot = &cached;
  }
  const ImageChunk& chunk = chunks_[index];
  // The slot is marked empty before it is refilled, so a failed read or decompression leaves no
  // slot claiming the chunk with half-written bytes.
  slot->index = SIZE_MAX;
  stored_.resize(chunk.fileLength);
  slot->bytes.resize(chunk.sectorCount * 512);
  if (!File().ReadAt(chunk.fileOffset, stored_.size(), stored_.data()) ||
      !DecompressChunk(chunk.kind, stored_, slot->bytes)) {
    return nullptr;
  }
  ++decompressions_;
  slot->index = index;
  slot->lastUse = ++useCount_;
  return &slot->bytes;
}

Status ChunkedImageStore::Read(uint64_t offset, uint64_t length, uint8_t* out) {
  // Written as two comparisons so that offset + length cannot overflow.
  if (offset > Size() || length > Size() - offset) return kBiosSectorNotFound;
  // The first chunk that ends after the offset.
  auto it = std::upper_bound(chunks_.begin(), chunks_.end(), offset,
                             [](uint64_t at, const ImageChunk& chunk) {
                               return at < (chunk.firstSector + chunk.sectorCount) * 512;
                             });
  while (length > 0) {
    // Past the last chunk, the rest of the disk up to Size() is a gap of zeros.
    const uint64_t chunkStart = it == chunks_.end() ? Size() : it->firstSector * 512;
    if (offset < chunkStart) {  // a gap no chunk gives: zeros
      const uint64_t part = std::min(length, chunkStart - offset);
      std::memset(out, 0, part);
      offset += part;
      out += part;
      length -= part;
      continue;
    }
    const ImageChunk& chunk = *it;
    const uint64_t within = offset - chunkStart;
    // Limited to what remains of this chunk; the loop carries the rest into the next chunk.
    const uint64_t part = std::min(length, chunk.sectorCount * 512 - within);
    switch (chunk.kind) {
      case ChunkKind::kZero:
      case ChunkKind::kIgnore:
        std::memset(out, 0, part);
        break;
      case ChunkKind::kRaw:
        if (!File().ReadAt(chunk.fileOffset + within, part, out)) return kBiosMediaError;
        break;
      default: {
        if (part == chunk.sectorCount * 512) {
          // The whole chunk: decompressed straight into the caller's buffer (a long read
          // of a file does not come back to it, and a cached copy would cost a copy more).
          stored_.resize(chunk.fileLength);
          if (!File().ReadAt(chunk.fileOffset, stored_.size(), stored_.data()) ||
              !DecompressChunk(chunk.kind, stored_, {out, part})) {
            return kBiosMediaError;
          }
          ++decompressions_;
          break;
        }
        // A partial read decompresses the whole chunk into the cache, so neighbouring reads of the
        // same chunk decompress it only once.
        const std::vector<uint8_t>* bytes =
            Decompressed(static_cast<size_t>(it - chunks_.begin()));
        if (bytes == nullptr) return kBiosMediaError;
        std::memcpy(out, bytes->data() + within, part);
        break;
      }
    }
    offset += part;
    out += part;
    length -= part;
    // The next chunk may start past this one's end; the next pass then fills that gap with zeros
    // first.
    ++it;
  }
  return kStatusOk;
}

}  // namespace tessaport
