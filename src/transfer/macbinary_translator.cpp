// MacBinary II as a translation: one PC file with the header, the data fork and the resource
// fork, each fork padded to a multiple of 128 bytes.
#include "transfer/builtin_translators.h"
#include "transfer/copy_progress.h"
#include "transfer/finder_flags.h"
#include "transfer/macbinary.h"

namespace tessaport {

namespace {

// The bytes a MacBinary file must hold after its header for the forks its header names;
// the resource fork's padding may be missing, and the data fork's when no resource follows.
uint64_t MacBinaryBodyLength(const TransferHeader& header) {
  const uint64_t data = header.DataLength();
  const uint64_t resource = header.ResourceLength();
  return resource == 0 ? data : data + MacBinaryPadding(data) + resource;
}

class MacBinary : public Translator {
 public:
  TranslatorId Id() const override { return TranslatorId::kMacBinary; }
  std::string_view Name() const override { return "MacBinary II"; }
  std::string_view Key() const override { return "macbinary"; }
  bool IsContainer() const override { return true; }
  std::string_view PcExtension(const MacTypeRow&, bool) const override { return "BIN"; }

  TransferStatus ToPc(const MacFileFacts& facts, ByteSource& data, ByteSource& resource,
                      std::span<ByteSink* const> pcFiles, const TranslateOptions&) const override {
    return EncodeMacBinary(FillTransferHeader(facts), data, resource, *pcFiles[0]);
  }

  TransferStatus Prepare(PcFileIn& in, ToMacPlan& plan) const override {
    plan.pieces = PieceCount(in.file.Size());
    const TransferStatus status = ReadMacBinaryHeader(in.file, plan.header);
    if (status == TransferStatus::kNotMacBinary || plan.header.MacName().empty()) {
      return TransferStatus::kNotMacBinary;
    }
    if (status != TransferStatus::kOk ||
        in.file.Size() < macbinary::kHeaderSize + MacBinaryBodyLength(plan.header)) {
      return TransferStatus::kSourceReadError;
    }
    MacFileFacts& facts = plan.facts;
    facts.name = plan.header.MacName();
    facts.type = plan.header.Type();
    facts.creator = plan.header.Creator();
    facts.finderFlags = FinderFlagsOfNewFile(MacBinaryFinderFlags(plan.header));
    // The header's dates are not given to the new file: it is dated when it is copied, as
    // MacBinary copies have always been.
    return TransferStatus::kOk;
  }

  TransferStatus ToMac(PcFileIn& in, ToMacPlan& plan, ByteSink& data,
                       ByteSink& resource) const override {
    return DecodeMacBinary(plan.header, in.file, data, resource);
  }
};

}  // namespace

const Translator& MacBinaryTranslator() {
  static const MacBinary translator;
  return translator;
}

}  // namespace tessaport
