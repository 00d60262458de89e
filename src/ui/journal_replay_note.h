// What the front ends tell the user after a volume's journal was replayed.
#pragma once

#include <string>

#include "disk/journal_replay.h"

namespace tessaport {

// The note on a replay of the journal of `image`; empty when there is nothing to say.
std::string JournalReplayNote(const std::string& image, ReplayOutcome outcome);

}  // namespace tessaport
