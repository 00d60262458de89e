// The Master Directory Block through named accessors: a read-only view over its 512 bytes
// and an editor that changes them. The scan, the formatter, the mounted volume and the
// command line all read the MDB through these; no one else knows its offsets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "disk/big_endian.h"
#include "hfs/mdb_layout.h"

namespace tessaport {

// Reads the fields of an MDB block in place, each at a fixed offset from mdb_layout.h, decoding
// big-endian integers on every call; nothing is cached, so a change to the bytes shows at the next
// read.
class MdbView {
 public:
  // The view keeps only the pointer: the bytes must stay valid, and hold at least the fields up to
  // the catalog extent record, for as long as the view is used.
  explicit MdbView(const uint8_t* bytes) : bytes_(bytes) {}

  // True when the first two bytes hold the HFS signature 0x4244.
  bool HasSignature() const { return U16(mdb::kSigWord) == mdb::kSignature; }
  uint32_t CreateDate() const { return U32(mdb::kCrDate); }
  uint32_t ModifyDate() const { return U32(mdb::kLsMod); }
  uint16_t Attributes() const { return U16(mdb::kAtrb); }
  // Either lock bit counts; MountVolume mounts a locked volume read-only.
  bool Locked() const {
    return (Attributes() & (mdb::kAttrHardwareLock | mdb::kAttrSoftwareLock)) != 0;
  }
  bool CleanlyUnmounted() const { return (Attributes() & mdb::kAttrUnmounted) != 0; }
  uint16_t RootFiles() const { return U16(mdb::kNmFls); }
  uint16_t BitmapStart() const { return U16(mdb::kVBMSt); }
  uint16_t AllocBlocks() const { return U16(mdb::kNmAlBlks); }
  uint32_t AllocBlockSize() const { return U32(mdb::kAlBlkSiz); }
  uint32_t ClumpSize() const { return U32(mdb::kClpSiz); }
  uint16_t FirstAllocBlock() const { return U16(mdb::kAlBlSt); }
  uint32_t NextCatalogId() const { return U32(mdb::kNxtCNID); }
  uint16_t FreeBlocks() const { return U16(mdb::kFreeBks); }
  // The volume name, Mac Roman, at most 27 characters.
  std::string VolumeName() const;
  uint32_t WriteCount() const { return U32(mdb::kWrCnt); }
  uint32_t ExtentsClumpSize() const { return U32(mdb::kXTClpSiz); }
  uint32_t CatalogClumpSize() const { return U32(mdb::kCTClpSiz); }
  uint16_t RootFolders() const { return U16(mdb::kNmRtDirs); }
  uint32_t FileCount() const { return U32(mdb::kFilCnt); }
  uint32_t FolderCount() const { return U32(mdb::kDirCnt); }
  uint32_t ExtentsFileSize() const { return U32(mdb::kXTFlSize); }
  // Points at the 12-byte record of three extent descriptors (start, count), which ExtentAt
  // decodes one at a time.
  const uint8_t* ExtentsFileExtents() const { return bytes_ + mdb::kXTExtRec; }
  uint32_t CatalogFileSize() const { return U32(mdb::kCTFlSize); }
  const uint8_t* CatalogFileExtents() const { return bytes_ + mdb::kCTExtRec; }

  // The whole block, which SyncAlternateMdb compares with the alternate MDB and copies into it.
  const uint8_t* Bytes() const { return bytes_; }

 private:
  // Big-endian reads at a field's offset from the start of the block.
  uint16_t U16(size_t at) const { return GetU16(bytes_ + at); }
  uint32_t U32(size_t at) const { return GetU32(bytes_ + at); }

  const uint8_t* bytes_;
};

// Adds setters over the same bytes, so each getter inherited from MdbView sees a change at once;
// every setter writes big-endian at its field's offset.
class MdbEditor : public MdbView {
 public:
  // Both classes' bytes_ hold this same address; the editor keeps its own mutable pointer because
  // the view's is const.
  explicit MdbEditor(uint8_t* bytes) : MdbView(bytes), bytes_(bytes) {}

  void SetSignature() { PutU16(bytes_ + mdb::kSigWord, mdb::kSignature); }
  void SetCreateDate(uint32_t date) { PutU32(bytes_ + mdb::kCrDate, date); }
  void SetModifyDate(uint32_t date) { PutU32(bytes_ + mdb::kLsMod, date); }
  void SetAttributes(uint16_t attributes) { PutU16(bytes_ + mdb::kAtrb, attributes); }
  // Changes only the unmounted bit and keeps the others: attributes 0x0180 (hardware lock and
  // unmounted) become 0x0080 when clean is false, and stay 0x0180 when clean is true.
  void SetCleanlyUnmounted(bool clean) {
    const uint16_t others = Attributes() & static_cast<uint16_t>(~mdb::kAttrUnmounted);
    SetAttributes(clean ? static_cast<uint16_t>(others | mdb::kAttrUnmounted) : others);
  }
  void SetRootFiles(uint16_t count) { PutU16(bytes_ + mdb::kNmFls, count); }
  void SetBitmapStart(uint16_t block) { PutU16(bytes_ + mdb::kVBMSt, block); }
  void SetAllocBlocks(uint16_t count) { PutU16(bytes_ + mdb::kNmAlBlks, count); }
  void SetAllocBlockSize(uint32_t size) { PutU32(bytes_ + mdb::kAlBlkSiz, size); }
  void SetClumpSize(uint32_t size) { PutU32(bytes_ + mdb::kClpSiz, size); }
  void SetFirstAllocBlock(uint16_t block) { PutU16(bytes_ + mdb::kAlBlSt, block); }
  void SetNextCatalogId(uint32_t id) { PutU32(bytes_ + mdb::kNxtCNID, id); }
  void SetFreeBlocks(uint16_t count) { PutU16(bytes_ + mdb::kFreeBks, count); }
  // Stores at most 27 characters.
  void SetVolumeName(std::string_view name);
  void SetWriteCount(uint32_t count) { PutU32(bytes_ + mdb::kWrCnt, count); }
  void SetExtentsClumpSize(uint32_t size) { PutU32(bytes_ + mdb::kXTClpSiz, size); }
  void SetCatalogClumpSize(uint32_t size) { PutU32(bytes_ + mdb::kCTClpSiz, size); }
  void SetRootFolders(uint16_t count) { PutU16(bytes_ + mdb::kNmRtDirs, count); }
  void SetFileCount(uint32_t count) { PutU32(bytes_ + mdb::kFilCnt, count); }
  void SetFolderCount(uint32_t count) { PutU32(bytes_ + mdb::kDirCnt, count); }
  void SetExtentsFileSize(uint32_t size) { PutU32(bytes_ + mdb::kXTFlSize, size); }
  // Mutable counterparts that hide the view's const accessors, so the extent records can be edited
  // in place.
  uint8_t* ExtentsFileExtents() { return bytes_ + mdb::kXTExtRec; }
  void SetCatalogFileSize(uint32_t size) { PutU32(bytes_ + mdb::kCTFlSize, size); }
  uint8_t* CatalogFileExtents() { return bytes_ + mdb::kCTExtRec; }

 private:
  uint8_t* bytes_;
};

}  // namespace tessaport
