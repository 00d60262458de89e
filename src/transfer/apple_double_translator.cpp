// AppleDouble as a translation: the data fork as a plain PC file NAME, and everything else
// in a header file beside it ("._NAME", or ".AppleDouble/NAME"). On the way in, the file
// copied may be either of the pair: the data file finds its header beside it, a header
// file finds its data file (a header alone gives a file with an empty data fork).
#include "pcfs/pc_name.h"
#include "transfer/apple_double_files.h"
#include "transfer/builtin_translators.h"
#include "transfer/copy_progress.h"

namespace tessaport {

namespace {

bool StartsWithAppleDoubleMagic(RandomAccessSource& file) {
  AppleSingleKind kind = AppleSingleKind::kAppleSingle;
  return StartsWithAppleSingleMagic(file, kind) && kind == AppleSingleKind::kAppleDouble;
}

class AppleDouble : public Translator {
 public:
  TranslatorId Id() const override { return TranslatorId::kAppleDouble; }
  std::string_view Name() const override { return "AppleDouble"; }
  std::string_view Key() const override { return "appledouble"; }
  bool IsContainer() const override { return true; }
  std::string_view PcExtension(const MacTypeRow&, bool) const override { return {}; }
  std::vector<std::string> CompanionPaths(const std::string& mainPath,
                                          const TranslateOptions& options) const override {
    return {AppleDoubleHeaderPath(mainPath, options.appleDouble)};
  }

  TransferStatus ToPc(const MacFileFacts& facts, ByteSource& data, ByteSource& resource,
                      std::span<ByteSink* const> pcFiles, const TranslateOptions&) const override {
    const TransferStatus status = CopyBytes(data, *pcFiles[0], facts.dataLength);
    if (status != TransferStatus::kOk) return status;
    return EncodeAppleSingle(AppleSingleKind::kAppleDouble, facts, data, resource, *pcFiles[1]);
  }

  TransferStatus Prepare(PcFileIn& in, ToMacPlan& plan) const override {
    PcFileSource* header = &in.file;
    std::string dataName = in.name;
    plan.copiedIsHeader = StartsWithAppleDoubleMagic(in.file);
    if (plan.copiedIsHeader) {
      // A header file: its data file, when there is one, is the data fork.
      const std::optional<std::string> dataPath = AppleDoubleDataPath(in.path);
      if (dataPath) {
        dataName = dataPath->substr(dataPath->rfind('/') + 1);
        auto data = std::make_unique<PcFileSource>(*dataPath);
        if (data->IsOpen()) plan.companion = std::move(data);
      }
    } else {
      const std::optional<std::string> headerPath = FindAppleDoubleHeader(in.path);
      if (!headerPath) return TransferStatus::kNotAppleSingle;
      plan.companion = std::make_unique<PcFileSource>(*headerPath);
      if (!plan.companion->IsOpen()) return TransferStatus::kSourceReadError;
      header = plan.companion.get();
    }
    const TransferStatus status = ParseAppleSingle(*header, plan.container);
    if (status != TransferStatus::kOk) return status;
    if (plan.container.kind != AppleSingleKind::kAppleDouble) return TransferStatus::kNotAppleSingle;
    PcFileSource* data = DataFile(in, plan);
    plan.facts = ContainerFacts(plan.container, in);
    plan.facts.dataLength = data == nullptr ? 0 : static_cast<uint32_t>(data->Size());
    if (plan.facts.name.empty()) {
      plan.facts.name = MacNameFromPcName(dataName).value_or("");
      if (plan.facts.name.size() > kMaxMacNameLength) plan.facts.name.resize(kMaxMacNameLength);
    }
    plan.pieces = PieceCount(uint64_t{plan.facts.dataLength} + plan.facts.resourceLength);
    return TransferStatus::kOk;
  }

  TransferStatus ToMac(PcFileIn& in, ToMacPlan& plan, ByteSink& data,
                       ByteSink& resource) const override {
    PcFileSource* dataFile = DataFile(in, plan);
    PcFileSource& header = dataFile == &in.file ? *plan.companion : in.file;
    if (dataFile != nullptr) {
      const TransferStatus status = CopyBytes(*dataFile, data, plan.facts.dataLength);
      if (status != TransferStatus::kOk) return status;
    }
    return CopyAppleSingleSpan(header, plan.container.resource, resource);
  }

 private:
  // The data file of the pair: the file copied, or (when that is the header) its companion.
  static PcFileSource* DataFile(PcFileIn& in, ToMacPlan& plan) {
    return plan.copiedIsHeader ? plan.companion.get() : &in.file;
  }
};

}  // namespace

const Translator& AppleDoubleTranslator() {
  static const AppleDouble translator;
  return translator;
}

}  // namespace tessaport
