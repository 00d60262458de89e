// The five translation types: a PC file of one fork, of text, or of a picture. The file's
// type and creator come from its PC extension's row under Auto-Detect, and are DATA and
// QURR under Manual.
#include "transfer/builtin_translators.h"
#include "transfer/copy_progress.h"
#include "transfer/macpaint_pcx.h"
#include "transfer/text_line_ends.h"

namespace tessaport {

namespace {

// Under Manual every PC file gets these codes whatever its extension, since no table row is read.
constexpr FourCharCode kManualType = {'D', 'A', 'T', 'A'};
constexpr FourCharCode kManualCreator = {'Q', 'U', 'R', 'R'};


// Shared base of the five translation types: the enum value of its TranslationType is also its
// TranslatorId and its index into kKeys, so both enums must keep the same order for their first
// five values.
class TypeTranslator : public Translator {
 public:
  explicit TypeTranslator(TranslationType type) : type_(type) {}

  TranslatorId Id() const override { return static_cast<TranslatorId>(type_); }
  std::string_view Name() const override { return TranslationName(type_); }
  std::string_view Key() const override {
    // One key per translation type, in TranslationType order from kDataFork to
    // kDataAndResourceForks.
    constexpr std::string_view kKeys[] = {"data", "rsrc", "text", "macpaint", "both"};
    return kKeys[static_cast<size_t>(type_)];
  }
  bool IsContainer() const override { return false; }
  // Under Manual the PC file gets no extension; under Auto-Detect it takes the one in the
  // Macintosh type row.
  std::string_view PcExtension(const MacTypeRow& row, bool autoDetect) const override {
    return autoDetect ? row.extension : std::string_view{};
  }

  // Reads nothing from the file: the piece count comes from the file's size, and the type and
  // creator come from the extension row or the Manual codes.
  TransferStatus Prepare(PcFileIn& in, ToMacPlan& plan) const override {
    plan.pieces = PieceCount(in.file.Size());
    plan.facts.type = in.autoDetect ? CodeOfText(in.row.type) : kManualType;
    plan.facts.creator = in.autoDetect ? CodeOfText(in.row.creator) : kManualCreator;
    return TransferStatus::kOk;
  }

 protected:
  TranslationType type_;
};

class DataFork : public TypeTranslator {
 public:
  DataFork() : TypeTranslator(TranslationType::kDataFork) {}
  TransferStatus ToPc(const MacFileFacts& facts, ByteSource& data, ByteSource&,
                      std::span<ByteSink* const> pcFiles, const TranslateOptions&) const override {
    // Copies exactly the catalog's data length into the only sink; these translators name no
    // companions, so pcFiles holds one sink.
    return CopyBytes(data, *pcFiles[0], facts.dataLength);
  }
  TransferStatus ToMac(PcFileIn& in, ToMacPlan&, ByteSink& data, ByteSink&) const override {
    // The whole PC file, by its size, becomes the data fork; the resource sink is left unwritten.
    return CopyBytes(in.file, data, in.file.Size());
  }
};

class ResourceFork : public TypeTranslator {
 public:
  ResourceFork() : TypeTranslator(TranslationType::kResourceFork) {}
  TransferStatus ToPc(const MacFileFacts& facts, ByteSource&, ByteSource& resource,
                      std::span<ByteSink* const> pcFiles, const TranslateOptions&) const override {
    return CopyBytes(resource, *pcFiles[0], facts.resourceLength);
  }
  TransferStatus ToMac(PcFileIn& in, ToMacPlan&, ByteSink&, ByteSink& resource) const override {
    return CopyBytes(in.file, resource, in.file.Size());
  }
};

class AsciiText : public TypeTranslator {
 public:
  AsciiText() : TypeTranslator(TranslationType::kAsciiText) {}
  TransferStatus ToPc(const MacFileFacts&, ByteSource& data, ByteSource&,
                      std::span<ByteSink* const> pcFiles,
                      const TranslateOptions& options) const override {
    // Only kLf picks lone line feeds; kCrLf, and any other value, writes a carriage return and a
    // line feed.
    return options.pcLineEnds == PcLineEnds::kLf ? TextToPcLineFeeds(data, *pcFiles[0])
                                                  : TextToPc(data, *pcFiles[0]);
  }
  TransferStatus ToMac(PcFileIn& in, ToMacPlan&, ByteSink& data, ByteSink&) const override {
    return TextToMacintosh(in.file, data);
  }
};

class MacPaintPcx : public TypeTranslator {
 public:
  MacPaintPcx() : TypeTranslator(TranslationType::kMacPaintPcx) {}
  TransferStatus ToPc(const MacFileFacts&, ByteSource& data, ByteSource&,
                      std::span<ByteSink* const> pcFiles, const TranslateOptions&) const override {
    return MacPaintToPcx(data, *pcFiles[0]);
  }
  TransferStatus Prepare(PcFileIn& in, ToMacPlan& plan) const override {
    const TransferStatus status = TypeTranslator::Prepare(in, plan);
    // The PCX header is read only once the type fields are set and is kept in plan.pcx for ToMac;
    // PcxToMacPaint then reads the same file past what ReadPcxHeader consumed.
    return status != TransferStatus::kOk ? status : ReadPcxHeader(in.file, plan.pcx);
  }
  TransferStatus ToMac(PcFileIn& in, ToMacPlan& plan, ByteSink& data, ByteSink&) const override {
    return PcxToMacPaint(plan.pcx, in.file, data);
  }
};

// A PC file has one fork: on the way in it becomes the data fork.
class DataAndResourceForks : public DataFork {
 public:
  // Inherits DataFork's ToMac and Prepare; resetting type_ after DataFork's constructor set
  // kDataFork moves Id, Name and Key to the fifth entry.
  DataAndResourceForks() { type_ = TranslationType::kDataAndResourceForks; }
  TransferStatus ToPc(const MacFileFacts& facts, ByteSource& data, ByteSource& resource,
                      std::span<ByteSink* const> pcFiles, const TranslateOptions&) const override {
    // Both forks go into the one PC file, the data fork then the resource fork, with nothing
    // between them. A data-fork failure returns before the resource fork is read. On the way back
    // the whole file becomes the data fork.
    const TransferStatus status = CopyBytes(data, *pcFiles[0], facts.dataLength);
    return status != TransferStatus::kOk ? status
                                         : CopyBytes(resource, *pcFiles[0], facts.resourceLength);
  }
};

}  // namespace

// Each translator is a function-local static, built on its first call and then shared by every
// caller, the registry included.
const Translator& DataForkTranslator() {
  static const DataFork translator;
  return translator;
}
const Translator& ResourceForkTranslator() {
  static const ResourceFork translator;
  return translator;
}
const Translator& AsciiTextTranslator() {
  static const AsciiText translator;
  return translator;
}
const Translator& MacPaintPcxTranslator() {
  static const MacPaintPcx translator;
  return translator;
}
const Translator& DataAndResourceForksTranslator() {
  static const DataAndResourceForks translator;
  return translator;
}

}  // namespace tessaport
