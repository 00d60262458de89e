// The "PC File Information" dialog's behaviour: a PC item's name, size, last-write date and
// time and the description of its extension; OK renames a file whose name changed (asking
// first when its extension changes). Folders are shown, not renamed.
#pragma once

#include <optional>
#include <string>

#include "ui/list_model.h"
#include "transfer/shell.h"
#include "ui/mac_info_form.h"

namespace tessaport {

class PcInfoForm {
 public:
  static constexpr std::string_view kTitle = "PC File Information";

  // The item of row `row` of the PC list showing `folder`; nothing for a root (the first
  // path row, or a row of the roots), which has no properties.
  static std::optional<PcInfoForm> Open(const ListModel& list, size_t row, const std::string& folder);

  // The fields, UTF-8; only the name is used by OK.
  std::string name;
  std::string size;
  std::string date;
  std::string time;
  std::string description;

  bool IsFile() const { return isFile_; }
  // The most characters the name field takes: 250 for a folder of the path, 255 otherwise.
  size_t NameLimit() const { return pathRow_ ? 250 : 255; }

  // OK: kStayOpen when the user answered No to the extension question.
  DialogEnd Accept(Shell& shell);

 private:
  PcInfoForm() = default;

  std::string path_;  // the item's path at opening
  std::string openedName_;
  std::string openedExtension_;
  bool isFile_ = false;
  bool pathRow_ = false;
};

}  // namespace tessaport
