#include "disk/drive.h"

#include "disk/journal_store.h"

namespace tessaport {

// A drive answers only the transfers of its own addressing; the others are bad commands.
Status Drive::BiosDiskCall(int, uint16_t, uint16_t, uint16_t, uint16_t, uint8_t*) {
  return kBiosBadCommand;
}
Status Drive::ReadSectors(uint32_t, uint32_t, uint8_t*) { return kBiosBadCommand; }
Status Drive::WriteSectors(uint32_t, uint32_t, const uint8_t*) { return kBiosBadCommand; }
Status Drive::FormatTrack(uint16_t, uint16_t, uint16_t) { return kStatusNoLibrary; }
Status Drive::FormatDisk(uint16_t, uint16_t, uint16_t) { return kStatusNoLibrary; }
ImageLockResult Drive::Lock(ImageLockKind, bool) { return ImageLockResult::kLocked; }
std::optional<FileIdentity> Drive::LockedFile() const { return std::nullopt; }
Status Drive::Flush() { return kStatusOk; }
std::unique_ptr<JournalStore> Drive::OpenJournal() const { return nullptr; }

}  // namespace tessaport
