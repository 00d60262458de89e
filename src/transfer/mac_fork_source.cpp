/*
 * Adapts an open fork to the copy engine's ByteSource, and copies a catalog entry's facts into
 * MacFileFacts.
 */
#include "transfer/mac_fork_source.h"

#include <algorithm>

namespace tessaport {

TransferResult<size_t> MacForkSource::Read(uint8_t* buffer, size_t count) {
  // Each call asks for at most kPieceSize bytes, which keeps the count within the fork reader's
  // uint32_t.
  const auto want = static_cast<uint32_t>(std::min<size_t>(count, kPieceSize));
  const Result<uint32_t> got = fork_.Read(buffer, want);
  if (!got) return TransferStatus::kSourceReadError;
  return size_t{*got};
}

MacFileFacts FactsOfEntry(const CatalogEntry& entry) {
  MacFileFacts facts;
  facts.name = entry.name;
  // Type and creator are copied byte for byte, with no change of case or encoding.
  for (size_t i = 0; i < 4; ++i) {
    facts.type[i] = static_cast<uint8_t>(entry.type[i]);
    facts.creator[i] = static_cast<uint8_t>(entry.creator[i]);
  }
  facts.finderFlags = entry.finderFlags;
  facts.dataLength = entry.dataLength;
  facts.resourceLength = entry.resourceLength;
  facts.created = entry.created;
  facts.modified = entry.modified;
  return facts;
}

}  // namespace tessaport
