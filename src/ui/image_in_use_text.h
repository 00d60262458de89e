// The words for an image or a drive that another program holds.
#pragma once

#include <optional>
#include <string>

#include "disk/drive.h"

namespace tessaport {

// "the image is in use by another program", naming the program that holds the lock on
// `file` (other than this one) where the kernel tells it: "(tessaport-cli, process 1234)".
std::string ImageInUseText(const std::optional<FileIdentity>& file);

}  // namespace tessaport
