// The rules of the Preferences dialog, apart from any toolkit: what its controls show,
// which are enabled, how clicks change them, and what OK stores. The dialog shows a form
// and reports each click to it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "transfer/preferences.h"

namespace tessaport {

class PreferencesForm {
 public:
  explicit PreferencesForm(const Preferences& preferences);

  // The controls.
  bool confirmDeletes = false;
  bool confirmFormats = false;
  bool autoFileNaming = false;
  bool overwriteDuplicates = false;
  bool overwriteEnabled = false;
  Translation translation = Translation::kMacBinary;  // the radio button checked
  bool fileTypesEnabled = false;                      // the "File types:" label and list
  int32_t fileType = 0;                               // the list's entry; -1 for none
  PcLineEnds pcLineEnds = PcLineEnds::kCrLf;          // the "PC text line ends" list

  // "Automatic file naming" clicked into its new state: checked enables "Overwrite
  // duplicates" at the stored value, unchecked clears and disables it.
  void SetAutoFileNaming(bool checked);
  // A radio button clicked: Manual enables the file types, the others disable them.
  void ChooseTranslation(Translation translation);

  // OK: the preferences the controls say (the others of `preferences` kept).
  [[nodiscard]] Preferences Accept() const;

 private:
  Preferences stored_;
};

}  // namespace tessaport
