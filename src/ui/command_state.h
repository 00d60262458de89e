// The command state flags: which commands the selection and the open volume allow. The
// client window recomputes them after every change of selection, list contents or volume;
// the toolbar enables its buttons by them and each command tests its flag before it acts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaport {

enum class CommandFlag : uint32_t {
  kCopyToMac = 0x01,
  kCopyToPc = 0x02,
  kDelete = 0x04,
  kProperties = 0x08,  // exactly one item selected
  kNewFolder = 0x10,
  kFormat = 0x20,     // no Macintosh volume open
  kInspector = 0x40,  // exactly one Macintosh row selected in an open volume
  kScan = 0x80,       // no Macintosh volume open
};

class CommandState {
 public:
  // The state before the lists are first filled: format and scan allowed.
  static constexpr uint32_t kInitialBits = 0xA0;

  constexpr CommandState() = default;
  constexpr explicit CommandState(uint32_t bits) : bits_(bits) {}

  constexpr bool Has(CommandFlag flag) const { return (bits_ & static_cast<uint32_t>(flag)) != 0; }
  constexpr uint32_t Bits() const { return bits_; }
  // The same flags less `flag`.
  constexpr CommandState Without(CommandFlag flag) const {
    return CommandState(bits_ & ~static_cast<uint32_t>(flag));
  }
  constexpr bool operator==(const CommandState&) const = default;

 private:
  uint32_t bits_ = kInitialBits;
};

// The flags for `pcSelected` and `macSelected` selected rows and the two lists' depths (the
// Macintosh depth is 0 when the Volume list is shown, the PC depth 0 at the roots).
[[nodiscard]] CommandState ComputeCommandState(size_t pcSelected, size_t macSelected,
                                               size_t macDepth, size_t pcDepth);

}  // namespace tessaport
