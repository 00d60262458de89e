/*
 * Builds PC names for Macintosh files and finds free names in an open folder. PcNameOfMacFile
 * trims blanks, converts the name and appends the extension. FreePcName probes with PcNameTaken,
 * first the plain name and then numbered forms.
 */
#include "transfer/pc_file_naming.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "pcfs/pc_name.h"

namespace tessaport {

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
}

}  // namespace

std::string PcNameOfMacFile(std::string_view macName, std::string_view extension,
                            MacNameEncoding encoding) {
  // An all-blank name finds nothing here and becomes an empty view.
  const size_t first = macName.find_first_not_of(' ');
  const std::string_view trimmed =
      first == std::string_view::npos
          ? std::string_view{}
          : macName.substr(first, macName.find_last_not_of(' ') - first + 1);
  std::string name = PcNameFromMacName(trimmed, encoding);
  if (extension.empty()) return name;
  const std::string dotted = "." + std::string(extension);
  // "Report.txt" with extension "TXT" is kept as it is.
  if (!EndsWithIgnoringCase(name, dotted)) name += dotted;
  return name;
}

bool PcNameTaken(int folderFd, const std::string& name) {
  struct stat info {};
  // Without following links, a link that points nowhere still counts as taken.
  return fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string FreePcName(int folderFd, const std::string& name, uint32_t& counter) {
  if (!PcNameTaken(folderFd, name)) return name;
  while (true) {
    // The counter is advanced for each number tried, free or not.
    std::string numbered = NumberedPcPath(name, counter++);
    if (!PcNameTaken(folderFd, numbered)) return numbered;
  }
}

}  // namespace tessaport
