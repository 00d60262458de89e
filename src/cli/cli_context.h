// What every tessaport-cli command shares: its output streams, its exit code, the
// machine's drives, and attaching the images (or drives) named on the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/interrupt_signals.h"
#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "disk/linux/machine_drives.h"

namespace tessaport {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CliContext {
  CliContext(std::ostream& output, std::ostream& errors, const MachineDrives& drives)
      : out(output), err(errors), machine(drives) {}

  std::ostream& out;
  std::ostream& err;
  int exitCode = kExitOk;
  // The drives of the machine this run works on.
  const MachineDrives& machine;
  // The units, attached images and Volume list of this run.
  DiskContext disks;
  // --wait: an image another program holds is waited for instead of refused.
  bool waitForImage = false;
  // --image-rsrc: the resource fork of the image named on the command line.
  std::string resourceFork;
  // Ctrl-C and SIGTERM while the command runs; null when nothing listens for them.
  const InterruptSignals* interrupts = nullptr;
  bool Interrupted() const { return interrupts != nullptr && interrupts->Received(); }

  // Reports a failed operation: "tessaport-cli: <message>" on stderr, exit code 1.
  void Fail(const std::string& message);
  // Reports a usage error: exit code 2.
  void UsageError(const std::string& message);
  // Tells something worth knowing on stderr; the exit code stays.
  void Note(const std::string& message);
};

// A unit attached for a command, or the words saying why it could not be.
struct CliAttachResult {
  std::optional<uint16_t> unit;
  std::string error;
};

// Attaches one IMAGE argument for a command that writes: an image file, or the machine's
// drive that a device path names (/dev/sdb), at that drive's unit, locked against every
// other program (image_lock.h). Without `allowDeviceWrites` a drive is attached read-only.
CliAttachResult AttachImageOrDevice(CliContext& context, const std::string& path,
                                    bool allowDeviceWrites = false);
// Attaches the IMAGE arguments, the drives first (read-only: they take their units before
// any image), then the images in order (read-only when asked), each locked against
// writers; reports the first that fails and answers false.
bool AttachImages(CliContext& context, const std::vector<std::string>& paths,
                  bool readOnly = false);

// The --wait flag and the --image-rsrc option of the commands that open an image.
void AddWaitOption(CLI::App& command, CliContext& context);

}  // namespace tessaport
