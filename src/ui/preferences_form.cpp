/*
 * Keeps the Preferences dialog's control state in plain fields and works out which controls are
 * enabled from the clicks. On OK it writes those fields over a copy of the preferences it was
 * built from, so settings without a control are kept as they were.
 */
#include "ui/preferences_form.h"

namespace tessaport {

// stored_ is set in the initializer list before the body runs, so SetAutoFileNaming below can
// already read the stored overwrite setting.
PreferencesForm::PreferencesForm(const Preferences& preferences) : stored_(preferences) {
  confirmDeletes = preferences.confirmDeletes;
  confirmFormats = preferences.confirmFormats;
  SetAutoFileNaming(preferences.autoFileNaming);
  ChooseTranslation(preferences.translation);
  fileType = static_cast<int32_t>(preferences.translationType);
  pcLineEnds = preferences.pcLineEnds;
}

void PreferencesForm::SetAutoFileNaming(bool checked) {
  autoFileNaming = checked;
  overwriteEnabled = checked;
  // The stored value comes back, not the last click: with stored false, checking, ticking
  // Overwrite, unchecking and checking again leaves Overwrite unchecked.
  overwriteDuplicates = checked && stored_.overwriteDupFiles;
}

void PreferencesForm::ChooseTranslation(Translation chosen) {
  translation = chosen;
  fileTypesEnabled = chosen == Translation::kManual;
}

Preferences PreferencesForm::Accept() const {
  Preferences result = stored_;
  result.confirmDeletes = confirmDeletes;
  result.confirmFormats = confirmFormats;
  result.autoFileNaming = autoFileNaming;
  result.overwriteDupFiles = overwriteDuplicates;
  result.translation = translation;
  result.pcLineEnds = pcLineEnds;
  // A list with no entry (-1), or an index at or past kTranslationTypeCount, is stored as type 0.
  result.translationType =
      fileType >= 0 && static_cast<uint32_t>(fileType) < kTranslationTypeCount ? static_cast<uint32_t>(fileType) : 0;
  return result;
}

}  // namespace tessaport
