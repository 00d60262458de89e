// Inserting 10,000 catalog records into one folder and deleting them again, in process,
// beside hfsutils creating and deleting as many empty files in one process each (hcopy -r,
// hdel). Every iteration works on a fresh copy of the same 40 MB volume made by the
// formatter; copying and mounting are not timed, flushing is.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "format/blank_image.h"
#include "format/disk_format.h"
#include "hfs/btree_keys.h"
#include "hfs/catalog_entry.h"
#include "hfs/mounted_volume.h"

namespace {

using namespace tessaport;
namespace fs = std::filesystem;

// The record count sets how many host files are made, how many catalog records each iteration
// inserts or deletes, and the per-iteration item count.
constexpr int kRecords = 10000;

// Zero-padded to five digits (index 42 gives "f00042"), so every name has the same length and name
// order matches index order for all 10,000 indices.
std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%05d", i);
  return name;
}

// The images and host files, made once: an empty volume, the same volume holding the
// 10,000 files the engine inserts, and the one hcopy fills.
struct Fixture {
  fs::path dir;
  std::string empty;
  std::string engineFull;
  std::string hfsutilsFull;
  // True only when all three images were made; every benchmark skips with an error otherwise.
  bool ready = false;

  Fixture() {
    char pattern[] = "/tmp/tessaport-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    empty = (dir / "empty.img").string();
    engineFull = (dir / "engine-full.img").string();
    hfsutilsFull = (dir / "hfsutils-full.img").string();
    fs::create_directories(dir / "host");
    for (int i = 0; i < kRecords; ++i) {
      // The host files are empty, so hcopy adds catalog entries without copying any data.
      std::fclose(std::fopen((dir / "host" / Name(i)).c_str(), "w"));
    }
    // Fill and HcopyInto both start from a copy of `empty`, so Format must succeed first; && stops
    // at the first failure.
    ready = Format(empty) && Fill(engineFull) && HcopyInto(hfsutilsFull);
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  bool Format(const std::string& path) const {
    DiskContext disks;
    if (CreateBlankImage(path, 40 * kImageBytesPerMegabyte, true) != kFormatOk) return false;
    const ImageAttachResult attached = AttachImage(disks, path);
    return attached.unit && InitializeWholeDisk(disks, *attached.unit, "Bench") == kFormatOk;
  }
  bool Fill(const std::string& path) const;
  bool HcopyInto(const std::string& path) const {
    // Overwrites the target with the empty volume, mounts it under this fixture's HOME, then runs
    // kHcopy from the host folder.
    fs::copy_file(empty, path, fs::copy_options::overwrite_existing);
    return Hfsutils("hmount '" + path + "'") && Hfsutils(kHcopy);
  }
  // Runs an hfsutils command line in the host folder, with this fixture's HOME (where
  // hfsutils keeps its mounted volume). The shell expands the file names.
  bool Hfsutils(const std::string& command) const {
    // The cd makes the unquoted f* in kHcopy match the host files, and HOME points hfsutils at
    // this fixture's own mount state.
    const std::string line = "cd '" + (dir / "host").string() + "' && HOME='" + dir.string() +
                             "' " + command + " >/dev/null 2>&1";
    // A non-zero status from any part of the line, cd or command, counts as failure.
    return std::system(line.c_str()) == 0;
  }

  // The shell expands f* into the host names and ":" is the volume root; kHdel's pattern is
  // quoted, so the shell passes it to hdel unexpanded.
  static constexpr const char* kHcopy = "hcopy -r f* :";
  static constexpr const char* kHdel = "hdel ':f*'";
};

Fixture& TheFixture() {
  // A function-local static: built on first use, shared by every benchmark, and its folder is
  // removed at program exit.
  static Fixture fixture;
  return fixture;
}

// A copy of an image, mounted.
struct Session {
  // Overwrites work.img with `source` on each construction, so every iteration starts from an
  // identical volume; `ok` holds only if attach, device selection and mount all succeed.
  explicit Session(const std::string& source) {
    const std::string path = (TheFixture().dir / "work.img").string();
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    const ImageAttachResult attached = AttachImage(disks, path);
    ok = attached.unit && device.SelectDevice(*attached.unit).Ok() &&
         volume.MountVolume() == MountResult::kOk;
  }
  // Declaration order matters: the device refers to `disks` and the volume to the device, so they
  // are built in this order and destroyed in reverse.
  DiskContext disks;
  VolumeDevice device{disks};
  MountedVolume volume{device};
  bool ok = false;
};

// File ids run from 100 to 10,099; the loop stops at the first result other than kDone, and the
// flush belongs to the timed work.
bool InsertAll(MountedVolume& volume) {
  for (int i = 0; i < kRecords; ++i) {
    if (volume.InsertRecord(btree::kCatalogTree, CatalogLeafKey(kRootFolderId, Name(i)),
                            FileRecord(static_cast<uint32_t>(100 + i), 0)) != TreeResult::kDone) {
      return false;
    }
  }
  return volume.FlushVolume() == Flag::kTrue;
}

// Builds engineFull by inserting all records into a copy of the empty volume, giving EngineDelete
// records to remove.
bool Fixture::Fill(const std::string& path) const {
  fs::copy_file(empty, path, fs::copy_options::overwrite_existing);
  DiskContext disks;
  VolumeDevice device(disks);
  MountedVolume volume(device);
  const ImageAttachResult attached = AttachImage(disks, path);
  return attached.unit && device.SelectDevice(*attached.unit).Ok() &&
         volume.MountVolume() == MountResult::kOk && InsertAll(volume);
}

void EngineInsert(benchmark::State& state) {
  if (!TheFixture().ready) return state.SkipWithError("the fixture could not be made");
  for (auto _ : state) {
    // Copying and mounting are excluded from the timing; the reset below is paused too, so
    // teardown is not counted.
    state.PauseTiming();
    auto session = std::make_unique<Session>(TheFixture().empty);
    state.ResumeTiming();
    if (!session->ok || !InsertAll(session->volume)) return state.SkipWithError("insert failed");
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  // Items are iterations times 10,000, so the reported rate is records per second.
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void EngineDelete(benchmark::State& state) {
  if (!TheFixture().ready) return state.SkipWithError("the fixture could not be made");
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<Session>(TheFixture().engineFull);
    state.ResumeTiming();
    for (int i = 0; i < kRecords; ++i) {
      // Deletes by catalog key in the same order InsertAll inserted them.
      if (session->volume.DeleteRecord(btree::kCatalogTree,
                                       SearchKey::Catalog(kRootFolderId, Name(i))) !=
          TreeResult::kDone) {
        return state.SkipWithError("delete failed");
      }
    }
    if (session->volume.FlushVolume() != Flag::kTrue) return state.SkipWithError("flush failed");
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// hfsutils: one hcopy -r of 10,000 empty files, one hdel of them (process start included).
void HcopyInsert(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  if (!fixture.ready) return state.SkipWithError("the fixture could not be made (hfsutils?)");
  const std::string work = (fixture.dir / "work.img").string();
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(fixture.empty, work, fs::copy_options::overwrite_existing);
    // The mount runs untimed; only the hcopy process, including its start-up, is timed.
    const bool mounted = fixture.Hfsutils("hmount '" + work + "'");
    state.ResumeTiming();
    if (!mounted || !fixture.Hfsutils(Fixture::kHcopy)) {
      return state.SkipWithError("hcopy failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void HdelDelete(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  if (!fixture.ready) return state.SkipWithError("the fixture could not be made (hfsutils?)");
  const std::string work = (fixture.dir / "work.img").string();
  for (auto _ : state) {
    state.PauseTiming();
    // Starts from the image hcopy filled, so hdel deletes entries placed by hfsutils itself.
    fs::copy_file(fixture.hfsutilsFull, work, fs::copy_options::overwrite_existing);
    const bool mounted = fixture.Hfsutils("hmount '" + work + "'");
    state.ResumeTiming();
    if (!mounted || !fixture.Hfsutils(Fixture::kHdel)) {
      return state.SkipWithError("hdel failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Each benchmark runs for at least 2 seconds and reports wall time, which also counts the child
// processes the hfsutils benchmarks wait for.
BENCHMARK(EngineInsert)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(HcopyInsert)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(EngineDelete)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(HdelDelete)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
