// What the details view shows of a row beside its name: size, kind and the date of the
// last change on both sides, and a Macintosh file's type and creator. The client window
// gathers them when it fills a list, one per row, in the list's order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pcfs/pc_file_system.h"
#include "transfer/mac_folder_source.h"
#include "ui/free_space_text.h"

namespace tessaport {

struct RowDetails {
  bool folder = false;
  std::optional<uint64_t> size;      // bytes (both forks of a Macintosh file); none for folders
  std::optional<int64_t> modified;   // Unix time; none where unknown
  std::string kind;                  // "Folder", or the type table's description of the file
  std::string type;                  // Macintosh files: four characters (Mac Roman as UTF-8)
  std::string creator;
};

RowDetails DetailsOfMacEntry(const MacFolderEntry& entry);
RowDetails DetailsOfPcEntry(const std::string& name, const PcItemInfo& info);

// The columns' texts: "1,234,567" (digits grouped as given), "2026-12-13 14:05" in local
// time; empty where the details have none.
std::string SizeColumnText(const RowDetails& details, const NumberGrouping& grouping);
std::string DateColumnText(const RowDetails& details);

}  // namespace tessaport
