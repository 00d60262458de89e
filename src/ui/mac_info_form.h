// The "Macintosh File Information" dialog's behaviour: the item's name, creator, type, fork
// lengths, dates, type description and the Locked and Invisible Finder flags, shown as
// texts; OK stores type, creator and flags and renames the item when its name changed. A
// folder shows "Macintosh Folder"; the volume's own folder renames the volume.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/list_model.h"
#include "transfer/shell.h"
#include "ui/mac_volume_session.h"

namespace tessaport {

// How a dialog's OK ends: the dialog closes, or stays open for the user to go on.
enum class [[nodiscard]] DialogEnd : uint8_t { kClose, kStayOpen };

// A Macintosh item named by the folder that holds it and its Mac Roman name.
struct MacItemRef {
  uint32_t parentId = 0;
  std::string name;
  bool volumeRoot = false;  // the volume's own folder: its name is the volume's
};

// The item that row `row` of the Macintosh list shows while a volume is open (`folderId`
// is the folder the list shows); nothing for a row of the Volume list or outside the list.
std::optional<MacItemRef> MacItemOfRow(const ListModel& list, size_t row, uint32_t folderId);

class MacInfoForm {
 public:
  static constexpr std::string_view kTitle = "Macintosh File Information";

  // Reads the item; nothing when it cannot be read (the message has been shown).
  static std::optional<MacInfoForm> Open(MacVolumeSession& session, const MacItemRef& item,
                                         Shell& shell);

  // The fields, UTF-8. The editable ones are name, creator, type, locked and invisible.
  std::string name;
  std::string creator;  // at most 4 characters
  std::string type;
  std::string dataFork;  // byte counts, "%ld"
  std::string resourceFork;
  std::string date;  // last modification
  std::string time;
  std::string created;  // date and time of creation
  std::string description;
  bool locked = false;
  bool invisible = false;

  bool IsFile() const { return isFile_; }
  // The item, its name as stored after a rename.
  const MacItemRef& Item() const { return item_; }
  // The most characters a name may have: 31, or 27 for a volume.
  size_t NameLimit() const;

  // OK: a file stores its creator, type and flags (every time, changed or not); an item
  // whose name changed is renamed. A name that cannot be a Macintosh name keeps the dialog
  // open; the engine's failures are shown and the dialog closes.
  DialogEnd Accept(Shell& shell);

 private:
  MacInfoForm(MacVolumeSession& session, MacItemRef item) : session_(&session), item_(std::move(item)) {}
  bool StoreFileInfo(Shell& shell);
  bool Rename(Shell& shell, const std::string& macName);

  MacVolumeSession* session_;
  MacItemRef item_;
  bool isFile_ = false;
  // As read: the flags other than the two shown stay as they were.
  uint16_t finderFlags_ = 0;
  uint8_t fileFlags_ = 0;
};

// The fields of a four-character code: its Mac Roman characters as UTF-8 (a zero byte ends
// it); and back: up to 4 characters, padded with blanks on the right. Nothing when the text
// holds a character Mac Roman does not have.
std::string FourCharText(const std::array<char, 4>& code);
std::optional<std::array<char, 4>> FourCharCodeOf(const std::string& text);

}  // namespace tessaport
