// BinHex 4.0 as a translation: one PC file of seven-bit text.
#include "transfer/binhex.h"
#include "transfer/builtin_translators.h"
#include "transfer/copy_progress.h"
#include "transfer/finder_flags.h"

namespace tessaport {

namespace {

// Translator between a Macintosh file and one BinHex text file on the PC. Reading a PC file takes
// two passes over the same source: Prepare checks it, then ToMac writes.
class BinHex : public Translator {
 public:
  TranslatorId Id() const override { return TranslatorId::kBinHex; }
  std::string_view Name() const override { return "BinHex"; }
  std::string_view Key() const override { return "binhex"; }
  // Being a container is what makes ItemLine use the container wording for this translator,
  // whatever the copy's setting.
  bool IsContainer() const override { return true; }
  std::string_view PcExtension(const MacTypeRow&, bool) const override { return "HQX"; }

  TransferStatus ToPc(const MacFileFacts& facts, ByteSource& data, ByteSource& resource,
                      std::span<ByteSink* const> pcFiles, const TranslateOptions&) const override {
    // Only the first PC sink is written. The BinHex header is built from the Macintosh file's
    // facts before the forks are encoded.
    return EncodeBinHex(FillTransferHeader(facts), data, resource, *pcFiles[0]);
  }

  // Decodes the whole file once with its checksums into nothing, then rewinds for the pass
  // that writes.
  TransferStatus Prepare(PcFileIn& in, ToMacPlan& plan) const override {
    {
      // The checking decoder lives in this inner block, so it is gone before the source is
      // rewound.
      BinHexDecoder check(in.file);
      const TransferStatus status = check.ParseHeader(plan.header);
      // Only kNotBinHex passes through unchanged, so that CopyLog::Refused reports the file as not
      // in the format. A bad header or a fork that fails its lengths or checksums becomes
      // kSourceReadError.
      if (status == TransferStatus::kNotBinHex) return status;
      DiscardSink data;
      DiscardSink resource;
      if (status != TransferStatus::kOk ||
          check.DecodeForks(plan.header, data, resource) != TransferStatus::kOk) {
        return TransferStatus::kSourceReadError;
      }
    }
    // Rewind drops the read-ahead and seeks to 0. Without it, the writing pass would start where
    // the checking pass ended.
    if (!in.file.Rewind()) return TransferStatus::kSourceReadError;
    MacFileFacts& facts = plan.facts;
    facts.name = plan.header.MacName();
    facts.type = plan.header.Type();
    facts.creator = plan.header.Creator();
    facts.finderFlags = FinderFlagsOfNewFile(plan.header.FinderFlags());
    // BinHex text decodes to about three quarters of its size.
    plan.pieces = PieceCount(in.file.Size() / 4 * 3);
    return TransferStatus::kOk;
  }

  TransferStatus ToMac(PcFileIn& in, ToMacPlan&, ByteSink& data, ByteSink& resource) const override {
    BinHexDecoder decoder(in.file);
    TransferHeader again;
    // The header is parsed again into a fresh one because the source starts over. The plan's
    // header is not used here.
    if (decoder.ParseHeader(again) != TransferStatus::kOk) return TransferStatus::kSourceReadError;
    return decoder.DecodeForks(again, data, resource);
  }
};

}  // namespace

// The translator is built once, at the first call, and every caller gets that same object.
const Translator& BinHexTranslator() {
  static const BinHex translator;
  return translator;
}

}  // namespace tessaport
