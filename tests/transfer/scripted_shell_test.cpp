// The scripted Shell that the copy engine's and the windows' tests drive: it must record
// every call and hold the test to its script, or those tests could pass unseen.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "fixtures/scripted_shell.h"

namespace tessaport::testing {
namespace {

// The script is set before the calls. Questions take the scripted answers in order, while the
// OK-only message returns kOk without using one; the save dialog returns the scripted path, and
// Cancel reads false at position 1 and true once position 2 is set.
TEST(ScriptedShell, RecordsEveryCallAndAnswersFromTheScript) {
  ScriptedShell shell;
  shell.AnswerNextQuestion(MessageAnswer::kNo);
  shell.AnswerNextQuestion(MessageAnswer::kYes);
  shell.AnswerNextSaveDialog("/pc/Chosen.BIN");
  shell.CancelAtPosition(2);

  shell.SetWaitCursor(true);
  shell.OpenProgress("Copying Macintosh Files...");
  EXPECT_EQ(shell.ShowMessage({"Unable to open PC file!", std::string(kCaptionStatus),
                               MessageIcon::kExclamation, MessageButtons::kOk}),
            MessageAnswer::kOk);
  EXPECT_EQ(shell.ShowMessage({"Delete a?", std::string(kCaptionConfirmation),
                               MessageIcon::kQuestion, MessageButtons::kYesNoCancel}),
            MessageAnswer::kNo);
  EXPECT_EQ(shell.ShowMessage({"Delete b?", std::string(kCaptionConfirmation),
                               MessageIcon::kQuestion, MessageButtons::kYesNoCancel}),
            MessageAnswer::kYes);
  EXPECT_EQ(shell.AskSaveFile({"Select a Filename", "/pc", "Letter.BIN", {}, true}),
            "/pc/Chosen.BIN");
  shell.SetProgressItem("Translating Macintosh file 'Letter'...");
  shell.SetProgressRange(70000);
  shell.SetProgressPosition(1);
  EXPECT_FALSE(shell.CancelRequested());
  shell.SetProgressPosition(2);
  EXPECT_TRUE(shell.CancelRequested());
  shell.CloseProgress();
  shell.SetWaitCursor(false);

  // The transcript records what was shown, the save dialog with its offered name rather than the
  // answer, and "cancel pressed" where CancelRequested first returned true.
  EXPECT_EQ(shell.Transcript(),
            (std::vector<std::string>{
                "cursor wait",
                "progress open: Copying Macintosh Files...",
                "message Status/exclamation/ok: Unable to open PC file!",
                "message Confirmation/question/yes-no-cancel: Delete a?",
                "message Confirmation/question/yes-no-cancel: Delete b?",
                "save Select a Filename in /pc as Letter.BIN",
                "progress item: Translating Macintosh file 'Letter'...",
                "progress range 70000",
                "progress position 1",
                "progress position 2",
                "cancel pressed",
                "progress close",
                "cursor arrow",
            }));
  // All three messages are kept, the OK-only one included.
  EXPECT_EQ(shell.Messages().size(), 3u);
}

// Each block must raise a nonfatal failure whose text holds the given phrase: a question or save
// dialog with no scripted answer, a scripted answer never used, and a Cancel scripted at a
// position the progress never reached.
TEST(ScriptedShell, HoldsTheTestToItsScript) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedShell shell;
        (void)shell.ShowMessage({"Replace?", "Confirmation", MessageIcon::kQuestion,
                                 MessageButtons::kYesNo});
      },
      "unscripted question: Replace?");
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedShell shell;
        (void)shell.AskSaveFile({"Select a Filename", "/pc", "A.BIN", {}, true});
      },
      "unscripted save dialog for A.BIN");
  // Nothing is called after the answer is scripted, so the failure comes when the shell leaves its
  // block.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedShell shell;
        shell.AnswerNextQuestion(MessageAnswer::kYes);
      },
      "1 scripted answers were never asked for");
  // Position 4 stops short of the scripted 5.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedShell shell;
        shell.CancelAtPosition(5);
        shell.SetProgressPosition(4);
      },
      "the scripted Cancel was never reached");
}

}  // namespace
}  // namespace tessaport::testing
