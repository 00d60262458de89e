// Random insertions and deletions of catalog and extents records against a sorted model:
// after every batch both trees are audited from the image's bytes and must hold exactly
// the model's records, the MDB's counts must follow, and the engine must find every key.
// TESSAPORT_MODEL_OPERATIONS and TESSAPORT_MODEL_SEED run it longer or differently
// (scripts/btree-model).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

#include "disk/big_endian.h"
#include "fixtures/btree_audit.h"
#include "fixtures/catalog_builder.h"
#include "fixtures/mounted_image.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"
#include "hfs/btree_node.h"
#include "hfs/mac_name_order.h"

namespace tessaport::testing {
namespace {

uint64_t EnvironmentNumber(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  return value == nullptr ? fallback : std::strtoull(value, nullptr, 10);
}

struct CatalogKey {
  uint32_t parentId;
  std::string name;
};
struct CatalogOrder {
  bool operator()(const CatalogKey& a, const CatalogKey& b) const {
    if (a.parentId != b.parentId) return a.parentId < b.parentId;
    return CompareMacNames(a.name, b.name) < 0;
  }
};
using ExtentsModelKey = std::tuple<uint32_t, uint8_t, uint16_t>;  // file ID, fork, first block

// A leaf record as it must lie in a node: the key padded to even, then the data padded.
std::vector<uint8_t> LeafBytes(std::vector<uint8_t> key, const std::vector<uint8_t>& data,
                               bool catalog) {
  key.resize(catalog ? PaddedKeyLength(key[0]) : extents::kKeySize, 0);
  key.insert(key.end(), data.begin(), data.end());
  if (key.size() % 2 != 0) key.push_back(0);
  return key;
}

class Model {
 public:
  explicit Model(uint64_t seed) : random_(seed) {}

  std::mt19937_64& Random() { return random_; }

  // A name from a small alphabet of case pairs and accented forms, so that names collide
  // in the catalog order without being the same bytes.
  std::string RandomName() {
    static const char kAlphabet[] = "aAbBcC \x80\x8A\x88zZ1-";
    const size_t length = random_() % 6;
    std::string name;
    for (size_t i = 0; i < length; ++i) name += kAlphabet[random_() % (sizeof kAlphabet - 1)];
    return name;
  }

  std::vector<uint8_t> RandomCatalogData() {
    const uint32_t id = 16 + static_cast<uint32_t>(random_() % 100000);
    switch (random_() % 3) {
      case 0:
        return FolderRecord(id, static_cast<uint32_t>(random_()));
      case 1:
        return FileRecord(id, static_cast<uint32_t>(random_()));
      default:
        return ThreadRecord(CatalogKind::kFolderThread, id, RandomName());
    }
  }

  // Each key's record as it must lie in a leaf.
  std::map<CatalogKey, std::vector<uint8_t>, CatalogOrder> catalog;
  std::map<ExtentsModelKey, std::vector<uint8_t>> extents;

 private:
  std::mt19937_64 random_;
};

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes)
    text += "0123456789ABCDEF"[byte >> 4], text += "0123456789ABCDEF"[byte & 15];
  return text;
}

// The tree's leaf records are the model's, in order; the first difference is shown.
template <typename Map>
void ExpectRecords(const std::string& path, int tree, const Map& model) {
  const TreeAudit audit = AuditTree(path, tree);
  ASSERT_TRUE(audit.problems.empty()) << Describe(audit);
  EXPECT_EQ(audit.leakedNodes, 0u);
  ASSERT_EQ(audit.leafRecords.size(), model.size());
  size_t i = 0;
  for (const auto& [key, bytes] : model) {
    ASSERT_EQ(Hex(audit.leafRecords[i]), Hex(bytes)) << "leaf record " << i;
    ++i;
  }
}

// Checks both trees against the model, from the image and through the engine.
void ExpectMatches(const std::string& path, MountedVolume& volume, const Model& model) {
  ExpectRecords(path, btree::kCatalogTree, model.catalog);
  ExpectRecords(path, btree::kExtentsTree, model.extents);
  // The volume checker agrees about the trees (the made-up records describe no real files).
  const std::vector<VerifyFinding> findings = TreeFindings(VerifyVolume(volume.Device()));
  ASSERT_TRUE(findings.empty()) << findings.front().text;

  for (const auto& [key, data] : model.catalog) {
    RecordBuffer record{};
    ASSERT_EQ(FindCatalogRecord(volume, key.parentId, key.name, record), SearchResult::kFound);
  }
}

