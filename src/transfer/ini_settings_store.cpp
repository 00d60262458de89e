/*
 * Reads and writes single values in one group of an INI file by scanning it as plain lines. No
 * state is kept between calls: ReadValue reads the whole file afresh each time, and WriteValues
 * reads every line, edits the list in memory one value after another, then writes the whole text
 * through ReplaceFile.
 */
#include "transfer/ini_settings_store.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

#include "pcfs/pc_file_system.h"
#include "pcfs/pc_roots.h"

namespace tessaport {

namespace {

std::string_view Trim(std::string_view text) {
  // Carriage returns are trimmed too, so files with CRLF line ends read the same.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The section a line opens ("[2.0]" opens "2.0"), or nothing for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return line.substr(1, line.size() - 2);
}

// The key of a "key=value" line, or nothing.
std::optional<std::string_view> KeyOf(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  // Comment lines (";" or "#") and section lines have no key.
  if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#' || trimmed[0] == '[') {
    return std::nullopt;
  }
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Trim(trimmed.substr(0, equals));
}

// A value as QSettings writes numbers (plain decimal, perhaps quoted) or booleans.
std::optional<uint32_t> ParseValue(std::string_view text) {
  text = Trim(text);
  // Quotes go only when they stand at both ends: "\"42\"" gives 42.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  if (text == "true") return 1;
  if (text == "false") return 0;
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Signs, trailing text such as "12abc" and values above 4294967295 all fail, since from_chars
  // stops early or reports out of range.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  // A missing or unreadable file gives no lines, so a read finds nothing and a write starts from
  // an empty file.
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) lines.push_back(line);
  return lines;
}

// Writes `text` to a new file beside `path` and renames it over `path`. A settings file
// that is a link (as dotfile managers make them) is replaced where the link points.
bool ReplaceFile(std::string path, const std::string& text) {
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) {
    // Following the link to its final target puts the temporary file in the target's folder, so
    // the rename stays within one file system and the link itself survives.
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (error) return false;
    path = target.string();
  }
  std::string temporary = path + ".XXXXXX";
  // mkstemp replaces the six X's with a unique name and creates the file with mode 0600.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  struct stat old {};
  // When the old file exists its permission bits are copied to the new one; otherwise mkstemp's
  // mode stays.
  bool ok = stat(path.c_str(), &old) != 0 || fchmod(fd, old.st_mode & 07777) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    // Short writes continue from where they stopped; a write that returns 0 or -1 ends the loop as
    // a failure.
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    ok = written > 0;
    if (ok) done += static_cast<size_t>(written);
  }
  // The data reaches the disk before the rename, and the descriptor is closed even after a failed
  // write.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (ok && MovePcFile(temporary, path, PcReplace::kYes) == PcStatus::kOk) return true;
  (void)DeletePcFile(temporary);
  return false;
}

}  // namespace

std::string IniSettingsStore::DefaultPath() {
  const char* configHome = getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (configHome != nullptr && configHome[0] == '/') {
    folder = configHome;
  } else {
    const std::string home = PcHomeFolder();
    if (home.empty()) return {};
    folder = home + "/.config";
  }
  return folder + "/Ovelmarch/Tessaport.conf";
}

std::optional<uint32_t> IniSettingsStore::ReadValue(std::string_view name) const {
  bool inGroup = false;
  for (const std::string& line : ReadLines(path_)) {
    if (const auto section = SectionOf(line)) {
      // Each section line resets the state, so a group that appears twice is searched in both
      // places and the first matching key wins.
      inGroup = *section == group_;
    } else if (const auto key = KeyOf(line); inGroup && key && *key == name) {
      return ParseValue(std::string_view(line).substr(line.find('=') + 1));
    }
  }
  return std::nullopt;
}

TransferStatus IniSettingsStore::WriteValues(std::span<const SettingsValue> values) {
  if (path_.empty()) return TransferStatus::kTargetWriteError;
  std::vector<std::string> lines = ReadLines(path_);
  for (const SettingsValue& value : values) {
    const std::string newLine = std::string(value.name) + "=" + std::to_string(value.value);
    // Replace the value's line in the group, or add it after the group's last line.
    std::optional<size_t> groupEnd;
    bool replaced = false;
    bool inGroup = false;
    // groupEnd ends just after the last nonblank line of the group (the later one when the group
    // appears twice), so blank lines that close the group stay after a new line; only the first
    // matching key is replaced.
    for (size_t i = 0; i < lines.size() && !replaced; ++i) {
      if (const auto section = SectionOf(lines[i])) {
        inGroup = *section == group_;
        if (inGroup) groupEnd = i + 1;
      } else if (inGroup) {
        if (const auto key = KeyOf(lines[i]); key && *key == value.name) {
          lines[i] = newLine;
          replaced = true;
        } else if (!Trim(lines[i]).empty()) {
          groupEnd = i + 1;
        }
      }
    }
    if (replaced) continue;
    if (!groupEnd) {
      // A blank line sets the new section apart: "[Other]", "A=1" becomes "[Other]", "A=1", "",
      // "[2.0]", then the value.
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
      lines.push_back("[" + group_ + "]");
      groupEnd = lines.size();
    }
    // Example: for "[2.0]", "X=1", "", "[Other]" groupEnd is 2, so the new line goes in before the
    // blank line.
    lines.insert(lines.begin() + static_cast<ptrdiff_t>(*groupEnd), newLine);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  std::error_code ignored;
  // A folder that cannot be made is not reported here; mkstemp then fails and the write returns
  // kTargetWriteError.
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
  return ReplaceFile(path_, text) ? TransferStatus::kOk : TransferStatus::kTargetWriteError;
}

}  // namespace tessaport
