// The words for a folder that could not be listed.
#pragma once

#include <string>

#include "fs/volume_results.h"
#include "pcfs/listing_failure.h"

namespace tessaport {

// Why a Macintosh folder's listing failed: kDamaged (the catalog could not be read to the
// folder's end) or kNotFound (no folder of that ID).
const char* ListFailureText(FileResult result);

// "the catalog is damaged", "permission denied", "the folder lies inside itself", ...
std::string ListingFailureText(const ListingFailure& failure);

}  // namespace tessaport
