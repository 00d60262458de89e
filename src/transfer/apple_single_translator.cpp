// AppleSingle as a translation: one PC file NAME.as with every fact and both forks.
#include <algorithm>

#include "pcfs/pc_name.h"
#include "transfer/builtin_translators.h"
#include "transfer/copy_progress.h"
#include "transfer/finder_flags.h"

namespace tessaport {

namespace {


// Translator whose PC side is a single .as file holding the facts and both forks. ToPc encodes it,
// and Prepare must run before ToMac so that plan.container holds the parsed table.
class AppleSingle : public Translator {
 public:
  TranslatorId Id() const override { return TranslatorId::kAppleSingle; }
  std::string_view Name() const override { return "AppleSingle"; }
  std::string_view Key() const override { return "applesingle"; }
  bool IsContainer() const override { return true; }
  std::string_view PcExtension(const MacTypeRow&, bool) const override { return "as"; }

  TransferStatus ToPc(const MacFileFacts& facts, ByteSource& data, ByteSource& resource,
                      std::span<ByteSink* const> pcFiles, const TranslateOptions&) const override {
    // Only the first PC file is written.
    return EncodeAppleSingle(AppleSingleKind::kAppleSingle, facts, data, resource, *pcFiles[0]);
  }

  TransferStatus Prepare(PcFileIn& in, ToMacPlan& plan) const override {
    // The piece count comes from the whole file's size and is set even when parsing fails.
    plan.pieces = PieceCount(in.file.Size());
    const TransferStatus status = ParseAppleSingle(in.file, plan.container);
    if (status != TransferStatus::kOk) return status;
    // An AppleDouble header parses, but it is refused here because it does not carry the data
    // fork.
    if (plan.container.kind != AppleSingleKind::kAppleSingle) return TransferStatus::kNotAppleSingle;
    plan.facts = ContainerFacts(plan.container, in);
    if (plan.facts.name.empty()) plan.facts.name = NameWithoutExtension(in.name);
    return TransferStatus::kOk;
  }

  TransferStatus ToMac(PcFileIn& in, ToMacPlan& plan, ByteSink& data,
                       ByteSink& resource) const override {
    // The spans come from Prepare; a missing fork has length 0 and copies nothing. The resource
    // fork is copied only when the data fork succeeded.
    const TransferStatus status = CopyAppleSingleSpan(in.file, plan.container.data, data);
    return status != TransferStatus::kOk
               ? status
               : CopyAppleSingleSpan(in.file, plan.container.resource, resource);
  }

 private:
  // The Macintosh name of "NAME.as" when the file has no real name: NAME (or the whole name
  // when that is all there is); empty when the name has no Mac Roman form.
  static std::string NameWithoutExtension(const std::string& pcName) {
    std::string name = pcName;
    // Strips a trailing ".as" in any letter case, but only when something precedes it: "NOTES.AS"
    // gives "NOTES", while ".as" alone is kept whole.
    if (name.size() > 3) {
      std::string tail = name.substr(name.size() - 3);
      std::transform(tail.begin(), tail.end(), tail.begin(),
                     [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
      if (tail == ".as") name.resize(name.size() - 3);
    }
    // A name with no Mac Roman form yields an empty string, and the result is cut to the Macintosh
    // length limit.
    std::string mac = MacNameFromPcName(name).value_or("");
    if (mac.size() > kMaxMacNameLength) mac.resize(kMaxMacNameLength);
    return mac;
  }
};

}  // namespace

MacFileFacts ContainerFacts(const AppleSingleFile& container, const PcFileIn& in) {
  MacFileFacts facts = container.facts;
  // Without Finder info, type and creator come from the row chosen for this PC file. The flags
  // pass through FinderFlagsOfNewFile either way.
  if (!container.hasFinderInfo) {
    facts.type = CodeOfText(in.row.type);
    facts.creator = CodeOfText(in.row.creator);
  }
  facts.finderFlags = FinderFlagsOfNewFile(facts.finderFlags);
  return facts;
}

const Translator& AppleSingleTranslator() {
  // Built once, on the first call.
  static const AppleSingle translator;
  return translator;
}

}  // namespace tessaport
