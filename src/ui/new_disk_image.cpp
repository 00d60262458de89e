/*
 * Makes a new formatted image file. CreateDiskImage refuses a path that is an attached image, and
 * a name that does not convert to Mac Roman. It writes a blank file at the target path plus
 * ".new", formats it through FormatImage, then renames it over the target. Any failure removes the
 * temporary file. VolumeNameProblem checks the name alone, earlier in the dialog.
 */
#include "ui/new_disk_image.h"

#include <algorithm>
#include <filesystem>

#include "disk/block_device.h"
#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "format/blank_image.h"
#include "format/disk_format.h"
#include "format/floppy_format.h"
#include "format/volume_name.h"
#include "hfs/mac_roman.h"
#include "ui/format_status_text.h"
#include "ui/image_error_text.h"

namespace tessaport {

namespace {

FormatStatus FormatImage(const std::string& path, const DiskImageSize& size,
                         std::string_view macName, std::string& error) {
  // A context of its own: the image is attached here only for formatting, apart from any session's
  // units.
  DiskContext disks;
  const ImageAttachResult attached = AttachImage(disks, path);
  if (!attached.unit) {
    error = ImageErrorText(attached.error);
    return kFormatNoDrive;
  }
  BlockDevice device(disks);
  // When the device cannot be selected, kKindNone is what FormatFloppy receives.
  const uint16_t kind = device.SelectDevice(*attached.unit).ValueOr(kKindNone);
  // Chosen by the size entry: "1.44M floppy disk" carries kMedium1440K and goes to FormatFloppy,
  // while "800K disk" carries none and gets a whole-disk volume.
  const FormatStatus status =
      size.floppyMedium ? FormatFloppy(disks, *attached.unit, kind, macName, *size.floppyMedium)
                        : InitializeWholeDisk(disks, *attached.unit, macName);
  if (status != kFormatOk) error = FormatStatusText(status);
  return status;
}

}  // namespace

std::optional<std::string> VolumeNameProblem(std::string_view volumeName) {
  const std::optional<std::string> macName = Utf8ToMacRoman(volumeName);
  // A name that fails conversion and one that converts but is not a valid volume name get the same
  // message.
  if (macName && IsValidVolumeName(*macName)) return std::nullopt;
  return std::string("Cannot make the disk image: ") + FormatStatusText(kFormatBadName) + ".";
}

FormatStatus CreateDiskImage(const std::string& path, const DiskImageSize& size,
                             std::string_view volumeName,
                             const std::vector<std::string>& attachedImages, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::path target = fs::weakly_canonical(fs::absolute(path, ignored), ignored);
  for (const std::string& attached : attachedImages) {
    // equivalent answers false when the target does not exist yet, so only an existing file that
    // is an attached image is refused.
    if (fs::equivalent(target, attached, ignored)) {
      error = "that image is attached; choose another name";
      return kImageExists;
    }
  }
  const std::optional<std::string> macName = Utf8ToMacRoman(volumeName);
  if (!macName) {
    error = FormatStatusText(kFormatBadName);
    return kFormatBadName;
  }
  // Made under a temporary name and put in place once formatted, so that a failure leaves
  // nothing behind and replaces nothing.
  const std::string temporary = target.string() + ".new";
  int systemError = 0;
  FormatStatus status = CreateBlankImage(temporary, size.bytes, true, &systemError);
  if (status != kFormatOk) {
    error = FormatFailureText(status, systemError);
  } else {
    status = FormatImage(temporary, size, *macName, error);
  }
  if (status == kFormatOk) {
    // Replaces any file already at the target.
    fs::rename(temporary, target, ignored);
    // rename clears the error code on success, so errors left by the earlier ignored calls do not
    // count here.
    if (ignored) {
      error = ignored.message();
      status = kImageCreateFailed;
    }
  }
  // Also runs after a failed rename, so no ".new" file is left behind.
  if (status != kFormatOk) fs::remove(temporary, ignored);
  return status;
}

}  // namespace tessaport
