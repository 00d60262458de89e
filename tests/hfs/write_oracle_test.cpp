// Volumes changed by the engine's insertions and deletions, read back by hfsutils (an
// independent implementation): the same folders, names, kinds, IDs and valences. The large
// one holds 100,000 catalog records on a 1 GB volume made by the formatter, whose catalog
// file needs map nodes and further extents in the Extents overflow B-tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "fixtures/btree_audit.h"
#include "fixtures/catalog_builder.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/mounted_image.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"
#include "hfs/mac_name_order.h"

namespace tessaport::testing {
namespace {

struct Item {
  uint32_t id;
  bool folder;
};
struct NameOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareMacNames(a, b) < 0;
  }
};
// Folder path -> its items by name, in catalog order.
using Model = std::map<std::string, std::map<std::string, Item, NameOrder>>;

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + ":" + name;
}

// hfsutils lists every folder of the model as the model has it.
void ExpectHfsutilsListing(const std::string& path, const Model& model,
                           const std::set<std::string>& folders) {
  std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(path);
  ASSERT_TRUE(oracle);
  for (const std::string& folder : folders) {
    SCOPED_TRACE("folder '" + folder + "'");
    const std::optional<std::vector<HlsEntry>> listed = oracle->List(folder);
    ASSERT_TRUE(listed);
    const auto& items = model.at(folder);
    ASSERT_EQ(listed->size(), items.size());
    for (const HlsEntry& entry : *listed) {
      const auto item = items.find(entry.name);
      ASSERT_NE(item, items.end()) << entry.name;
      EXPECT_EQ(entry.id, item->second.id) << entry.name;
      EXPECT_EQ(entry.folder, item->second.folder) << entry.name;
      if (entry.folder) {
        EXPECT_EQ(entry.valence, model.at(Join(folder, entry.name)).size());
      }
    }
  }
}

// Both trees audited, and the whole volume clean for the volume checker.
void ExpectSoundVolume(const std::string& path) {
  for (int tree : {btree::kCatalogTree, btree::kExtentsTree}) {
    const TreeAudit audit = AuditTree(path, tree);
    EXPECT_TRUE(audit.problems.empty()) << Describe(audit);
    EXPECT_EQ(audit.leakedNodes, 0u);
  }
  MountedImage mounted(path);
  const VerifyResult result = VerifyVolume(mounted.Device());
  EXPECT_TRUE(result.Clean()) << Describe(result);
}

// Folders nested three deep, files added and removed at random places so that leaves split,
// empty and leave the tree; then hfsutils reads every folder.
TEST(WriteOracle, InsertionsAndDeletionsReadBackByHfsutils) {
  TempDir dir;
  const std::string path = FormattedImage(dir.File("changed.img"), 8192, "Changed");
  Model model;
  model[""];
  {
    MountedImage mounted(path);
    MountedVolume& volume = mounted.Volume();
    std::vector<std::pair<std::string, uint32_t>> folders = {{"", kRootFolderId}};
    for (int i = 0; i < 12; ++i) {
      const auto [parentPath, parentId] = folders[static_cast<size_t>(i) / 3];
      const std::string name = "Folder " + std::to_string(i);
      const uint32_t id = AddFolder(volume, parentId, name);
      ASSERT_NE(id, 0u);
      model[parentPath][name] = {id, true};
      folders.emplace_back(Join(parentPath, name), id);
      model[Join(parentPath, name)];
    }
    uint32_t seed = 1;
    for (int i = 0; i < 1500; ++i) {
      seed = seed * 1103515245 + 12345;
      const auto& [folderPath, folderId] = folders[(seed >> 8) % folders.size()];
      char name[32];
      std::snprintf(name, sizeof name, "file %c%d", "aBc\x80z"[(seed >> 4) % 5], i);
      const uint32_t id = AddFile(volume, folderId, name);
      ASSERT_NE(id, 0u) << name;
      model[folderPath][name] = {id, false};
    }
    // Every third file of each folder goes again.
    for (const auto& [folderPath, folderId] : folders) {
      int n = 0;
      for (auto it = model[folderPath].begin(); it != model[folderPath].end();) {
        if (!it->second.folder && n++ % 3 == 0) {
          ASSERT_EQ(RemoveItem(volume, folderId, it->first), TreeResult::kDone);
          it = model[folderPath].erase(it);
        } else {
          ++it;
        }
      }
    }
    EXPECT_GE(volume.Tree(btree::kCatalogTree)->Depth(), 3);
  }
  ExpectSoundVolume(path);
  std::set<std::string> all;
  for (const auto& [folder, items] : model) all.insert(folder);
  ExpectHfsutilsListing(path, model, all);
}

TEST(Capacity, AHundredThousandCatalogRecordsOnAOneGigabyteVolume) {
  constexpr int kFolders = 100;
  constexpr int kFilesPerFolder = 1000;
  TempDir dir;
  const std::string path = FormattedImage(dir.File("large.img"), 1024 * 2048, "Large");
  Model model;
  {
    MountedImage mounted(path);
    MountedVolume& volume = mounted.Volume();
    int fillers = 0;
    for (int f = 0; f < kFolders; ++f) {
      const std::string folder = "Folder " + std::to_string(f);
      const uint32_t folderId = AddFolder(volume, kRootFolderId, folder);
      ASSERT_NE(folderId, 0u);
      model[""][folder] = {folderId, true};
      auto& items = model[folder];
      for (int i = 0; i < kFilesPerFolder; ++i) {
        const uint32_t nodes = volume.Tree(btree::kCatalogTree)->TotalNodes();
        const std::string name = "file " + std::to_string(i);
        const uint32_t id = AddFile(volume, folderId, name);
        ASSERT_NE(id, 0u) << folder << ":" << name;
        items[name] = {id, false};
        // Each growth of the catalog file is followed by a small file right after it, so
        // that the next growth needs an extent of its own.
        if (volume.Tree(btree::kCatalogTree)->TotalNodes() != nodes) {
          const std::string filler = "filler " + std::to_string(fillers++);
          const uint32_t fillerId = AddFile(volume, kRootFolderId, filler, 1);
          ASSERT_NE(fillerId, 0u);
          model[""][filler] = {fillerId, false};
        }
      }
    }
    EXPECT_GE(volume.Tree(btree::kCatalogTree)->LeafRecords(), 100000u);
    EXPECT_GT(volume.Tree(btree::kCatalogTree)->TotalNodes(), 2048u);
    EXPECT_GT(volume.Tree(btree::kExtentsTree)->LeafRecords(), 0u);
    EXPECT_EQ(volume.FlushVolume(), Flag::kTrue);
  }
  const TreeAudit catalog = AuditTree(path, btree::kCatalogTree);
  EXPECT_GE(catalog.mapNodes, 1u);
  ExpectSoundVolume(path);
  ExpectHfsutilsListing(path, model, {"", "Folder 0", "Folder 57", "Folder 99"});
  // And through the engine, every item of every folder.
  MountedImage mounted(path);
  for (const auto& [folder, items] : model) {
    const std::vector<CatalogEntry> listed = ListFolder(mounted.Volume(), folder);
    ASSERT_EQ(listed.size(), items.size()) << folder;
  }
}

}  // namespace
}  // namespace tessaport::testing
