/*
 * Works out the command flags from the two selection counts and the two list depths. A PC
 * selection takes precedence over a Macintosh one, and with nothing selected only New Folder is
 * added.
 */
#include "ui/command_state.h"

namespace tessaport {

namespace {

constexpr uint32_t Bit(CommandFlag flag) { return static_cast<uint32_t>(flag); }

constexpr uint32_t kNoVolumeBits = Bit(CommandFlag::kFormat) | Bit(CommandFlag::kScan);

}  // namespace

CommandState ComputeCommandState(size_t pcSelected, size_t macSelected, size_t macDepth,
                                 size_t pcDepth) {
  uint32_t bits = 0;
  if (pcSelected >= 1) {
    if (pcDepth > 0) {
      bits |= Bit(CommandFlag::kDelete) | Bit(CommandFlag::kNewFolder);
      if (pcSelected == 1) bits |= Bit(CommandFlag::kProperties);
      if (macDepth > 0) bits |= Bit(CommandFlag::kCopyToMac);
    }
  } else if (macSelected < 1) {
    // With nothing selected and both lists at the top, the result is format and scan alone (0x20 |
    // 0x80 = 0xA0), without New Folder.
    if (macDepth < 1 && pcDepth < 1) return CommandState(kNoVolumeBits);
    bits |= Bit(CommandFlag::kNewFolder);
  } else if (macDepth > 0) {
    bits |= Bit(CommandFlag::kDelete) | Bit(CommandFlag::kNewFolder);
    if (macSelected == 1) bits |= Bit(CommandFlag::kProperties) | Bit(CommandFlag::kInspector);
    if (pcDepth > 0) bits |= Bit(CommandFlag::kCopyToPc);
  }
  // Format and scan are added whenever the Volume list is shown, whatever is selected.
  if (macDepth == 0) bits |= kNoVolumeBits;
  return CommandState(bits);
}

}  // namespace tessaport