TEST(BTreeModel, RandomInsertionsAndDeletionsMatchASortedModel) {
  const uint64_t operations = EnvironmentNumber("TESSAPORT_MODEL_OPERATIONS", 4000);
  const uint64_t seed = EnvironmentNumber("TESSAPORT_MODEL_SEED", 7);
  constexpr uint64_t kBatch = 250;
  TempDir dir;
  // A long run's trees outgrow a small volume: it gets a block for every eight operations.
  const auto blocks = static_cast<uint32_t>(std::max<uint64_t>(4096, operations / 8));
  const std::string path = FormattedImage(dir.File("model.img"), blocks, "Model");
  MountedImage mounted(path);
  ASSERT_EQ(mounted.MountResult(), MountResult::kOk);
  MountedVolume& volume = mounted.Volume();
  Model model(seed);
  // The root folder and its thread, as the formatter wrote them.
  const TreeAudit formatted = AuditTree(path, btree::kCatalogTree);
  ASSERT_EQ(formatted.leafRecords.size(), 2u);
  model.catalog[CatalogKey{kRootParentId, "Model"}] = formatted.leafRecords[0];
  model.catalog[CatalogKey{kRootFolderId, ""}] = formatted.leafRecords[1];
  uint32_t folders = 0;
  uint32_t files = 0;
  const uint32_t initialNodes[] = {volume.Tree(btree::kCatalogTree)->TotalNodes(),
                                   volume.Tree(btree::kExtentsTree)->TotalNodes()};
  uint16_t deepestCatalog = 0;
  uint16_t deepestExtents = 0;

  std::mt19937_64& random = model.Random();
  for (uint64_t step = 1; step <= operations; ++step) {
    SCOPED_TRACE("operation " + std::to_string(step) + ", seed " + std::to_string(seed));
    const bool insert = random() % 5 < 3;
    if (random() % 2 == 0) {
      // Catalog records under a few parents (not the root's own keys).
      const CatalogKey key{16 + static_cast<uint32_t>(random() % 6), model.RandomName()};
      const auto present = model.catalog.find(key);
      if (insert) {
        const std::vector<uint8_t> data = model.RandomCatalogData();
        const TreeResult result =
            volume.InsertRecord(btree::kCatalogTree, CatalogLeafKey(key.parentId, key.name), data);
        ASSERT_EQ(result,
                  present == model.catalog.end() ? TreeResult::kDone : TreeResult::kRefused);
        if (result == TreeResult::kDone) {
          model.catalog[key] = LeafBytes(CatalogLeafKey(key.parentId, key.name), data, true);
          folders += data[0] == catalog::kFolderRecord;
          files += data[0] == catalog::kFileRecord;
        }
      } else {
        const TreeResult result =
            volume.DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(key.parentId, key.name));
        ASSERT_EQ(result,
                  present == model.catalog.end() ? TreeResult::kRefused : TreeResult::kDone);
        if (result == TreeResult::kDone) {
          const uint8_t type = present->second[PaddedKeyLength(present->second[0])];
          folders -= type == catalog::kFolderRecord;
          files -= type == catalog::kFileRecord;
          model.catalog.erase(present);
        }
      }
    } else {
      const ExtentsModelKey key{static_cast<uint32_t>(16 + random() % 40),
                                random() % 2 == 0 ? extents::kDataFork : extents::kResourceFork,
                                static_cast<uint16_t>(random() % 60 * 3)};
      const auto& [fileId, fork, start] = key;
      const auto present = model.extents.find(key);
      if (insert) {
        const std::vector<uint8_t> data = ExtentsData(static_cast<uint16_t>(1 + random() % 900));
        const TreeResult result =
            volume.InsertRecord(btree::kExtentsTree, ExtentsKey(fork, fileId, start), data);
        // The Extents overflow file grows only within its three MDB extents: a long run fills
        // it, and an insertion that finds it full changes nothing.
        if (present == model.extents.end()) {
          ASSERT_TRUE(result == TreeResult::kDone || result == TreeResult::kFull)
              << static_cast<int>(result);
        } else {
          ASSERT_EQ(result, TreeResult::kRefused);
        }
        if (result == TreeResult::kDone)
          model.extents[key] = LeafBytes(ExtentsKey(fork, fileId, start), data, false);
      } else {
        const TreeResult result =
            volume.DeleteRecord(btree::kExtentsTree, SearchKey::Extents(fork, fileId, start));
        ASSERT_EQ(result,
                  present == model.extents.end() ? TreeResult::kRefused : TreeResult::kDone);
        if (result == TreeResult::kDone) model.extents.erase(present);
      }
    }
    deepestCatalog = std::max(deepestCatalog, volume.Tree(btree::kCatalogTree)->Depth());
    deepestExtents = std::max(deepestExtents, volume.Tree(btree::kExtentsTree)->Depth());
    if (step % kBatch == 0 || step == operations) {
      ExpectMatches(path, volume, model);
      EXPECT_EQ(volume.Mdb().FolderCount(), folders);
      EXPECT_EQ(volume.Mdb().FileCount(), files);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  // The run reached index levels in both trees, so splits and collapses happened above the
  // leaves too.
  EXPECT_GE(deepestCatalog, 3);
  EXPECT_GE(deepestExtents, 2);
  // Both tree files grew on the way.
  EXPECT_GT(volume.Tree(btree::kCatalogTree)->TotalNodes(), initialNodes[0]);
  EXPECT_GT(volume.Tree(btree::kExtentsTree)->TotalNodes(), initialNodes[1]);
}

}  // namespace
}  // namespace tessaport::testing
