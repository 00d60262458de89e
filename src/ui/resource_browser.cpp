/*
 * Turns the entries of a Macintosh file's resource map into list rows, previews and saved PC
 * files. Open reads the map once through ReadResourceFork and keeps the entries with one row text
 * each. Preview and SaveResource open the fork again on each call and read a resource's bytes from
 * its dataOffset plus 4, past its length word. PreviewOf shows text for TEXT, STR and STR#, a
 * 1-bit picture for the icon and cursor types when enough bytes are there, and otherwise a hex
 * dump. SaveResource writes through ProgressSink to a .partial file, which is moved over the
 * chosen file only when copying and closing succeed.
 */
#include "ui/resource_browser.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "hfs/mac_roman.h"
#include "pcfs/pc_file_system.h"
#include "pcfs/pc_name.h"
#include "ui/file_result_text.h"
#include "ui/free_space_text.h"
#include "ui/ui_messages.h"

namespace tessaport {

namespace {

// Bytes past this count are left out of the dump and marked by a closing "...".
constexpr size_t kHexDumpLimit = 4096;

std::string TypeText(const FourCharCode& type) {
  return MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(type.data()), type.size()));
}

// Compares exactly four bytes, so `code` must hold at least four characters; the callers pass
// four-character literals such as "STR " with its space.
bool IsType(const FourCharCode& type, std::string_view code) {
  return std::memcmp(type.data(), code.data(), 4) == 0;
}

// Mac Roman text with its carriage returns as line ends.
std::string TextOf(std::string_view macRoman) {
  std::string text = MacRomanToUtf8(macRoman);
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

// A Pascal string at `at`; moves `at` past it. Nothing when it runs past the data.
std::optional<std::string_view> PascalString(const std::vector<uint8_t>& data, size_t& at) {
  // Here at < size, so size - at - 1 cannot wrap. Example: 5 bytes, at 0, length byte 4 gives the
  // text in bytes 1 to 4 and moves at to 5; a length byte of 5 gives nothing.
  if (at >= data.size() || data[at] > data.size() - at - 1) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(data.data() + at + 1), data[at]);
  at += 1 + data[at];
  return text;
}

// STR# data begins with a big-endian 16-bit count of strings, while STR holds one string at offset
// 0. A string that runs past the data makes the whole result nothing, and a count of 0 gives empty
// text. Strings are joined by line ends.
std::optional<std::string> StringListText(const std::vector<uint8_t>& data, bool list) {
  size_t at = 0;
  size_t count = 1;
  if (list) {
    if (data.size() < 2) return std::nullopt;
    count = (size_t{data[0]} << 8) | data[1];
    at = 2;
  }
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    const std::optional<std::string_view> item = PascalString(data, at);
    if (!item) return std::nullopt;
    if (i > 0) text += '\n';
    text += TextOf(*item);
  }
  return text;
}

// Each line is an 8-digit hex offset, up to 16 bytes in two-digit hex, and those bytes as
// printable ASCII (0x20 to 0x7E) or '.'.
std::string HexDump(const std::vector<uint8_t>& data) {
  std::string dump;
  const size_t shown = std::min(data.size(), kHexDumpLimit);
  for (size_t line = 0; line < shown; line += 16) {
    dump += fmt::format("{:08x} ", line);
    std::string printable;
    for (size_t i = line; i < line + 16; ++i) {
      if (i < shown) {
        dump += fmt::format(" {:02x}", data[i]);
        printable += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<char>(data[i]) : '.';
      } else {
        // A short last line is padded three spaces per missing byte so its printable column lines
        // up: 20 bytes give a second line of 4 bytes and 12 pads.
        dump += "   ";
      }
    }
    dump += "  " + printable + "\n";
  }
  if (data.size() > shown) dump += "...\n";
  return dump;
}

// A 1-bit icon of `side` x `side` pixels at the data's start.
ResourcePreview IconPreview(const std::vector<uint8_t>& data, int side) {
  ResourcePreview preview;
  preview.kind = PreviewKind::kIcon;
  preview.width = side;
  preview.height = side;
  // Each row is side / 8 bytes: 4 bytes for 32 pixels, so a 32 x 32 icon needs 128 bytes and a 16
  // x 16 one 32, the sizes PreviewOf checks first.
  const size_t rowBytes = static_cast<size_t>(side) / 8;
  preview.pixels.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
  for (size_t y = 0; y < static_cast<size_t>(side); ++y) {
    for (size_t x = 0; x < static_cast<size_t>(side); ++x) {
      const uint8_t byte = data[y * rowBytes + x / 8];
      // Bit 7 is the leftmost pixel of each byte: a first byte of 0x80 sets only the top-left
      // pixel.
      preview.pixels[y * static_cast<size_t>(side) + x] = (byte >> (7 - x % 8)) & 1;
    }
  }
  return preview;
}

