// The -t MODE option of put and get, and what the two commands share.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "transfer/preferences.h"

namespace tessaport {

// macbinary, binhex, auto, or a manual type: data, rsrc, text, macpaint, both.
void AddCopyModeOption(CLI::App& command, std::string& mode);

// The preferences a MODE stands for: files are named without asking, and replace a PC file
// of the same name unless `number` asks for numbered names; text written to the PC ends
// its lines with CR LF, or with LF alone when `lineFeeds` asks for it.
Preferences CopyPreferences(const std::string& mode, bool number, bool lineFeeds = false);

// True when standard error is a terminal: the progress bar is drawn there.
bool ErrorsGoToTerminal();

}  // namespace tessaport
