// What every tessaport-cli command shares: its output streams, its exit code, and
// attaching the images named on the command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "disk/disk_context.h"

namespace tessaport {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CliContext {
  CliContext(std::ostream& output, std::ostream& errors) : out(output), err(errors) {}

  std::ostream& out;
  std::ostream& err;
  int exitCode = kExitOk;
  // The units, attached images and Volume list of this run.
  DiskContext disks;

  // Reports a failed operation: "tessaport-cli: <message>" on stderr, exit code 1.
  void Fail(const std::string& message);
  // Reports a usage error: exit code 2.
  void UsageError(const std::string& message);
};

// Attaches the images in order; reports the first that fails and answers false.
bool AttachImages(CliContext& context, const std::vector<std::string>& paths);

}  // namespace tessaport
