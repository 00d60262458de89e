// A new volume byte by byte: Master Directory Block and its alternate, bitmap, both B-tree
// files, boot blocks, compared with a volume formatted on a Macintosh; and the order of the
// writes, which never leaves a half-written volume that looks complete.
#include <gtest/gtest.h>

#include "disk/big_endian.h"
#include "disk/unit_table.h"
#include "disk/volume_device.h"
#include "fixtures/corpus.h"
#include "format/disk_format.h"
#include "format/volume_initializer.h"
#include "format_test_support.h"
#include "hfs/mac_date.h"
#include "mount/volume_scan.h"

namespace tessaport::testing {
namespace {

constexpr uint32_t kBlocks = 10144;  // the size of the corpus's Macintosh-formatted volume

class VolumeInitializerTest : public FormatTest {
 protected:
  // A whole-disk volume named Untitled on an image of kBlocks blocks full of stale bytes.
  void SetUp() override {
    FormatTest::SetUp();
    image = dir.File("disk.hda");
    WriteFileBytes(image, std::vector<uint8_t>(size_t{kBlocks} * 512, 0xEE));
    before = MacDateNow();
    ASSERT_EQ(InitializeWholeDisk(disks, Attach(image), "Untitled"), kFormatOk);
    after = MacDateNow();
  }
  std::vector<uint8_t> Block(uint32_t n, size_t count = 1) {
    return ReadImageBlocks(image, n, count);
  }

  std::string image;
  uint32_t before = 0, after = 0;
};

TEST_F(VolumeInitializerTest, WritesTheMasterDirectoryBlockAndItsAlternate) {
  const std::vector<uint8_t> mdb = Block(2);
  const uint8_t* m = mdb.data();
  EXPECT_EQ(GetU16(m + 0), 0x4244);
  EXPECT_GE(GetU32(m + 2), before);  // drCrDate
  EXPECT_LE(GetU32(m + 2), after);
  EXPECT_EQ(GetU32(m + 6), GetU32(m + 2));  // drLsMod
  EXPECT_EQ(GetU16(m + 10), 0x0100);        // drAtrb: cleanly unmounted
  EXPECT_EQ(GetU16(m + 12), 0);             // drNmFls
  EXPECT_EQ(GetU16(m + 14), 3);             // drVBMSt
  EXPECT_EQ(GetU16(m + 16), 0);             // drAllocPtr
  EXPECT_EQ(GetU16(m + 18), 10136);         // drNmAlBlks
  EXPECT_EQ(GetU32(m + 20), 512u);          // drAlBlkSiz
  EXPECT_EQ(GetU32(m + 24), 2048u);         // drClpSiz: four allocation blocks
  EXPECT_EQ(GetU16(m + 28), 6);             // drAlBlSt
  EXPECT_EQ(GetU32(m + 30), 16u);           // drNxtCNID
  EXPECT_EQ(GetU16(m + 34), 10136 - 2 * 79);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m + 37), m[36]), "Untitled");
  EXPECT_TRUE(AllZero(m + 37 + 8, 64 - 45));  // the rest of the name field
  EXPECT_TRUE(AllZero(m + 64, 10));           // backup date, sequence number, write count
  // The extents tree grows by 164 blocks: its three extents then reach the 407 nodes it
  // could ever need on this volume.
  EXPECT_EQ(GetU32(m + 74), 164u * 512);  // drXTClpSiz
  EXPECT_EQ(GetU32(m + 78), 79u * 512);   // drCTClpSiz
  EXPECT_TRUE(AllZero(m + 82, 130 - 82));  // root counts, volume counts, Finder info, caches
  EXPECT_EQ(GetU32(m + 130), 79u * 512);   // drXTFlSize
  EXPECT_EQ(GetU16(m + 134), 0);
  EXPECT_EQ(GetU16(m + 136), 79);
  EXPECT_TRUE(AllZero(m + 138, 8));
  EXPECT_EQ(GetU32(m + 146), 79u * 512);  // drCTFlSize
  EXPECT_EQ(GetU16(m + 150), 79);
  EXPECT_EQ(GetU16(m + 152), 79);
  EXPECT_TRUE(AllZero(m + 154, 512 - 154));

  EXPECT_EQ(Block(kBlocks - 2), mdb);  // the alternate MDB, in the second-to-last block
  const std::vector<uint8_t> last = Block(kBlocks - 1);
  EXPECT_TRUE(AllZero(last.data(), 512));
  const std::vector<uint8_t> boot = Block(0, 2);
  EXPECT_TRUE(AllZero(boot.data(), boot.size()));
}

