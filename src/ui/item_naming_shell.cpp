/*
 * Folds a message's item into its text through ui_text::ItemFailure and clears the item, so that
 * the wrapped shell receives a single text.
 */
#include "ui/item_naming_shell.h"

#include "ui/ui_messages.h"

namespace tessaport {

MessageAnswer ItemNamingShell::ShowMessage(const Message& message) {
  if (message.item.empty()) return shell_.ShowMessage(message);
  Message named = message;
  named.text = ui_text::ItemFailure(message.text, message.item).text;
  named.item.clear();
  return shell_.ShowMessage(named);
}

}  // namespace tessaport
