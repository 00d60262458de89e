/*
 * Builds the in-use message, adding the lock holder's command and process number when a holder is
 * found.
 */
#include "ui/image_in_use_text.h"

#include <unistd.h>

namespace tessaport {

std::string ImageInUseText(const std::optional<FileIdentity>& file) {
  std::string text = "the image is in use by another program";
  if (!file) return text;
  // This process's own ID is passed so that a lock held by this program is not reported as held by
  // another.
  const std::optional<LockHolder> holder = FindLockHolder(*file, static_cast<int>(::getpid()));
  if (!holder) return text;
  const std::string process = "process " + std::to_string(holder->pid);
  return text + " (" + (holder->command.empty() ? process : holder->command + ", " + process) + ")";
}

}  // namespace tessaport