TEST_F(VolumeInitializerTest, MarksExactlyTheTreeFilesInTheBitmap) {
  const std::vector<uint8_t> bitmap = Block(3, 3);
  for (uint32_t i = 0; i < bitmap.size() * 8; ++i) {
    const bool used = (bitmap[i / 8] & (0x80 >> (i % 8))) != 0;
    ASSERT_EQ(used, i < 2 * 79) << "allocation block " << i;
  }
}

TEST_F(VolumeInitializerTest, WritesAnEmptyExtentsTreeAndACatalogHoldingTheRootFolder) {
  const std::vector<uint8_t> extents = Block(6, 79);
  const uint8_t* x = extents.data();
  EXPECT_EQ(x[8], 1);                  // header node
  EXPECT_EQ(GetU16(x + 10), 3);        // three records
  EXPECT_TRUE(AllZero(x + 14, 18));    // depth, root, records, first and last leaf: 0
  EXPECT_EQ(GetU16(x + 32), 512);      // node size
  EXPECT_EQ(GetU16(x + 34), 7);        // key length
  EXPECT_EQ(GetU32(x + 36), 79u);      // nodes
  EXPECT_EQ(GetU32(x + 40), 78u);      // free nodes
  EXPECT_EQ(x[248], 0x80);             // node 0 in use
  EXPECT_TRUE(AllZero(x + 249, 255));
  EXPECT_EQ(GetU16(x + 510), 14);
  EXPECT_EQ(GetU16(x + 508), 120);
  EXPECT_EQ(GetU16(x + 506), 248);
  EXPECT_EQ(GetU16(x + 504), 504);
  EXPECT_TRUE(AllZero(x + 512, extents.size() - 512)) << "free extents nodes are zeros";

  const std::vector<uint8_t> catalog = Block(6 + 79, 79);
  const uint8_t* c = catalog.data();
  EXPECT_EQ(c[8], 1);
  EXPECT_EQ(GetU16(c + 14), 1);     // depth
  EXPECT_EQ(GetU32(c + 16), 1u);    // root
  EXPECT_EQ(GetU32(c + 20), 2u);    // leaf records
  EXPECT_EQ(GetU32(c + 24), 1u);    // first leaf
  EXPECT_EQ(GetU32(c + 28), 1u);    // last leaf
  EXPECT_EQ(GetU16(c + 34), 37);    // key length
  EXPECT_EQ(GetU32(c + 36), 79u);
  EXPECT_EQ(GetU32(c + 40), 77u);
  EXPECT_EQ(c[248], 0xC0);          // nodes 0 and 1 in use
  EXPECT_TRUE(AllZero(c + 249, 255));

  const uint8_t* leaf = c + 512;
  EXPECT_EQ(GetU32(leaf + 0), 0u);
  EXPECT_EQ(GetU32(leaf + 4), 0u);
  EXPECT_EQ(leaf[8], 0xFF);
  EXPECT_EQ(leaf[9], 1);
  EXPECT_EQ(GetU16(leaf + 10), 2);
  // Record 0: key (1, "Untitled") padded to 16 bytes, then the 70-byte folder record.
  EXPECT_EQ(GetU16(leaf + 510), 14);
  const uint8_t* key = leaf + 14;
  EXPECT_EQ(key[0], 15);  // the pad byte counted, as Apple's initialisers write it
  EXPECT_EQ(GetU32(key + 2), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(key + 7), key[6]), "Untitled");
  const uint8_t* folder = key + 16;
  EXPECT_EQ(folder[0], 1);
  EXPECT_EQ(GetU16(folder + 2), 0);   // flags
  EXPECT_EQ(GetU16(folder + 4), 0);   // valence: the root is empty
  EXPECT_EQ(GetU32(folder + 6), 2u);  // folder ID
  EXPECT_GE(GetU32(folder + 10), before);
  EXPECT_EQ(GetU32(folder + 14), GetU32(folder + 10));
  EXPECT_TRUE(AllZero(folder + 18, 70 - 18));
  // Record 1: key (2, "") padded to 8 bytes, then the 46-byte thread record.
  EXPECT_EQ(GetU16(leaf + 508), 14 + 16 + 70);
  const uint8_t* threadKey = leaf + 100;
  EXPECT_EQ(threadKey[0], 7);
  EXPECT_EQ(GetU32(threadKey + 2), 2u);
  EXPECT_EQ(threadKey[6], 0);
  const uint8_t* thread = threadKey + 8;
  EXPECT_EQ(thread[0], 3);
  EXPECT_TRUE(AllZero(thread + 1, 9));
  EXPECT_EQ(GetU32(thread + 10), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(thread + 15), thread[14]), "Untitled");
  EXPECT_EQ(GetU16(leaf + 506), 100 + 8 + 46);  // free space
  EXPECT_TRUE(AllZero(leaf + 154, 506 - 154));
  EXPECT_TRUE(AllZero(c + 1024, catalog.size() - 1024)) << "free catalog nodes are zeros";
}

