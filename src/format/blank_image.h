// New blank disk images: zero-filled files of a floppy size or of N megabytes, sparse
// where the file system allows.
#pragma once

#include <cstdint>
#include <string>

#include "disk/floppy_media.h"
#include "format/format_status.h"

namespace tessaport {

inline constexpr uint64_t kImageBytes400K = 409600;
inline constexpr uint64_t kImageBytes800K = 819200;
inline constexpr uint64_t kImageBytes720K = kFloppyMedia[kMedium720K].Bytes();
inline constexpr uint64_t kImageBytes1440K = kFloppyMedia[kMedium1440K].Bytes();
inline constexpr uint64_t kImageBytes2880K = kFloppyMedia[kMedium2880K].Bytes();
inline constexpr uint64_t kImageBytesPerMegabyte = 1048576;
// Images larger than this would have more blocks than a disk can count (32 bits).
inline constexpr uint64_t kMaxImageMegabytes = 2097151;

// Makes `path` a zero-filled image of `bytes` bytes (a positive multiple of 512, at most
// kMaxImageMegabytes). An existing file is refused (kImageExists) unless `replace`; then it
// is emptied and made the new size; a folder, device or pipe of that name never is
// (kImageNotAFile). On kImageCreateFailed, `systemError` (when given) is the errno.
[[nodiscard]] FormatStatus CreateBlankImage(const std::string& path, uint64_t bytes, bool replace,
                                            int* systemError = nullptr);

}  // namespace tessaport
