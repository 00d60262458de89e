/*
 * Maps a key press to a list action by matching its key and modifiers against kListKeys, with the
 * keypad modifier masked off so that keypad Enter matches Key_Enter.
 */
#include "ui/qt/list_keys.h"

namespace tessaport {

std::optional<ListKeyAction> ListKeyActionOf(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  for (const ListKey& key : kListKeys) {
    if (key.keys.key() == event.key() && key.keys.keyboardModifiers() == modifiers) return key.action;
  }
  return std::nullopt;
}

}  // namespace tessaport