TEST_F(VolumeInitializerTest, LaysTheVolumeOutAsTheMacintoshDid) {
  SKIP_WITHOUT_CORPUS();
  // The corpus volume starts at block 96; its alternate MDB is as its formatter wrote it,
  // and its extents tree is still empty.
  const std::string reference = CorpusFile("images/macio-FormattedEmptyHFS5MB.hda");
  const std::vector<uint8_t> theirs = ReadImageBlocks(reference, 96 + kBlocks - 2);
  const std::vector<uint8_t> ours = Block(2);
  struct Field { size_t offset, size; const char* name; };
  const Field same[] = {
      {0, 2, "drSigWord"},    {12, 2, "drNmFls"},      {14, 2, "drVBMSt"},
      {16, 2, "drAllocPtr"},  {18, 2, "drNmAlBlks"},   {20, 4, "drAlBlkSiz"},
      {24, 4, "drClpSiz"},    {28, 2, "drAlBlSt"},     {30, 4, "drNxtCNID"},
      {34, 2, "drFreeBks"},   {64, 6, "drVolBkUp"},    {78, 4, "drCTClpSiz"},
      {82, 48, "counts"},     {130, 32, "trees"},      {162, 350, "rest"},
  };
  for (const Field& f : same) {
    EXPECT_TRUE(std::equal(ours.begin() + f.offset, ours.begin() + f.offset + f.size,
                           theirs.begin() + f.offset))
        << f.name;
  }
  EXPECT_EQ(Block(6), ReadImageBlocks(reference, 96 + 6)) << "extents tree header node";
}

TEST_F(FormatTest, AVolumeWhoseWritesFailIsNeverListed) {
  // Count the writes of a whole format, then fail each one in turn: the MDB is written
  // last, so the scan never finds a volume that is not complete.
  auto drive = std::make_shared<MemoryDrive>(512, 2880);
  disks.units.Attach(512, 512, drive);
  ASSERT_EQ(InitializeWholeDisk(disks, 512, "Work"), kFormatOk);
  const int writes = drive->writes;
  ASSERT_GT(writes, 5);
  for (int allowed = 0; allowed < writes; ++allowed) {
    SCOPED_TRACE(allowed);
    drive->data.assign(drive->data.size(), 0);
    drive->writes = 0;
    drive->writesAllowed = allowed;
    EXPECT_EQ(InitializeWholeDisk(disks, 512, "Work"), kFormatWriteFailed);
    VolumeDevice scan{disks};
    EXPECT_TRUE(ScanVolumes(scan).Ok());
    EXPECT_EQ(scan.VolumeCount(), 0);
  }
}

TEST_F(FormatTest, ARefusedWholeDiskFormatChangesNothing) {
  const std::string image = dir.File("disk.img");
  const std::vector<uint8_t> stale(1600 * 512, 0xEE);
  WriteFileBytes(image, stale);
  const uint16_t unit = Attach(image);
  for (const char* name : {"", "Two words", "Tab\tName", "Colon:Name", "No\xCA" "Break",
                           "ThisNameHasTwentySevenChars"}) {
    EXPECT_EQ(InitializeWholeDisk(disks, unit, name), kFormatBadName) << name;
  }
  EXPECT_EQ(InitializeWholeDisk(disks, 700, "Work"), kFormatNoDrive);
  EXPECT_EQ(ReadFileBytes(image), stale);

  Reset();
  ASSERT_TRUE(AttachImage(disks, image, /*readOnly=*/true).unit);
  EXPECT_EQ(InitializeWholeDisk(disks, 512, "Work"), kFormatReadOnly);
  const std::vector<uint8_t> tiny(799 * 512, 0xEE);
  WriteFileBytes(dir.File("tiny.img"), tiny);
  EXPECT_EQ(InitializeWholeDisk(disks, Attach(dir.File("tiny.img")), "Work"),
            kFormatVolumeTooSmall);
  EXPECT_EQ(ReadFileBytes(image), stale);
  EXPECT_EQ(ReadFileBytes(dir.File("tiny.img")), tiny);
}

}  // namespace
}  // namespace tessaport::testing
