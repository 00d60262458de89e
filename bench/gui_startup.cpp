// The desktop program's start-up and its biggest lists, on the offscreen platform: the
// main window started with 10 images attached and the PC list at a folder of 10,000 files,
// a Macintosh folder of 10,000 files opened by double-click, and the PC folder opened in
// the details view; each to the first painted picture of the window. Beside them the toolkit-free part alone, and in the same run
// hfsutils' hls on the same Macintosh folder and ls on the same PC folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "transfer/memory_settings_store.h"
#include "ui/new_disk_image.h"
#include "ui/qt/main_window.h"

namespace {

using namespace tessaport;
namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr int kImages = 10;

struct Material {
  fs::path dir;
  std::string pcFolder;
  std::vector<std::string> images;  // the last holds the folder "Many" of 10,000 files
  std::string hfsHome;
  bool ready = false;

  Material() {
    char pattern[] = "/tmp/tessaport-gui-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    pcFolder = (dir / "pc").string();
    fs::create_directories(pcFolder);
    for (int i = 0; i < kFiles; ++i) std::ofstream(pcFolder + "/file " + std::to_string(i) + ".txt") << i;
    for (int i = 0; i + 1 < kImages; ++i) {
      const std::string path = (dir / ("floppy" + std::to_string(i) + ".img")).string();
      std::string error;
      if (CreateDiskImage(path, kDiskImageSizes[kDefaultDiskImageSize], "Floppy" + std::to_string(i), {}, error) != kFormatOk) return;
      images.push_back(path);
    }
    ready = MakeBigImage();
  }
  ~Material() {
    Hfs("humount");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  int Hfs(const std::string& command) const {
    return std::system(("cd '" + dir.string() + "' && HOME='" + hfsHome + "' " + command + " >/dev/null 2>&1").c_str());
  }

  // hfsutils makes the image: 10,000 small files in one folder.
  bool MakeBigImage() {
    hfsHome = (dir / "hfs-home").string();
    fs::create_directories(hfsHome);
    const fs::path host = dir / "host";
    fs::create_directories(host);
    for (int i = 0; i < kFiles; ++i) std::ofstream(host / ("f" + std::to_string(i))) << i;
    const std::string image = (dir / "big.hda").string();
    std::ofstream(image, std::ios::binary).close();
    fs::resize_file(image, 24u << 20);
    if (Hfs("hformat -l Big '" + image + "'") != 0 || Hfs("hmkdir :Many") != 0) return false;
    if (Hfs("hcopy -r host/* :Many") != 0) return false;
    images.push_back(image);
    return true;
  }
};

Material& TheMaterial() {
  static Material material;
  return material;
}

// The whole program: window, start-up, lists filled, first picture painted.
void BM_WindowStartup10Images10000PcFiles(benchmark::State& state) {
  Material& material = TheMaterial();
  if (!material.ready) return state.SkipWithError("could not make the images");
  for (auto _ : state) {
    QtSettingsStore settings;
    MacVolumeSession session;
    MainWindow window(settings, session);
    window.show();
    if (!window.Start(material.images, material.pcFolder)) return state.SkipWithError("start failed");
    benchmark::DoNotOptimize(window.grab());
    if (window.View()->PcView()->Model()->rowCount() < kFiles) return state.SkipWithError("PC list short");
  }
}
BENCHMARK(BM_WindowStartup10Images10000PcFiles)->Unit(benchmark::kMillisecond);

// The same start-up without any toolkit: attaching, scanning, listing the PC folder.
void BM_ClientStartup10Images10000PcFiles(benchmark::State& state) {
  Material& material = TheMaterial();
  if (!material.ready) return state.SkipWithError("could not make the images");
  for (auto _ : state) {
    MemorySettingsStore settings;
    MacVolumeSession session;
    QtShell shell(nullptr);
    ClientWindow client(shell, session, settings);
    if (!client.Start(material.images, material.pcFolder)) return state.SkipWithError("start failed");
    benchmark::DoNotOptimize(client.PcList().RowCount());
  }
}
BENCHMARK(BM_ClientStartup10Images10000PcFiles)->Unit(benchmark::kMillisecond);

// The main window shown and started on the images, with the PC list at `pcFolder`.
struct ShownWindow {
  QtSettingsStore settings;
  MacVolumeSession session;
  MainWindow window{settings, session};
  bool started;

