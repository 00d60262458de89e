// The redo journal's bytes (every way a journal can be cut short or damaged is refused),
// its file beside an image, and its replay: in place on an image that can be written, over
// the reads alone on one opened read-only.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "disk/block_journal.h"
#include "disk/disk_context.h"
#include "disk/journal_file.h"
#include "disk/journal_replay.h"
#include "disk/volume_device.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {
namespace {

// The device size is written into each journal, and ParseJournal refuses a journal made for
// another size.
constexpr uint64_t kDeviceBlocks = 64;

// Block 5 is all 0xA5. Block 63, the last of 64, holds each byte's index cut to 8 bits, so its
// byte 7 reads 7 after a replay.
std::vector<JournalBlock> TwoBlocks() {
  std::vector<JournalBlock> blocks(2);
  blocks[0].address = 5;
  blocks[0].bytes.fill(0xA5);
  blocks[1].address = 63;
  for (size_t i = 0; i < kBlockSize; ++i) blocks[1].bytes[i] = static_cast<uint8_t>(i);
  return blocks;
}

TEST(BlockJournal, AWholeJournalReadsBackAsWritten) {
  const std::vector<JournalBlock> blocks = TwoBlocks();
  const std::vector<uint8_t> bytes = EncodeJournal(kDeviceBlocks, blocks);
  // One header, one record per block, then one commit record.
  EXPECT_EQ(bytes.size(), journal::kHeaderSize + 2 * journal::kRecordSize + journal::kCommitSize);
  std::vector<JournalBlock> parsed;
  ASSERT_EQ(ParseJournal(bytes, kDeviceBlocks, parsed), JournalState::kComplete);
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0].address, 5u);
  EXPECT_EQ(parsed[1].bytes, blocks[1].bytes);
  // No bytes at all count as an empty journal, not a damaged one.
  EXPECT_EQ(ParseJournal({}, kDeviceBlocks, parsed), JournalState::kEmpty);
}

TEST(BlockJournal, EveryDamageIsRefused) {
  const std::vector<uint8_t> good = EncodeJournal(kDeviceBlocks, TwoBlocks());
  using Damage = std::function<void(std::vector<uint8_t>&)>;
  // Each damage is applied to a fresh copy of the good journal, so every case fails on its own.
  const std::pair<const char*, Damage> damages[] = {
      {"cut in the header", [](auto& b) { b.resize(20); }},
      {"cut in a record", [](auto& b) { b.resize(journal::kHeaderSize + 300); }},
      {"no commit record", [](auto& b) { b.resize(b.size() - journal::kCommitSize); }},
      {"a byte too many", [](auto& b) { b.push_back(0); }},
      {"magic", [](auto& b) { b[0] ^= 1; }},
      {"version", [](auto& b) { b[9] = 2; }},
      {"block size", [](auto& b) { b[10] = 4; }},
      {"count larger", [](auto& b) { b[15] = 3; }},
      {"count huge", [](auto& b) { b[12] = 0xFF; }},
      {"another device's size", [](auto& b) { b[23] = 65; }},
      {"a flipped data bit", [](auto& b) { b[journal::kHeaderSize + 100] ^= 0x10; }},
      {"an address moved", [](auto& b) { b[journal::kHeaderSize + 7] = 6; }},
      {"commit magic", [](auto& b) { b[b.size() - 16] ^= 1; }},
      {"commit count", [](auto& b) { b[b.size() - 5] ^= 1; }},
      {"checksum", [](auto& b) { b.back() ^= 1; }},
  };
  for (const auto& [what, damage] : damages) {
    std::vector<uint8_t> bytes = good;
    damage(bytes);
    std::vector<JournalBlock> parsed;
    EXPECT_EQ(ParseJournal(bytes, kDeviceBlocks, parsed), JournalState::kUnusable) << what;
    // A refused journal yields no blocks at all, not the ones read before the damage.
    EXPECT_TRUE(parsed.empty()) << what;
  }
  // An address past the device, with a checksum that agrees: refused all the same.
  std::vector<JournalBlock> outside = TwoBlocks();
  // Address 64 equals the block count, one past the last valid address, 63.
  outside[1].address = kDeviceBlocks;
  std::vector<JournalBlock> parsed;
  EXPECT_EQ(ParseJournal(EncodeJournal(kDeviceBlocks, outside), kDeviceBlocks, parsed),
            JournalState::kUnusable);
}

