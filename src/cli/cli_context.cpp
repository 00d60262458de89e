#include "cli/cli_context.h"

#include "disk/image/image_attach.h"

namespace tessaport {

void CliContext::Fail(const std::string& message) {
  err << "tessaport-cli: " << message << '\n';
  exitCode = kExitFailed;
}

void CliContext::UsageError(const std::string& message) {
  err << "tessaport-cli: " << message << '\n';
  exitCode = kExitUsage;
}

bool AttachImages(CliContext& context, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const AttachResult result = AttachImage(context.disks, path);
    if (!result.unit) {
      context.Fail(result.error);
      return false;
    }
  }
  return true;
}

}  // namespace tessaport