  ShownWindow(const Material& material, const std::string& pcFolder) {
    window.show();
    started = window.Start(material.images, pcFolder);
  }
};

// Double-clicking the volume and then its folder of 10,000 files, to the painted picture.
void BM_WindowOpen10000MacFiles(benchmark::State& state) {
  Material& material = TheMaterial();
  if (!material.ready) return state.SkipWithError("could not make the images");
  ShownWindow shown(material, material.pcFolder);
  if (!shown.started) return state.SkipWithError("start failed");
  MainWindow& window = shown.window;
  FileListView* mac = window.View()->MacView();
  const int bigVolume = static_cast<int>(window.Client().MacList().RowCount()) - 1;
  for (auto _ : state) {
    emit mac->RowDoubleClicked(bigVolume);  // open the volume
    emit mac->RowDoubleClicked(1);          // its folder "Many"
    benchmark::DoNotOptimize(window.grab());
    if (mac->Model()->rowCount() != kFiles + 2) return state.SkipWithError("Macintosh list short");
    state.PauseTiming();
    emit mac->RowDoubleClicked(0);  // back to the Volume list
    emit mac->RowDoubleClicked(0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowOpen10000MacFiles)->Unit(benchmark::kMillisecond);

// The details view (sizes, kinds and dates, sorted by name, folders first): the PC folder of
// 10,000 files opened by double-click from its parent, to the painted picture. ls -l below
// lists the same folder.
void BM_WindowOpen10000PcFilesDetails(benchmark::State& state) {
  Material& material = TheMaterial();
  if (!material.ready) return state.SkipWithError("could not make the images");
  ShownWindow shown(material, material.dir.string());
  if (!shown.started) return state.SkipWithError("start failed");
  MainWindow& window = shown.window;
  auto* details = window.findChild<QAction*>("detailsView");
  if (details == nullptr) return state.SkipWithError("no details view");
  details->setChecked(true);
  FileListView* pc = window.View()->PcView();
  const ListModel& list = window.Client().PcList();
  int folderRow = -1;
  for (size_t row = list.FirstContentRow(); row < list.RowCount(); ++row) {
    if (list.Rows()[row].name == "pc") folderRow = static_cast<int>(row);
  }
  if (folderRow < 0) return state.SkipWithError("no folder pc");
  for (auto _ : state) {
    emit pc->RowDoubleClicked(folderRow);
    benchmark::DoNotOptimize(window.grab());
    if (pc->Model()->rowCount() < kFiles) return state.SkipWithError("PC list short");
    state.PauseTiming();
    emit pc->RowDoubleClicked(static_cast<int>(list.FirstContentRow()) - 1);  // back to the parent
    state.ResumeTiming();
  }
  details->setChecked(false);
}
BENCHMARK(BM_WindowOpen10000PcFilesDetails)->Unit(benchmark::kMillisecond);

// Peers on the same data: hfsutils lists the Macintosh folder, ls the PC folder.
void BM_HlsPeer10000MacFiles(benchmark::State& state) {
  Material& material = TheMaterial();
  if (!material.ready) return state.SkipWithError("could not make the images");
  for (auto _ : state) {
    if (material.Hfs("hls -a :Many") != 0) return state.SkipWithError("hls failed");
  }
}
BENCHMARK(BM_HlsPeer10000MacFiles)->Unit(benchmark::kMillisecond);

void BM_LsPeer10000PcFiles(benchmark::State& state) {
  Material& material = TheMaterial();
  if (!material.ready) return state.SkipWithError("could not make the images");
  for (auto _ : state) {
    if (std::system(("ls -l '" + material.pcFolder + "' >/dev/null").c_str()) != 0) {
      return state.SkipWithError("ls failed");
    }
  }
}
BENCHMARK(BM_LsPeer10000PcFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const fs::path config = fs::temp_directory_path() / "tessaport-gui-bench-config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Ovelmarch");
  QCoreApplication::setApplicationName("Tessaport");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(config, ignored);
  return 0;
}
