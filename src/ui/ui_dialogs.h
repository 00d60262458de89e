// The dialogs of the windows beyond the Shell's message boxes: the front end shows them,
// tests answer them from a script.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/preferences_form.h"

namespace tessaport {

class MacInfoForm;
class PcInfoForm;
class ResourceBrowser;
class FormatEditor;

struct NewFolderRequest {
  std::string title;  // "New PC Folder" or "New Macintosh Folder"
  std::string label = "Name:";
  std::string initialName = "New Folder";
  uint32_t maxLength = 0;  // characters
};

class UiDialogs {
 public:
  virtual ~UiDialogs() = default;
  // The New Folder dialog; the name typed (UTF-8), or nothing on Cancel.
  virtual std::optional<std::string> AskNewFolderName(const NewFolderRequest& request) = 0;
  // The Preferences dialog over `form`; true when closed with OK.
  virtual bool EditPreferences(PreferencesForm& form) = 0;
  // The information dialogs over their forms: OK hands the fields to the form's Accept,
  // and the dialog closes unless it answers kStayOpen. True when closed by OK.
  virtual bool EditMacInfo(MacInfoForm& form) = 0;
  virtual bool EditPcInfo(PcInfoForm& form) = 0;
  // The Resource Inspector over `inspector`, until Exit.
  virtual void InspectResources(ResourceBrowser& inspector) = 0;
  // "Format/Partition Macintosh Disk" over `editor` until Done; its Format button calls
  // `format`, which may run long (a front end keeps its windows painting meanwhile).
  virtual void EditFormat(FormatEditor& editor, const std::function<void()>& format) = 0;
  virtual void ShowAbout() = 0;
  // The help text at its contents.
  virtual void ShowHelp() = 0;
  // Closes the main window, which ends the program.
  virtual void CloseMainWindow() = 0;
};

}  // namespace tessaport
