/*
 * Maps each replay outcome to the sentence the front ends show, with the image's name in it.
 */
#include "ui/journal_replay_note.h"

namespace tessaport {

std::string JournalReplayNote(const std::string& image, ReplayOutcome outcome) {
  switch (outcome) {
    case ReplayOutcome::kReplayed:
      return "finished a change to '" + image + "' that was cut short";
    case ReplayOutcome::kReplayedInMemory:
      return "replayed an unfinished change to '" + image +
             "' in memory; open the image for writing to settle it";
    case ReplayOutcome::kDiscarded:
      return "a change to '" + image +
             "' was cut short before it reached the volume: the volume is as it was before it";
    // Neither of these gives the user anything to read, so the note comes back empty.
    case ReplayOutcome::kNothing:
    case ReplayOutcome::kUnreadable:
      break;
  }
  return {};
}

}  // namespace tessaport
