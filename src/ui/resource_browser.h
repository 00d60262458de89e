// The "Resource Inspector" dialog's behaviour: the resources of the selected Macintosh
// file's resource fork, one row each in map order ("Name (TYPE-n)", n counting within its
// type), a preview of the selected resource (text, a 1-bit icon, or a hex dump) with its ID,
// size and attributes, and Get Resource, which saves a resource's data to a PC file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/list_model.h"
#include "transfer/resource_map.h"
#include "transfer/shell.h"
#include "ui/mac_info_form.h"

namespace tessaport {

enum class PreviewKind : uint8_t { kText, kIcon, kHex };

struct ResourcePreview {
  PreviewKind kind = PreviewKind::kHex;
  std::string text;  // UTF-8: the text, or the hex dump
  // A 1-bit icon: `width` x `height` pixels, row by row, 1 for black.
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::string details;  // "ID 128, 1,024 bytes, attributes 0x20"
};

class ResourceBrowser {
 public:
  static constexpr std::string_view kTitle = "Resource Inspector";
  // Resources larger than this are previewed by their first bytes.
  static constexpr uint32_t kPreviewLimit = 64 * 1024;

  // Reads the resource map of the file in row `row` of the Macintosh list showing the folder
  // `folderId`; nothing (the message has been shown) when the row is no file, the file
  // cannot be opened, has no resources, or its map is damaged.
  static std::optional<ResourceBrowser> Open(MacVolumeSession& session, const ListModel& list,
                                               size_t row, uint32_t folderId, Shell& shell);

  // The list's rows (UTF-8), in map order.
  const std::vector<std::string>& Rows() const { return rows_; }
  const std::vector<ResourceEntry>& Entries() const { return entries_; }
  ResourcePreview Preview(size_t row);

  // Get Resource: asks for the PC file (proposing "<file> <TYPE> <id>.rsrc" in `pcFolder`)
  // and writes the resource's data there, without its length word, with the progress
  // dialog. True when a file was written.
  bool SaveResource(size_t row, const std::string& pcFolder, Shell& shell);
  std::string ProposedFileName(size_t row) const;

 private:
  ResourceBrowser(MacVolumeSession& session, MacItemRef file) : session_(&session), file_(std::move(file)) {}
  // Up to `limit` bytes of the row's data; nothing when they cannot be read.
  std::optional<std::vector<uint8_t>> ReadData(size_t row, uint32_t limit);

  MacVolumeSession* session_;
  MacItemRef file_;
  std::vector<ResourceEntry> entries_;
  std::vector<std::string> rows_;
};

// "%s (%s-%d)": the name (" Unnamed" when it has none), the type and the position within
// its type.
std::string ResourceRowText(const ResourceEntry& entry);
// The preview of a resource's bytes by its type.
ResourcePreview PreviewOf(const ResourceEntry& entry, const std::vector<uint8_t>& data);

}  // namespace tessaport
