// The -t MODE option of put and get, and what the two commands share.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "transfer/copy_request.h"

namespace tessaport {

// macbinary, binhex, auto, or a manual type: data, rsrc, text, macpaint, both.
void AddCopyModeOption(CLI::App& command, std::string& mode);

// The translation a MODE stands for.
CopyTranslation TranslationOfMode(const std::string& mode);

// True when standard error is a terminal: the progress bar is drawn there.
bool ErrorsGoToTerminal();

}  // namespace tessaport
