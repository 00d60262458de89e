/*
 * Builds the display names of the machine's drives from unit numbers, drive kinds, models and
 * device names, and cleans the vendor and product text that SCSI devices report. A name built
 * around a model or inquiry text goes through FitName, which cuts only that middle part, so the
 * leading number and the device in parentheses stay whole.
 */
#include "disk/linux/host_drive_names.h"

#include "disk/status.h"

namespace tessaport {

namespace {

constexpr size_t kMaxNameLength = 63;

// `head` + `middle` + `tail`, with `middle` cut so that the whole fits a device name.
std::string FitName(std::string_view head, std::string_view middle, std::string_view tail) {
  const size_t fixed = head.size() + tail.size();
  // Head and tail are never cut. When together they reach 63 characters, room is 0 and the name
  // may run past the limit. Example: "Hard Disk #1 - " (15) plus " (sdb)" (6) leaves room for 42
  // characters of model.
  const size_t room = fixed < kMaxNameLength ? kMaxNameLength - fixed : 0;
  std::string name(head);
  name += middle.substr(0, room);
  name += tail;
  return name;
}

std::string Parenthesized(std::string_view device) { return " (" + std::string(device) + ")"; }

const char* FloppyLabel(uint16_t kind) {
  switch (kind) {
    case kKind360K:
      return "360K";
    case kKind1200K:
      return "1.2M";
    case kKind720K:
      return "720K";
    case kKind1440K:
      return "1.44M";
    case kKind2880K:
      return "2.88M";
    default:
      return nullptr;
  }
}

}  // namespace

std::string FloppyDriveName(uint16_t unit, uint16_t kind, std::string_view device) {
  const char* label = FloppyLabel(kind);
  const std::string number = "Floppy Drive #" + std::to_string(unit);
  // An unknown drive kind gets no device suffix.
  if (label == nullptr) return "??? " + number;
  return std::string(label) + " " + number + Parenthesized(device);
}

std::string HardDiskName(uint16_t unit, std::string_view model, std::string_view device) {
  // Numbers count from the first hard disk unit: unit kHardDiskUnitFirst + 1 is "Hard Disk #1".
  const std::string head = "Hard Disk #" + std::to_string(unit - kHardDiskUnitFirst);
  if (model.empty()) return head + Parenthesized(device);
  return FitName(head + " - ", model, Parenthesized(device));
}

std::string CdDriveName(uint16_t unit, std::string_view device) {
  // Units count up from letter A: kCdUnitFirst is 'A', the next unit is 'B'.
  const char letter = static_cast<char>('A' + (unit - kCdUnitFirst));
  return std::string("CD-ROM Drive - Unit ") + letter + Parenthesized(device);
}

std::string ScsiDeviceName(int host, int target, std::string_view text, std::string_view device) {
  return FitName("SCSI HD#" + std::to_string(host) + ",ID#" + std::to_string(target) + " - ", text,
                 Parenthesized(device));
}

std::string InquiryText(std::string_view vendorAndProduct) {
  std::string text;
  for (const char c : vendorAndProduct) text += (c >= 0x20 && c < 0x7F) ? c : ' ';
  // When every character is blank, find_last_not_of gives npos, npos + 1 wraps to 0, and the whole
  // string is erased, leaving "".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace tessaport
