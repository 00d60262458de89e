/*
 * Builds the size, kind, type, creator and date of Macintosh and PC list rows, and formats the
 * size and date columns from them. Folders get only a date and the kind "Folder", and a missing
 * size or date leaves its column empty.
 */
#include "ui/row_details.h"

#include <ctime>

#include "hfs/mac_date.h"
#include "hfs/mac_roman.h"
#include "transfer/file_type_tables.h"

namespace tessaport {

namespace {

std::string FourChars(const std::array<char, 4>& code) {
  return MacRomanToUtf8(std::string(code.data(), code.size()));
}

}  // namespace

RowDetails DetailsOfMacEntry(const MacFolderEntry& entry) {
  RowDetails details;
  // A date of 0 counts as no date.
  if (entry.modified != 0) details.modified = UnixFromMacDate(entry.modified);
  if (entry.kind == MacEntryKind::kFolder) {
    details.folder = true;
    details.kind = "Folder";
    return details;
  }
  // Both forks' lengths are added in 64 bits.
  details.size = uint64_t{entry.dataLength} + entry.resourceLength;
  FourCharCode type{};
  // The characters are copied to bytes to look the type up in the Mac type table.
  for (size_t i = 0; i < type.size(); ++i) type[i] = static_cast<uint8_t>(entry.type[i]);
  details.kind = std::string(kMacTypeTable[FindMacType(type)].description);
  details.type = FourChars(entry.type);
  details.creator = FourChars(entry.creator);
  return details;
}

RowDetails DetailsOfPcEntry(const std::string& name, const PcItemInfo& info) {
  RowDetails details;
  if (info.modified != 0) details.modified = info.modified;
  if (info.kind == PcItemKind::kFolder) {
    details.folder = true;
    details.kind = "Folder";
    return details;
  }
  details.size = info.size;
  const size_t dot = name.rfind('.');
  // A name with no dot, or whose only dot is its first character such as ".profile", is a plain
  // "File"; otherwise its extension is looked up.
  details.kind = dot == std::string::npos || dot == 0
                     ? std::string("File")
                     : std::string(kPcExtensionTable[FindPcExtension(name)].description);
  return details;
}

std::string SizeColumnText(const RowDetails& details, const NumberGrouping& grouping) {
  return details.size ? GroupDigits(*details.size, grouping) : std::string();
}

std::string DateColumnText(const RowDetails& details) {
  if (!details.modified) return {};
  const std::time_t seconds = static_cast<std::time_t>(*details.modified);
  std::tm local{};
  // A time that cannot be broken down leaves the column empty.
  if (localtime_r(&seconds, &local) == nullptr) return {};
  char text[32];
  // The format gives 16 characters, well within the buffer, and strftime's returned length bounds
  // the string.
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string(text, length);
}

}  // namespace tessaport
