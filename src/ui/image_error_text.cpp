/*
 * Turns an image-attach failure into one message line. ImageErrorText names the path and the kind
 * of failure; for a damaged image it appends ImageDefectText. ImageDefectText describes the defect
 * the image reader recorded, using the sector, code, counts, tag or byte offset it carries.
 * PlistText and CompressionName supply the inner phrases for property-list and compression
 * defects.
 */
#include "ui/image_error_text.h"

#include <cstring>

#include <fmt/format.h>

namespace tessaport {

namespace {

// A compression value outside the enum shows as "unknown".
const char* CompressionName(ChunkCompression compression) {
  switch (compression) {
    case ChunkCompression::kKenCode: return "KenCode";
    case ChunkCompression::kRle: return "RLE";
    case ChunkCompression::kLzh: return "LZH";
    case ChunkCompression::kStuffIt: return "StuffIt";
    case ChunkCompression::kLzfse: return "LZFSE";
    case ChunkCompression::kLzma: return "LZMA";
  }
  return "unknown";
}

// What the property list reader found, before the byte it stopped at.
std::string PlistText(const ImageDefect& defect) {
  // Only the kPlist kinds have phrases here; any other kind gives an empty string, and
  // ImageDefectText calls this only for the kPlist kinds.
  switch (defect.kind) {
    case ImageDefectKind::kPlistNoPlist: return "no <plist> element";
    case ImageDefectKind::kPlistNotClosed: return "<" + defect.tag + "> is not closed";
    case ImageDefectKind::kPlistTextAfterEnd: return "text after </plist>";
    case ImageDefectKind::kPlistTooDeep: return "nested too deeply";
    case ImageDefectKind::kPlistValueExpected: return "a value was expected";
    case ImageDefectKind::kPlistUnknownEmptyElement: return "unknown element <" + defect.tag + "/>";
    case ImageDefectKind::kPlistUnknownElement: return "unknown element <" + defect.tag + ">";
    case ImageDefectKind::kPlistKeyExpected: return "a <key> was expected";
    case ImageDefectKind::kPlistBadKey: return "a bad <key>";
    case ImageDefectKind::kPlistBadText: return "bad text in <" + defect.tag + ">";
    default: return {};
  }
}

}  // namespace

std::string ImageDefectText(const ImageDefect& defect) {
  // Prefixes chunk defects with the chunk's start sector: kChunkPastDisk at sector 64 reads "the
  // chunk at sector 64 reaches past the end of the disk".
  const auto chunk = [&](std::string_view what) {
    return fmt::format("the chunk at sector {} {}", defect.sector, what);
  };
  switch (defect.kind) {
    case ImageDefectKind::kReadFailed: return "a read failed";
    case ImageDefectKind::kDataForkOutsideFile: return "its data fork lies outside the file";
    // These phrases follow "cannot read the <format> image '<path>': " in ImageErrorText, which is
    // why they start with "it" or "its".
    case ImageDefectKind::kNdifMapCut: return "its 'bcem' map is cut short";
    case ImageDefectKind::kNdifNoSectors: return "its 'bcem' map gives a disk of no sectors";
    case ImageDefectKind::kNdifMapOvercounted:
      return "its 'bcem' map counts more chunks than it holds";
    case ImageDefectKind::kNdifChunksOutOfOrder: return "its 'bcem' map's chunks are out of order";
    case ImageDefectKind::kNdifNoEnd: return "its 'bcem' map has no end entry";
    case ImageDefectKind::kNdifUnknownChunk:
      // An NDIF chunk code prints as at least two hex digits, e.g. 128 as 0x80.
      return fmt::format("it holds chunks of an unknown kind (0x{:02X})", defect.code);
    case ImageDefectKind::kUnreadCompression:
      return fmt::format("it holds {}-compressed chunks, which this program does not read",
                         CompressionName(defect.compression));
    case ImageDefectKind::kNoTrailer: return "no koly trailer";
    case ImageDefectKind::kTrailerVersion: return "a koly trailer of an unknown version";
    case ImageDefectKind::kUdifDataForkOutsideFile: return "the data fork lies outside the file";
    case ImageDefectKind::kNoPropertyList:
      return "no property list (an image older than UDIF 6.3?)";
    case ImageDefectKind::kPropertyListOutsideFile:
      return "the property list lies outside the file";
    case ImageDefectKind::kPropertyListTooLarge: return "the property list is too large";
    // kDiskSize names only the sector count the image gave, e.g. "a disk of 0 sectors".
    case ImageDefectKind::kDiskSize: return fmt::format("a disk of {} sectors", defect.sectorCount);
    case ImageDefectKind::kPlistNoPlist:
    case ImageDefectKind::kPlistNotClosed:
    case ImageDefectKind::kPlistTextAfterEnd:
    case ImageDefectKind::kPlistTooDeep:
    case ImageDefectKind::kPlistValueExpected:
    case ImageDefectKind::kPlistUnknownEmptyElement:
    case ImageDefectKind::kPlistUnknownElement:
    case ImageDefectKind::kPlistKeyExpected:
    case ImageDefectKind::kPlistBadKey:
    case ImageDefectKind::kPlistBadText:
      // All property-list defects share one form with the reader's byte offset: kPlistNotClosed
      // with tag "dict" at byte 120 gives "bad property list: <dict> is not closed (at byte 120)".
      return fmt::format("bad property list: {} (at byte {})", PlistText(defect), defect.at);
    case ImageDefectKind::kNoBlkxList: return "the property list has no blkx list";
    case ImageDefectKind::kBlkxNoData: return "a blkx entry has no Data";
    case ImageDefectKind::kBlkxDataNotBase64: return "a blkx entry's Data is not base64";
    case ImageDefectKind::kTableNoMish: return "a blkx table without its mish header";
    case ImageDefectKind::kTableOvercounted: return "a blkx table counts more chunks than it holds";
    case ImageDefectKind::kTableBeyondDisk: return "a blkx table beyond any disk";
    case ImageDefectKind::kUdifUnknownChunk:
      // A UDIF chunk code prints as at least eight hex digits, unlike the two of NDIF.
      return fmt::format("it holds chunks of an unknown kind (0x{:08X})", defect.code);
    case ImageDefectKind::kTableChunksOutOfOrder:
      return "a blkx table's chunks are out of order or overlap";
    case ImageDefectKind::kChunkPastTable: return "a chunk reaches past its blkx table's sectors";
    case ImageDefectKind::kChunkOutsideDataFork: return "a chunk lies outside the data fork";
    case ImageDefectKind::kChunkOverlaps: return chunk("overlaps the one before it");
    case ImageDefectKind::kChunkPastDisk: return chunk("reaches past the end of the disk");
    case ImageDefectKind::kChunkOutsideData: return chunk("lies outside the image's data");
    case ImageDefectKind::kRawChunkSize:
      return chunk(fmt::format("stores {} bytes for {} sectors", defect.byteCount,
                               defect.sectorCount));
    case ImageDefectKind::kChunkTooLarge: return chunk("is too large");
  }
  // A defect kind outside the enum still yields a sentence.
  return "it is damaged";
}

std::string ImageErrorText(const ImageError& error) {
  const std::string& path = error.path;
  switch (error.kind) {
    // kNone gives an empty string.
    case ImageErrorKind::kNone: return {};
    case ImageErrorKind::kCannotOpen:
      return fmt::format("cannot open '{}': {}", path, std::strerror(error.systemError));
    case ImageErrorKind::kCannotRead:
      // kCannotRead leaves out the system's words when no errno was kept; kCannotOpen above always
      // adds them.
      if (error.systemError == 0) return fmt::format("cannot read '{}'", path);
      return fmt::format("cannot read '{}': {}", path, std::strerror(error.systemError));
    case ImageErrorKind::kFolder: return fmt::format("'{}' is a folder, not a disk image", path);
    case ImageErrorKind::kNotRegularFile: return fmt::format("'{}' is not a regular file", path);
    case ImageErrorKind::kEmpty: return fmt::format("'{}' is empty", path);
    case ImageErrorKind::kNotDiskImage: return fmt::format("'{}' is not a disk image", path);
    case ImageErrorKind::kAlreadyAttached:
      // Names the unit that already holds the image.
      return fmt::format("'{}' is already attached as unit {}", path, error.unit);
    case ImageErrorKind::kNoFreeUnit:
      return fmt::format("no free unit for '{}': too many images attached", path);
    case ImageErrorKind::kDamaged:
      // The format name and the defect phrase combine, e.g. "cannot read the UDIF image 'a.dmg':
      // no koly trailer".
      return fmt::format("cannot read the {} image '{}': {}", error.format, path,
                         ImageDefectText(error.defect));
    case ImageErrorKind::kResourceForkUnreadable:
      return fmt::format("cannot read the resource fork '{}'", path);
  }
  // An unlisted kind still yields a line naming the path.
  return fmt::format("cannot attach '{}'", path);
}

}  // namespace tessaport
