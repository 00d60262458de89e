// Each image failure and each defect of a compressed image in the words users have always
// been given.
#include "ui/image_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace tessaport::testing {
namespace {

// Builds a defect with the given sector and tag and fixes its byte offset at 17, so every
// property-list case can expect the same "(at byte 17)" ending; sentences that name no sector or
// tag leave the defaults of 0 and empty unused.
ImageDefect Defect(ImageDefectKind kind, uint64_t sector = 0, std::string tag = {}) {
  ImageDefect defect = DefectOf(kind);
  defect.sector = sector;
  defect.at = 17;
  defect.tag = std::move(tag);
  return defect;
}

// Pairs each defect with its exact sentence; the sentence carries no image name, which
// ImageErrorText puts in front of it (see the damaged case further down).
TEST(ImageDefectText, EachDefectKeepsItsSentence) {
  using K = ImageDefectKind;
  // The disk-size sentence prints the sector count even when it is zero, giving "a disk of 0
  // sectors".
  ImageDefect diskSize = DefectOf(K::kDiskSize);
  diskSize.sectorCount = 0;
  // The raw-size sentence reads sector, byteCount and sectorCount together: sector 64, 1000 bytes
  // and 2 sectors give "the chunk at sector 64 stores 1000 bytes for 2 sectors".
  ImageDefect rawSize = Defect(K::kRawChunkSize, 64);
  rawSize.byteCount = 1000;
  rawSize.sectorCount = 2;
  // The two unknown-chunk kinds format the same code differently: the NDIF one prints two
  // upper-case hex digits (0x42, 0x0A), the UDIF one eight (0x00000042). Each unread compression
  // names its scheme in one shared sentence shape, and the plist kinds use the tag as the element
  // name, so "x" gives <x/> for the empty-element kind and <x> for the other.
  const std::pair<ImageDefect, const char*> cases[] = {
      {DefectOf(K::kReadFailed), "a read failed"},
      {DefectOf(K::kDataForkOutsideFile), "its data fork lies outside the file"},
      {DefectOf(K::kNdifMapCut), "its 'bcem' map is cut short"},
      {DefectOf(K::kNdifNoSectors), "its 'bcem' map gives a disk of no sectors"},
      {DefectOf(K::kNdifMapOvercounted), "its 'bcem' map counts more chunks than it holds"},
      {DefectOf(K::kNdifChunksOutOfOrder), "its 'bcem' map's chunks are out of order"},
      {DefectOf(K::kNdifNoEnd), "its 'bcem' map has no end entry"},
      {UnknownChunkDefect(K::kNdifUnknownChunk, 0x42), "it holds chunks of an unknown kind (0x42)"},
      {UnknownChunkDefect(K::kNdifUnknownChunk, 0x0A), "it holds chunks of an unknown kind (0x0A)"},
      {UnreadCompressionDefect(ChunkCompression::kKenCode),
       "it holds KenCode-compressed chunks, which this program does not read"},
      {UnreadCompressionDefect(ChunkCompression::kRle),
       "it holds RLE-compressed chunks, which this program does not read"},
      {UnreadCompressionDefect(ChunkCompression::kLzh),
       "it holds LZH-compressed chunks, which this program does not read"},
      {UnreadCompressionDefect(ChunkCompression::kStuffIt),
       "it holds StuffIt-compressed chunks, which this program does not read"},
      {UnreadCompressionDefect(ChunkCompression::kLzfse),
       "it holds LZFSE-compressed chunks, which this program does not read"},
      {UnreadCompressionDefect(ChunkCompression::kLzma),
       "it holds LZMA-compressed chunks, which this program does not read"},
      {DefectOf(K::kNoTrailer), "no koly trailer"},
      {DefectOf(K::kTrailerVersion), "a koly trailer of an unknown version"},
      {DefectOf(K::kUdifDataForkOutsideFile), "the data fork lies outside the file"},
      {DefectOf(K::kNoPropertyList), "no property list (an image older than UDIF 6.3?)"},
      {DefectOf(K::kPropertyListOutsideFile), "the property list lies outside the file"},
      {DefectOf(K::kPropertyListTooLarge), "the property list is too large"},
      {diskSize, "a disk of 0 sectors"},
      {Defect(K::kPlistNoPlist), "bad property list: no <plist> element (at byte 17)"},
      {Defect(K::kPlistNotClosed, 0, "plist"),
       "bad property list: <plist> is not closed (at byte 17)"},
      {Defect(K::kPlistNotClosed, 0, "dict"),
       "bad property list: <dict> is not closed (at byte 17)"},
      {Defect(K::kPlistTextAfterEnd), "bad property list: text after </plist> (at byte 17)"},
      {Defect(K::kPlistTooDeep), "bad property list: nested too deeply (at byte 17)"},
      {Defect(K::kPlistValueExpected), "bad property list: a value was expected (at byte 17)"},
      {Defect(K::kPlistUnknownEmptyElement, 0, "x"),
       "bad property list: unknown element <x/> (at byte 17)"},
      {Defect(K::kPlistUnknownElement, 0, "x"),
       "bad property list: unknown element <x> (at byte 17)"},
      {Defect(K::kPlistKeyExpected), "bad property list: a <key> was expected (at byte 17)"},
      {Defect(K::kPlistBadKey), "bad property list: a bad <key> (at byte 17)"},
      {Defect(K::kPlistBadText, 0, "data"), "bad property list: bad text in <data> (at byte 17)"},
      {DefectOf(K::kNoBlkxList), "the property list has no blkx list"},
      {DefectOf(K::kBlkxNoData), "a blkx entry has no Data"},
      {DefectOf(K::kBlkxDataNotBase64), "a blkx entry's Data is not base64"},
      {DefectOf(K::kTableNoMish), "a blkx table without its mish header"},
      {DefectOf(K::kTableOvercounted), "a blkx table counts more chunks than it holds"},
      {DefectOf(K::kTableBeyondDisk), "a blkx table beyond any disk"},
      {UnknownChunkDefect(K::kUdifUnknownChunk, 0x42),
       "it holds chunks of an unknown kind (0x00000042)"},
      {DefectOf(K::kTableChunksOutOfOrder), "a blkx table's chunks are out of order or overlap"},
      {DefectOf(K::kChunkPastTable), "a chunk reaches past its blkx table's sectors"},
      {DefectOf(K::kChunkOutsideDataFork), "a chunk lies outside the data fork"},
      {Defect(K::kChunkOverlaps, 64), "the chunk at sector 64 overlaps the one before it"},
      {Defect(K::kChunkPastDisk, 64), "the chunk at sector 64 reaches past the end of the disk"},
      {Defect(K::kChunkOutsideData, 64), "the chunk at sector 64 lies outside the image's data"},
      {rawSize, "the chunk at sector 64 stores 1000 bytes for 2 sectors"},
      {Defect(K::kChunkTooLarge, 64), "the chunk at sector 64 is too large"},
  };
  // Each pair is checked on its own, so one wrong sentence fails only its own expectation and the
  // rest are still checked.
  for (const auto& [defect, expected] : cases) {
    EXPECT_EQ(ImageDefectText(defect), expected);
  }
}

// Pairs each image failure with its full message; every message that names the image quotes the
// path in single quotes.
TEST(ImageErrorText, EachFailureNamesTheImageAsBefore) {
  using K = ImageErrorKind;
  const std::string path = "/tmp/disk.img";
  // The errno wording comes from strerror at run time, so the expectation matches whatever text
  // the C library gives ENOENT.
  const std::string noSuchFile = std::strerror(ENOENT);
  // The already-attached message reads the unit field: unit 512 gives "already attached as unit
  // 512".
  ImageError attached = ImageErrorOf(K::kAlreadyAttached, path);
  attached.unit = 512;
  // A damaged image joins its format and its defect's sentence: "UDIF" with kNoTrailer gives
  // "cannot read the UDIF image '/tmp/disk.img': no koly trailer".
  ImageError damaged = ImageErrorOf(K::kDamaged, path);
  damaged.format = "UDIF";
  damaged.defect = DefectOf(ImageDefectKind::kNoTrailer);
  // A default ImageError gives the empty string. kCannotRead appears twice: with an errno it
  // appends ": " and the system's text, and without one the message ends at the quoted path.
  const std::pair<ImageError, std::string> cases[] = {
      {ImageError{}, ""},
      {ImageErrorOf(K::kCannotOpen, path, ENOENT), "cannot open '/tmp/disk.img': " + noSuchFile},
      {ImageErrorOf(K::kCannotRead, path, ENOENT), "cannot read '/tmp/disk.img': " + noSuchFile},
      {ImageErrorOf(K::kCannotRead, path), "cannot read '/tmp/disk.img'"},
      {ImageErrorOf(K::kFolder, path), "'/tmp/disk.img' is a folder, not a disk image"},
      {ImageErrorOf(K::kNotRegularFile, path), "'/tmp/disk.img' is not a regular file"},
      {ImageErrorOf(K::kEmpty, path), "'/tmp/disk.img' is empty"},
      {ImageErrorOf(K::kNotDiskImage, path), "'/tmp/disk.img' is not a disk image"},
      {attached, "'/tmp/disk.img' is already attached as unit 512"},
      {ImageErrorOf(K::kNoFreeUnit, path),
       "no free unit for '/tmp/disk.img': too many images attached"},
      {damaged, "cannot read the UDIF image '/tmp/disk.img': no koly trailer"},
      {ImageErrorOf(K::kResourceForkUnreadable, path),
       "cannot read the resource fork '/tmp/disk.img'"},
  };
  for (const auto& [error, expected] : cases) {
    EXPECT_EQ(ImageErrorText(error), expected);
  }
}

}  // namespace
}  // namespace tessaport::testing