TEST(JournalFile, StateNamesDoNotCollide) {
  // Slashes are percent-escaped, which keeps a path from colliding with a name that holds
  // underscores.
  EXPECT_EQ(StateJournalName("/dev/sdb"), "%2Fdev%2Fsdb.tessaport-journal");
  EXPECT_NE(StateJournalName("/a_b/c"), StateJournalName("/a/b_c"));
  const std::string longPath = "/" + std::string(300, 'x');
  const std::string name = StateJournalName(longPath);
  // A long path still gives a name within 255 characters that stays distinct from a path one
  // character longer.
  EXPECT_LE(name.size(), 255u);
  EXPECT_NE(name, StateJournalName(longPath + "y"));
}

// An image file of kDeviceBlocks blocks of zeros, attached.
struct ImageOnDisk {
  ImageOnDisk(const TempDir& dir, bool readOnly) : path(dir.File("disk.img")) {
    // The zero image is created only when absent, so later instances reopen the file earlier
    // replays changed.
    if (!std::filesystem::exists(path))
      WriteFileBytes(path, std::vector<uint8_t>(kDeviceBlocks * 512));
    const ImageAttachResult attached = AttachImage(disks, path, readOnly);
    EXPECT_TRUE(attached.unit.has_value());
    EXPECT_TRUE(device.SelectDevice(*attached.unit).Ok());
  }
  std::string path;
  DiskContext disks;
  VolumeDevice device{disks};
};

TEST(JournalReplay, InMemoryWhenReadOnlyThenInPlace) {
  TempDir dir;
  const std::vector<uint8_t> zeros(kDeviceBlocks * 512);
  std::unique_ptr<JournalFile> journal =
      JournalFile::ForImage(dir.File("disk.img"), dir.File("state"));
  EXPECT_EQ(journal->Path(), dir.File("disk.img") + ".tessaport-journal");
  // The temporary is destroyed at once; it exists only to create the image file.
  ImageOnDisk{dir, true};  // makes the image
  ASSERT_EQ(journal->Store(EncodeJournal(kDeviceBlocks, TwoBlocks())), kStatusOk);
  {
    ImageOnDisk image(dir, true);
    // Opened read-only, the journal's blocks are seen through reads while the file stays zeros and
    // the journal is kept.
    EXPECT_EQ(ReplayJournal(image.device, *journal), ReplayOutcome::kReplayedInMemory);
    uint8_t block[512];
    ASSERT_EQ(image.device.ReadBlocks(4, 1, block), kStatusOk);
    EXPECT_EQ(block[0], 0);
    ASSERT_EQ(image.device.ReadBlocks(5, 1, block), kStatusOk);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(ReadFileBytes(image.path), zeros);
    EXPECT_TRUE(std::filesystem::exists(journal->Path()));
  }
  {
    ImageOnDisk image(dir, false);
    EXPECT_EQ(ReplayJournal(image.device, *journal), ReplayOutcome::kReplayed);
    // Opened writable, the blocks are written into the file, no overlay remains, and the journal
    // file is removed.
    EXPECT_FALSE(image.device.HasOverlay());
  }
  const std::vector<uint8_t> after = ReadFileBytes(dir.File("disk.img"));
  EXPECT_EQ(after[5 * 512], 0xA5);
  EXPECT_EQ(after[63 * 512 + 7], 7);
  EXPECT_FALSE(std::filesystem::exists(journal->Path()));

  // A torn journal is discarded and removed; the image stays as it is.
  std::vector<uint8_t> torn = EncodeJournal(kDeviceBlocks, TwoBlocks());
  // Dropping the last byte breaks the trailing checksum, so the journal is refused as a whole.
  torn.resize(torn.size() - 1);
  ASSERT_EQ(journal->Store(torn), kStatusOk);
  {
    ImageOnDisk image(dir, false);
    EXPECT_EQ(ReplayJournal(image.device, *journal), ReplayOutcome::kDiscarded);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("disk.img")), after);
  EXPECT_FALSE(std::filesystem::exists(journal->Path()));
}

}  // namespace
}  // namespace tessaport::testing
