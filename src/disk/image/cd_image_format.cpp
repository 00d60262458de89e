// CD images, told by their extension (.iso, .toast, .cdr, any case): 2048-byte sectors,
// read-only, units 256-281.
#include <algorithm>
#include <cctype>

#include "disk/image/image_format.h"
#include "disk/image/raw_image_store.h"
#include "disk/image/sector_image_drive.h"

namespace tessaport {

namespace {

// Only the name decides: the text after the last dot, lowercased. So "Disc.ISO" and "x.Toast"
// match, while a name without a dot or one ending in ".iso.bak" does not.
bool ProbeCd(const ImageProbe& probe) {
  const std::string name = probe.file.FileName();
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "iso" || extension == "toast" || extension == "cdr";
}

// Every CD image is a raw store behind a CD-type SectorImageDrive, paired with the CD unit range;
// the attach options play no part.
OpenedImage OpenCd(std::unique_ptr<ImageFile> file, const ImageAttachOptions&) {
  return {std::make_shared<SectorImageDrive>(SectorImageDrive::Type::kCd,
                                             std::make_unique<RawImageStore>(std::move(file))),
          kCdUnitFirst, kCdUnitLast, {}};
}

}  // namespace

// A namespace-scope const has internal linkage by default; the extern declaration gives
// kCdImageFormat external linkage so other files can name it.
extern const ImageFormat kCdImageFormat;
const ImageFormat kCdImageFormat{"CD image", ProbeCd, OpenCd};

}  // namespace tessaport
