// The keys of the two file lists, as Linux file managers have them: Enter opens the current
// row, Backspace and Alt+Up go to the parent folder, F7 makes a folder, Delete deletes and
// F2 shows the File Properties. (Ctrl+A and type-ahead are the list's own.)
#pragma once

#include <QKeyCombination>
#include <QKeyEvent>
#include <array>
#include <optional>

namespace tessaport {

enum class ListKeyAction { kOpen, kParent, kNewFolder, kDelete, kProperties };

struct ListKey {
  QKeyCombination keys;
  ListKeyAction action;
};

inline constexpr std::array<ListKey, 7> kListKeys = {{
    {QKeyCombination(Qt::Key_Return), ListKeyAction::kOpen},
    {QKeyCombination(Qt::Key_Enter), ListKeyAction::kOpen},
    {QKeyCombination(Qt::Key_Backspace), ListKeyAction::kParent},
    {QKeyCombination(Qt::AltModifier, Qt::Key_Up), ListKeyAction::kParent},
    {QKeyCombination(Qt::Key_F7), ListKeyAction::kNewFolder},
    {QKeyCombination(Qt::Key_Delete), ListKeyAction::kDelete},
    {QKeyCombination(Qt::Key_F2), ListKeyAction::kProperties},
}};

// The action of a key pressed in a list (the keypad's Enter counts as Enter).
std::optional<ListKeyAction> ListKeyActionOf(const QKeyEvent& event);

}  // namespace tessaport
