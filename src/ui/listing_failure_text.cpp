/*
 * Turns a listing failure into words: a Macintosh FileResult here, a PC status through
 * PcStatusText, and the folder loop for the variant's remaining alternative.
 */
#include "ui/listing_failure_text.h"

#include "ui/pc_status_text.h"

namespace tessaport {

const char* ListFailureText(FileResult result) {
  switch (result) {
    case FileResult::kOk: return "done";
    case FileResult::kDamaged: return "the catalog is damaged";
    // Every result other than kOk and kDamaged reads as a missing folder.
    default: return "the folder is not in the catalog";
  }
}

std::string ListingFailureText(const ListingFailure& failure) {
  if (const auto* mac = std::get_if<FileResult>(&failure)) return ListFailureText(*mac);
  if (const auto* pc = std::get_if<PcStatus>(&failure)) return PcStatusText(*pc);
  return "the folder lies inside itself";
}

}  // namespace tessaport
