/*
 * Guards writes to the machine's own drives. A BlockDevice with no host drive is an image and
 * passes. A host drive needs the --allow-device-writes consent and must have neither a read-only
 * reason nor a lock taken. Each refusal goes through Fail, giving exit code 1.
 */
#include "cli/device_writes.h"

#include <fmt/format.h>

#include "disk/size_text.h"
#include "ui/drive_texts.h"

namespace tessaport {

void AddDeviceWritesFlag(CLI::App& command, bool& allowed) {
  command.add_flag("--allow-device-writes", allowed,
                   "Allow writing to a drive of this machine (/dev/...): its data may be lost");
}

bool ConfirmDeviceWrite(CliContext& context, const BlockDevice& device, const std::string& path,
                        bool allowed) {
  const std::optional<HostDrive>& host = device.Host();
  if (!host) return true;
  if (!allowed) {
    context.Fail(
        fmt::format("'{}' is a drive of this machine ({}, {}): writing to it can "
                    "destroy its data; add --allow-device-writes to go ahead",
                    path, device.Name(), SizeText(host->bytes)));
    return false;
  }
  // Consent is not enough: a drive held read-only or locked is refused, with the reason put into
  // words.
  if (host->readOnlyReason || host->lockTakenOn) {
    context.Fail(fmt::format("cannot write to '{}': {}", path, ReadOnlyReasonText(*host)));
    return false;
  }
  return true;
}

}  // namespace tessaport
