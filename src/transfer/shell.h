// How the toolkit-free behaviour (the copy engine, the windows' logic) talks to the user:
// message boxes, the save-file dialog, the progress dialog and the wait cursor. The Qt
// front end implements it with dialogs, tessaport-cli with standard error, and tests with
// a scripted fake that records every call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaport {

// Captions of the message boxes.
inline constexpr std::string_view kCaptionProduct = "Tessaport";  // a command's precondition
inline constexpr std::string_view kCaptionStatus = "Status";  // an operation's result
inline constexpr std::string_view kCaptionError = "Error";    // a PC folder that cannot be read
inline constexpr std::string_view kCaptionConfirmation = "Confirmation";  // a question

enum class MessageIcon : uint8_t { kNone, kStop, kExclamation, kQuestion, kInformation };
enum class MessageButtons : uint8_t { kOk, kOkCancel, kYesNo, kYesNoCancel };
// The answer values of the classic message box.
enum class MessageAnswer : uint8_t { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

struct Message {
  std::string text;  // UTF-8
  std::string caption;
  MessageIcon icon = MessageIcon::kNone;
  MessageButtons buttons = MessageButtons::kOk;
  // The item a copy's message is about, for the front end to name beside the text (UTF-8:
  // a PC path, or a Macintosh path in colon syntax); empty when the message is about no
  // single item.
  std::string item{};
};

struct FileFilter {
  std::string label;    // "MacBinary II (*.BIN)"
  std::string pattern;  // "*.bin"
};

struct SaveFileRequest {
  std::string title;          // "Select a Filename"
  std::string initialFolder;  // a PC folder path
  std::string initialName;
  std::vector<FileFilter> filters;
  bool confirmOverwrite = true;  // ask before an existing file is chosen
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Shows a message box and waits for the answer (kOk for a box with only OK).
  virtual MessageAnswer ShowMessage(const Message& message) = 0;

  // Asks for the path of a file to write; nothing when the user cancels.
  virtual std::optional<std::string> AskSaveFile(const SaveFileRequest& request) = 0;

  // The progress dialog: a heading line, an item line, a bar and Cancel. Opening it clears
  // the item line and sets the bar to 0 of 1. Counts are 64-bit: a front end whose bar
  // takes smaller numbers scales them.
  virtual void OpenProgress(std::string_view heading) = 0;
  virtual void SetProgressItem(std::string_view line) = 0;
  virtual void SetProgressRange(uint64_t maximum) = 0;  // 0..maximum, position 0
  virtual void SetProgressPosition(uint64_t position) = 0;
  // True once the user has pressed Cancel since the dialog opened. Long operations ask
  // between pieces and stop cleanly.
  [[nodiscard]] virtual bool CancelRequested() = 0;
  virtual void CloseProgress() = 0;

  // The wait cursor while a long operation runs; the arrow again after it.
  virtual void SetWaitCursor(bool waiting) = 0;
};

}  // namespace tessaport
