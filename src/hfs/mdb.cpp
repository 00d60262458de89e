/*
 * Reads and writes the MDB's volume name: a length byte, then up to 27 Mac Roman bytes.
 */
#include "hfs/mdb.h"

#include <algorithm>
#include <cstring>

namespace tessaport {

std::string MdbView::VolumeName() const {
  const uint8_t* name = bytes_ + mdb::kVN;
  // A damaged length byte above 27 is clamped, which keeps the read inside the field.
  const size_t length = std::min<size_t>(name[0], mdb::kMaxNameLength);
  return {reinterpret_cast<const char*>(name + 1), length};
}

void MdbEditor::SetVolumeName(std::string_view name) {
  const size_t length = std::min(name.size(), mdb::kMaxNameLength);
  uint8_t* field = bytes_ + mdb::kVN;
  // Zeroing the field first leaves no tail of a longer earlier name.
  std::memset(field, 0, mdb::kMaxNameLength + 1);
  field[0] = static_cast<uint8_t>(length);
  std::memcpy(field + 1, name.data(), length);
}

}  // namespace tessaport
