/*
 * Finds the resource fork of a disk image kept as a Macintosh file and turns it into resources for
 * the image formats. FindImageForks takes the fork from one place only: the named file (a plain
 * fork or an AppleSingle-style header), else the image read as MacBinary, else an AppleDouble
 * header beside it. ReadSpan and ResourceForkOfFile load the bytes, and Resources parses them with
 * ResourceMap. AttachImageWithForks hands the result to AttachImage, with no forks when the image
 * is a plain file.
 */
#include "transfer/image_forks.h"

#include "disk/big_endian.h"
#include "transfer/apple_double_files.h"
#include "transfer/apple_single.h"
#include "transfer/macbinary.h"
#include "transfer/resource_map.h"

namespace tessaport {

namespace {

// Resource forks hold 24-bit data offsets: none is much larger than 16 MiB.
constexpr uint64_t kMaxResourceFork = 32u << 20;

bool ReadSpan(RandomAccessSource& file, uint64_t offset, uint64_t length,
              std::vector<uint8_t>& bytes) {
  // The length is compared with the size left after the offset rather than with offset + length,
  // so no sum can wrap; lengths above 32 MiB are refused before anything is allocated.
  if (length > kMaxResourceFork || offset > file.Size() || length > file.Size() - offset) {
    return false;
  }
  bytes.resize(length);
  // A zero length succeeds without a read, as for a MacBinary file whose resource fork is empty.
  return length == 0 || file.ReadAt(offset, bytes.data(), bytes.size());
}

// The resource fork of an AppleDouble header file, or the file itself.
bool ResourceForkOfFile(const std::string& path, std::vector<uint8_t>& bytes) {
  PcFileSource file(path);
  if (!file.IsOpen()) return false;
  AppleSingleKind kind{};
  // A file that starts with the AppleSingle magic gives its resource entry; any other file is
  // taken whole as a plain fork, under the same 32 MiB limit.
  if (StartsWithAppleSingleMagic(file, kind)) {
    AppleSingleFile parsed;
    if (ParseAppleSingle(file, parsed) != TransferStatus::kOk) return false;
    return ReadSpan(file, parsed.resource.offset, parsed.resource.length, bytes);
  }
  return ReadSpan(file, 0, file.Size(), bytes);
}

// An unreadable map gives an empty list; entries of size zero and those whose data cannot be
// copied are dropped, so the list may be shorter than the map.
std::vector<ImageResource> Resources(const std::vector<uint8_t>& fork) {
  std::vector<ImageResource> resources;
  MemorySource source(fork);
  ResourceMap map;
  if (map.Read(source) != TransferStatus::kOk) return resources;
  for (const ResourceEntry& entry : map.Entries()) {
    if (!entry.size) continue;
    ImageResource resource;
    resource.type = GetU32(entry.type.data());
    resource.id = entry.id;
    MemorySink sink(resource.data);
    if (ResourceMap::CopyData(source, entry, sink) != TransferStatus::kOk) continue;
    resources.push_back(std::move(resource));
  }
  return resources;
}

}  // namespace

FoundImageForks FindImageForks(const std::string& imagePath, const std::string& resourcePath) {
  PcFileSource image(imagePath);
  if (!image.IsOpen()) return {};  // the attach says why
  ImageForks forks;
  std::vector<uint8_t> fork;
  // With a named fork the whole image file is the data fork, even when it also looks like
  // MacBinary.
  if (!resourcePath.empty()) {
    if (!ResourceForkOfFile(resourcePath, fork)) {
      return {std::nullopt,
              ImageErrorOf(ImageErrorKind::kResourceForkUnreadable, resourcePath)};
    }
    forks.dataLength = image.Size();
  } else {
    TransferHeader header;
    if (ReadMacBinaryHeader(image, header) == TransferStatus::kOk) {
      forks.dataOffset = macbinary::kHeaderSize;
      forks.dataLength = header.DataLength();
      // Example: a 1000-byte data fork is padded by 24 bytes, so the resource fork starts at 128 +
      // 1000 + 24 = 1152.
      const uint64_t resourceAt =
          forks.dataOffset + forks.dataLength + MacBinaryPadding(forks.dataLength);
      // An unreadable fork here gives no forks and no error, as for a plain image.
      if (!ReadSpan(image, resourceAt, header.ResourceLength(), fork)) return {};
    } else if (const std::optional<std::string> pair = FindAppleDoubleHeader(imagePath)) {
      if (!ResourceForkOfFile(*pair, fork)) return {};
      forks.dataLength = image.Size();
    } else {
      return {};
    }
  }
  forks.resources = Resources(fork);
  // Without a named fork, no usable resources means a plain file; a named fork gives forks even
  // when it holds no resources.
  if (forks.resources.empty() && resourcePath.empty()) return {};
  return {std::move(forks), {}};
}

ImageAttachResult AttachImageWithForks(DiskContext& disks, const std::string& imagePath,
                                       const std::string& resourcePath, bool readOnly) {
  const FoundImageForks found = FindImageForks(imagePath, resourcePath);
  if (found.error.Failed()) return {std::nullopt, found.error};
  ImageAttachOptions options;
  options.readOnly = readOnly;
  // The pointer is into `found`, which outlives the AttachImage call.
  options.forks = found.forks ? &*found.forks : nullptr;
  return AttachImage(disks, imagePath, options);
}

}  // namespace tessaport