// Writes through to a sink, moving the progress bar and stopping at Cancel.
class ProgressSink : public ByteSink {
 public:
  ProgressSink(ByteSink& sink, Shell& shell) : sink_(sink), shell_(shell) {}
  bool Write(const uint8_t* data, size_t count) override {
    // Cancel is checked before every write, and cancelled_ tells a cancel apart from a failed
    // write to the sink.
    if (shell_.CancelRequested()) {
      cancelled_ = true;
      return false;
    }
    if (!sink_.Write(data, count)) return false;
    written_ += count;
    // The position is the running byte count, in the same units as the range SaveResource sets
    // from the resource's size.
    shell_.SetProgressPosition(written_);
    return true;
  }
  bool Cancelled() const { return cancelled_; }

 private:
  ByteSink& sink_;
  Shell& shell_;
  uint64_t written_ = 0;
  bool cancelled_ = false;
};

}  // namespace

std::string ResourceRowText(const ResourceEntry& entry) {
  const std::string name = entry.name ? MacRomanToUtf8(*entry.name) : std::string(" Unnamed");
  return fmt::format("{} ({}-{})", name, TypeText(entry.type), entry.indexInType);
}

ResourcePreview PreviewOf(const ResourceEntry& entry, const std::vector<uint8_t>& data) {
  ResourcePreview preview;
  const FourCharCode& type = entry.type;
  std::optional<std::string> text;
  if (IsType(type, "TEXT")) {
    text = TextOf(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  } else if (IsType(type, "STR ") || IsType(type, "STR#")) {
    text = StringListText(data, IsType(type, "STR#"));
  }
  // STR or STR# data that failed to parse matches neither icon branch and falls to the hex dump.
  if (text) {
    preview.kind = PreviewKind::kText;
    preview.text = std::move(*text);
  } else if ((IsType(type, "ICN#") || IsType(type, "ICON")) && data.size() >= 128) {
    preview = IconPreview(data, 32);
  } else if ((IsType(type, "ics#") || IsType(type, "CURS")) && data.size() >= 32) {
    preview = IconPreview(data, 16);
  } else {
    // kind stays at its default kHex.
    preview.text = HexDump(data);
  }
  // The size shows as "?" when the entry has none.
  preview.details = fmt::format("ID {}, {} bytes, attributes 0x{:02X}", entry.id,
                                entry.size ? GroupDigits(*entry.size, NumberGrouping{}) : "?",
                                entry.attributes);
  return preview;
}

std::optional<ResourceBrowser> ResourceBrowser::Open(MacVolumeSession& session, const ListModel& list,
                                                         size_t row, uint32_t folderId, Shell& shell) {
  if (row >= list.RowCount() || list.Rows()[row].kind != RowKind::kFile) {
    shell.ShowMessage(ui_text::Status(ui_text::kOnlyFilesHaveResources));
    return std::nullopt;
  }
  const std::optional<MacItemRef> file = MacItemOfRow(list, row, folderId);
  // The browser exists before the read so the callback can fill its entries.
  ResourceBrowser inspector(session, *file);
  // Stays a read error if the callback never sets it.
  TransferStatus status = TransferStatus::kSourceReadError;
  const FileResult opened = session.ReadResourceFork(file->parentId, file->name, [&](RandomAccessSource& fork) {
    ResourceMap map;
    status = map.Read(fork);
    if (status == TransferStatus::kOk) inspector.entries_ = map.Entries();
  });
  const std::string shownName = session.ShownName(file->name);
  // A fork that cannot be opened is reported before the map's own status.
  if (opened != FileResult::kOk) {
    shell.ShowMessage(ui_text::Status(std::string(ui_text::kMacFileNotOpened) + " (" + FileResultText(opened) + ".)"));
    return std::nullopt;
  }
  switch (status) {
    case TransferStatus::kOk:
      break;
    case TransferStatus::kNoResources:
      shell.ShowMessage(ui_text::Status(ui_text::kNoResources));
      return std::nullopt;
    case TransferStatus::kSourceReadError:
      shell.ShowMessage(ui_text::Status("The resource fork of " + shownName + " cannot be read."));
      return std::nullopt;
    default:  // kDamagedResourceMap
      shell.ShowMessage(ui_text::Status("The resource map of " + shownName +
                                        " is damaged: Tessaport does not list its resources."));
      return std::nullopt;
  }
  // Rows are made only after a good read, one per entry, so a row index is also an entry index.
  for (const ResourceEntry& entry : inspector.entries_) inspector.rows_.push_back(ResourceRowText(entry));
  return inspector;
}

std::optional<std::vector<uint8_t>> ResourceBrowser::ReadData(size_t row, uint32_t limit) {
  // An entry without a known size yields nothing.
  if (row >= entries_.size() || !entries_[row].size) return std::nullopt;
  const ResourceEntry& entry = entries_[row];
  std::optional<std::vector<uint8_t>> data;
  const FileResult opened = session_->ReadResourceFork(file_.parentId, file_.name, [&](RandomAccessSource& fork) {
    // At most `limit` bytes are read; Preview passes kPreviewLimit, so larger resources are
    // previewed by their first 64 KiB.
    std::vector<uint8_t> bytes(std::min(*entry.size, limit));
    // The 4 skips the length word before the data; a failed read leaves data empty.
    if (fork.ReadAt(entry.dataOffset + 4, bytes.data(), bytes.size())) data = std::move(bytes);
  });
  if (opened != FileResult::kOk) return std::nullopt;
  return data;
}

ResourcePreview ResourceBrowser::Preview(size_t row) {
  // An out-of-range row gives the default preview: kHex with empty text.
  if (row >= entries_.size()) return {};
  const std::optional<std::vector<uint8_t>> data = ReadData(row, kPreviewLimit);
  if (!data) {
    // The details line is still built from the entry; only the text is replaced.
    ResourcePreview preview = PreviewOf(entries_[row], {});
    preview.text = "The resource's data cannot be read: it lies outside the fork, or the volume cannot be read.";
    return preview;
  }
  return PreviewOf(entries_[row], *data);
}

std::string ResourceBrowser::ProposedFileName(size_t row) const {
  if (row >= entries_.size()) return {};
  std::string name = session_->ShownName(file_.name) + " " + TypeText(entries_[row].type) + " " +
                     std::to_string(entries_[row].id) + ".rsrc";
  // Example: a file "A/B" and STR# ID 128 give "A-B STR# 128.rsrc", since '/' and NUL cannot
  // appear in a PC file name.
  std::replace(name.begin(), name.end(), '/', '-');
  std::replace(name.begin(), name.end(), '\0', '-');
  return name;
}

bool ResourceBrowser::SaveResource(size_t row, const std::string& pcFolder, Shell& shell) {
  if (row >= entries_.size()) return false;
  const ResourceEntry& entry = entries_[row];
  SaveFileRequest request;
  request.title = "Get Resource";
  request.initialFolder = pcFolder;
  request.initialName = ProposedFileName(row);
  request.filters = {{"Resource data (*.rsrc)", "*.rsrc"}, {"All files (*)", "*"}};
  const std::optional<std::string> path = shell.AskSaveFile(request);
  // A cancelled save dialog returns false without a message.
  if (!path) return false;
  // The data goes to a new file beside the chosen one, which it replaces only when whole:
  // a file that was there stays as it was when the save fails.
  const std::string partial = *path + ".partial";
  PcFileSink file(partial, PcCreate::kNew);
  if (!file.IsOpen()) {
    shell.ShowMessage(ui_text::Status("Unable to create the PC file " + partial + "!"));
    return false;
  }
  shell.OpenProgress("Saving Resource...");
  shell.SetProgressItem(rows_[row]);
  // The bar's range is the resource's size, or 0 when it is unknown.
  shell.SetProgressRange(entry.size.value_or(0));
  ProgressSink sink(file, shell);
  TransferStatus copied = TransferStatus::kSourceReadError;
  const FileResult opened = session_->ReadResourceFork(file_.parentId, file_.name, [&](RandomAccessSource& fork) {
    copied = ResourceMap::CopyData(fork, entry, sink);
  });
  // The file is closed before the outcome is judged, so a failed close counts as a failed save.
  const bool closed = file.Close();
  shell.CloseProgress();
  const bool written = opened == FileResult::kOk && copied == TransferStatus::kOk && closed;
  if (written && MovePcFile(partial, *path, PcReplace::kYes) == PcStatus::kOk) return true;
  // The partial file is removed after any failure, including a failed move.
  static_cast<void>(DeletePcFile(partial));
  // A save stopped by Cancel ends without a message.
  if (sink.Cancelled()) return false;
  // A fork that could not be opened or read blames the Macintosh file; any other failure blames
  // the PC file.
  shell.ShowMessage(ui_text::Status(copied == TransferStatus::kSourceReadError || opened != FileResult::kOk
                                        ? "The resource's data cannot be read from the Macintosh file."
                                        : "Unable to write the PC file " + *path + "!"));
  return false;
}

}  // namespace tessaport
