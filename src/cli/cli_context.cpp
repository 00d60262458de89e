/*
 * Reports errors under the tool's prefix and sets the exit code, and attaches command-line IMAGE
 * arguments as units. A path FindDevice recognises is attached through MachineDrives::Attach, and
 * any other path through AttachImageWithForks. Either result then goes to LockAttached, where a
 * lock refused as in use undoes the attach, removing both the unit and its attachedImages entry.
 * AttachImages attaches drives before image files and stops at the first failure. AddWaitOption
 * binds --wait and --image-rsrc to fields of the context that the attach helpers read later.
 */
#include "cli/cli_context.h"

#include "disk/image/image_attach.h"
#include "transfer/image_forks.h"
#include "ui/drive_texts.h"
#include "ui/image_error_text.h"
#include "ui/image_in_use_text.h"

namespace tessaport {

// Fail and UsageError differ only in the exit code they set; a later report overwrites the code of
// an earlier one.
void CliContext::Fail(const std::string& message) {
  err << "tessaport-cli: " << message << '\n';
  exitCode = kExitFailed;
}

void CliContext::UsageError(const std::string& message) {
  err << "tessaport-cli: " << message << '\n';
  exitCode = kExitUsage;
}

// Same prefix as Fail, but exitCode is left as it was, so a note never turns a run into a failure.
void CliContext::Note(const std::string& message) { err << "tessaport-cli: " << message << '\n'; }

namespace {

CliAttachResult AttachDevice(CliContext& context, const MachineDrives::Lookup& device,
                             bool allowDeviceWrites) {
  // A lookup that found no drive carries its problem, which becomes the error words with no unit.
  if (!device.drive) return {std::nullopt, DriveProblemText(device.problem)};
  const MachineDrives::AttachResult attached =
      context.machine.Attach(context.disks.units, *device.drive, allowDeviceWrites);
  if (!attached.unit) return {std::nullopt, DriveProblemText(attached.problem)};
  return {attached.unit, ""};
}

// Locks the file behind a newly attached unit against other programs; on refusal the unit
// is detached again and the answer carries the reason.
CliAttachResult LockAttached(CliContext& context, const std::string& path,
                             CliAttachResult attached, ImageLockKind kind) {
  if (!attached.unit) return attached;
  const std::shared_ptr<Drive> drive = context.disks.units.Find(*attached.unit);
  // Only a kInUse answer undoes the attach; a unit the table cannot find, or any other lock
  // result, is handed back as attached.
  if (!drive || drive->Lock(kind, context.waitForImage) != ImageLockResult::kInUse) {
    return attached;
  }
  const std::string refusal = "'" + path + "': " + ImageInUseText(drive->LockedFile());
  context.disks.units.Detach(*attached.unit);
  // The attached-images list is cleaned as well as the unit table, so no entry is left pointing at
  // the detached unit.
  std::erase_if(context.disks.attachedImages,
                [&](const AttachedImage& image) { return image.unit == *attached.unit; });
  return {std::nullopt, refusal};
}

// An image file, with its forks when it is kept as a Macintosh file (an NDIF image).
CliAttachResult AttachImageFile(CliContext& context, const std::string& path, bool readOnly) {
  const ImageAttachResult attached =
      AttachImageWithForks(context.disks, path, context.resourceFork, readOnly);
  // The error words are filled in whether or not a unit came back; the callers shown read them
  // only when unit is empty.
  return {attached.unit, ImageErrorText(attached.error)};
}

}  // namespace

CliAttachResult AttachImageOrDevice(CliContext& context, const std::string& path,
                                    bool allowDeviceWrites) {
  // A device path is attached as the machine's drive, with allowDeviceWrites deciding write
  // access. Any other path is an image file opened writable. Both kinds are locked exclusively.
  const std::optional<MachineDrives::Lookup> device = context.machine.FindDevice(path);
  return LockAttached(context, path,
                      device ? AttachDevice(context, *device, allowDeviceWrites)
                             : AttachImageFile(context, path, false),
                      ImageLockKind::kExclusive);
}

bool AttachImages(CliContext& context, const std::vector<std::string>& paths, bool readOnly) {
  // One --image-rsrc value can belong to only one image, so more than one path with it is a usage
  // error.
  if (!context.resourceFork.empty() && paths.size() > 1) {
    context.UsageError("--image-rsrc names the resource fork of one image");
    return false;
  }
  // Two passes over the same list: the first attaches only drives, the second only image files.
  // E.g. for paths a.img and /dev/sdb, /dev/sdb is attached in pass one and a.img in pass two, so
  // drives take their units first.
  for (const bool devices : {true, false}) {
    for (const std::string& path : paths) {
      const std::optional<MachineDrives::Lookup> device = context.machine.FindDevice(path);
      if (device.has_value() != devices) continue;
      const CliAttachResult result =
          LockAttached(context, path,
                       device ? AttachDevice(context, *device, false)
                              : AttachImageFile(context, path, readOnly),
                       ImageLockKind::kShared);
      // Units attached before the failing path stay attached; only the failing one is reported.
      if (!result.unit) {
        context.Fail(result.error);
        return false;
      }
    }
  }
  return true;
}

}  // namespace tessaport

namespace tessaport {

// Both options write straight into the context, so the context must outlive the parse and the
// callback that reads them.
void AddWaitOption(CLI::App& command, CliContext& context) {
  command.add_flag("--wait", context.waitForImage,
                   "Wait while another program uses the image, instead of failing at once");
  command.add_option("--image-rsrc", context.resourceFork,
                     "The image's resource fork (a Disk Copy 6 image's block map): a resource "
                     "fork file or an AppleDouble header file")
      ->check(CLI::ExistingFile);
}

}  // namespace tessaport
