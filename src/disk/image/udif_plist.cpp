/*
 * Parses a property-list document into a tree of Value nodes, then walks that tree to the
 * resource-fork dictionary's blkx array and base64-decodes each entry's Data. Parser moves a
 * single cursor, pos_, forward through the text. Each helper either advances it past what it
 * consumed or returns false, and the first failure is recorded with the offset where it happened.
 * ParseValue recurses for dict and array, carrying the depth so that nesting past kMaxDepth is
 * rejected. Find and DecodeBase64 run on the finished tree, after the whole document has been
 * accepted.
 */
#include "disk/image/udif_plist.h"

#include <string>
#include <utility>

namespace tessaport {

namespace {

// The root value is parsed at depth 1, so at most 32 levels of nested values are accepted.
constexpr int kMaxDepth = 32;

// A property list value: a dictionary's keys and their values, an array's items, or a
// leaf's text.
struct Value {
  std::string tag;
  std::string text;
  std::vector<std::string> keys;
  // ParseValue pushes to keys and items together, so keys[i] names items[i]; an array uses items
  // only.
  std::vector<Value> items;  // a dictionary's values, in the order of its keys
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class Parser {
 public:
  explicit Parser(std::string_view xml) : xml_(xml) {}

  // The document must be exactly one non-empty plist element holding one value, with only
  // whitespace, declarations, comments or a doctype around it; anything after the closing tag
  // fails.
  std::optional<ImageDefect> ParseDocument(Value& root) {
    SkipMisc();
    std::string name;
    bool empty = false;
    if (!OpenTag(name, empty) || name != "plist" || empty) {
      return Fail(ImageDefectKind::kPlistNoPlist);
    }
    SkipMisc();
    // A false return from ParseValue means the defect is already stored in error_.
    if (!ParseValue(root, 1)) return error_;
    SkipMisc();
    if (!CloseTag("plist")) return Fail(ImageDefectKind::kPlistNotClosed, "plist");
    SkipMisc();
    if (pos_ != xml_.size()) return Fail(ImageDefectKind::kPlistTextAfterEnd);
    return std::nullopt;
  }

 private:
  // The first failure is kept, with the byte where reading stopped.
  ImageDefect Fail(ImageDefectKind kind, std::string tag = {}) {
    // Later calls leave the stored defect unchanged and return it as it was.
    if (!error_) {
      error_ = DefectOf(kind);
      error_->at = pos_;
      error_->tag = std::move(tag);
    }
    return *error_;
  }
  bool Failed(ImageDefectKind kind, std::string tag = {}) {
    Fail(kind, std::move(tag));
    return false;
  }
  bool StartsWith(std::string_view s) const { return xml_.substr(pos_).starts_with(s); }
  bool SkipPast(std::string_view end) {
    const size_t at = xml_.find(end, pos_);
    if (at == std::string_view::npos) return false;
    pos_ = at + end.size();
    return true;
  }
  // Whitespace, the XML declaration, comments and the document type.
  void SkipMisc() {
    for (;;) {
      while (pos_ < xml_.size() && IsSpace(xml_[pos_])) ++pos_;
      if (StartsWith("<?")) {
        if (!SkipPast("?>")) pos_ = xml_.size();
      } else if (StartsWith("<!--")) {
        if (!SkipPast("-->")) pos_ = xml_.size();
      } else if (StartsWith("<!DOCTYPE")) {
        if (!SkipPast(">")) pos_ = xml_.size();
      } else {
        return;
      }
    }
  }
  // "<name attributes>" or "<name/>"; attributes are skipped.
  bool OpenTag(std::string& name, bool& empty) {
    // Closing tags are refused here, so the loops in ParseValue can find the end of a dict or
    // array with StartsWith("</").
    if (pos_ >= xml_.size() || xml_[pos_] != '<' || StartsWith("</")) return false;
    const size_t end = xml_.find('>', pos_);
    if (end == std::string_view::npos) return false;
    std::string_view inside = xml_.substr(pos_ + 1, end - pos_ - 1);
    // A trailing slash marks a self-closing element; the name ends at the first whitespace, so
    // <dict a="1"> yields the name dict and its attribute is ignored.
    empty = !inside.empty() && inside.back() == '/';
    if (empty) inside.remove_suffix(1);
    size_t n = 0;
    while (n < inside.size() && !IsSpace(inside[n])) ++n;
    name = std::string(inside.substr(0, n));
    pos_ = end + 1;
    // "<>" or "< x>" give an empty name and fail, even though pos_ has already moved past the '>'.
    return !name.empty();
  }
  bool CloseTag(std::string_view name) {
    if (!StartsWith("</")) return false;
    pos_ += 2;
    // After the name only whitespace may come before '>', so "</stringx>" does not close string.
    if (!StartsWith(name)) return false;
    pos_ += name.size();
    while (pos_ < xml_.size() && IsSpace(xml_[pos_])) ++pos_;
    if (pos_ >= xml_.size() || xml_[pos_] != '>') return false;
    ++pos_;
    return true;
  }
  // Text up to the next '<', with the five named entities and character references.
  bool Text(std::string& out) {
    // Text runs to the next '<' and fails if none remains, because every text value must be
    // followed by its closing tag.
    const size_t end = xml_.find('<', pos_);
    if (end == std::string_view::npos) return false;
    const std::string_view raw = xml_.substr(pos_, end - pos_);
    pos_ = end;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      const size_t semi = raw.find(';', i);
      // An entity must end in ';' within 10 characters of its '&'.
      if (semi == std::string_view::npos || semi - i > 10) return false;
      const std::string_view entity = raw.substr(i + 1, semi - i - 1);
      if (entity == "amp") out += '&';
      else if (entity == "lt") out += '<';
      else if (entity == "gt") out += '>';
      else if (entity == "quot") out += '"';
      else if (entity == "apos") out += '\'';
      else if (entity.size() > 1 && entity[0] == '#') {
        unsigned long code = 0;
        // Example: "&#x41;" gives the entity "#x41", hex digits "41" and code 0x41, appended as
        // 'A'; "&#233;" is decimal 233, which is at or above 0x80, so '?' is appended.
        const bool hex = entity[1] == 'x';
        for (char c : entity.substr(hex ? 2 : 1)) {
          const int digit = c >= '0' && c <= '9'   ? c - '0'
                            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                          : -1;
          if (digit < 0) return false;
          code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
          // Checking after each digit keeps code at or below the largest Unicode code point, so
          // long runs of digits cannot overflow.
          if (code > 0x10FFFF) return false;
        }
        // Only the characters the names hold in practice; others become '?'.
        out += code < 0x80 ? static_cast<char>(code) : '?';
      } else {
        return false;
      }
      // The loop's ++i then moves past the ';' to the next raw character.
      i = semi;
    }
    return true;
  }
  bool ParseValue(Value& value, int depth) {
    // The check comes before the tag is read, so a value at depth 33 fails with pos_ at its
    // opening '<'.
    if (depth > kMaxDepth) return Failed(ImageDefectKind::kPlistTooDeep);
    bool empty = false;
    if (!OpenTag(value.tag, empty)) return Failed(ImageDefectKind::kPlistValueExpected);
    const std::string tag = value.tag;
    // Self-closing integer, real, date and key elements are refused; an empty dict or array gets
    // no keys or items, and an empty string gets no text.
    if (empty) {
      if (tag == "true" || tag == "false" || tag == "string" || tag == "data" ||
          tag == "dict" || tag == "array") {
        return true;
      }
      return Failed(ImageDefectKind::kPlistUnknownEmptyElement, tag);
    }
    if (tag == "dict") {
      for (;;) {
        SkipMisc();
        // A closing tag ends the entries; CloseTag below then checks that it names this dict.
        if (StartsWith("</")) break;
        std::string keyTag;
        bool keyEmpty = false;
        std::string key;
        if (!OpenTag(keyTag, keyEmpty) || keyTag != "key") {
          return Failed(ImageDefectKind::kPlistKeyExpected);
        }
        // <key/> leaves the key empty; otherwise the key's text must be followed directly by
        // </key>.
        if (!keyEmpty && (!Text(key) || !CloseTag("key"))) {
          return Failed(ImageDefectKind::kPlistBadKey);
        }
        SkipMisc();
        Value entry;
        // The nested call has already recorded its defect, so this level only passes the failure
        // up.
        if (!ParseValue(entry, depth + 1)) return false;
        value.keys.push_back(std::move(key));
        value.items.push_back(std::move(entry));
      }
    } else if (tag == "array") {
      for (;;) {
        SkipMisc();
        if (StartsWith("</")) break;
        Value item;
        if (!ParseValue(item, depth + 1)) return false;
        value.items.push_back(std::move(item));
      }
    } else if (tag == "string" || tag == "data" || tag == "integer" || tag == "real" ||
               tag == "date") {
      // Only text may appear inside a leaf: a nested element stops Text at its '<', and CloseTag
      // then fails.
      if (!Text(value.text)) return Failed(ImageDefectKind::kPlistBadText, tag);
    } else {
      return Failed(ImageDefectKind::kPlistUnknownElement, tag);
    }
    if (!CloseTag(tag)) return Failed(ImageDefectKind::kPlistNotClosed, tag);
    return true;
  }

  std::string_view xml_;
  size_t pos_ = 0;
  std::optional<ImageDefect> error_;
};

// A linear search that returns the first matching key, so with duplicate keys the earliest wins; a
// non-dict gives null.
const Value* Find(const Value& dict, std::string_view key) {
  if (dict.tag != "dict") return nullptr;
  for (size_t i = 0; i < dict.keys.size(); ++i) {
    if (dict.keys[i] == key) return &dict.items[i];
  }
  return nullptr;
}

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool DecodeBase64(std::string_view text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Reserves for text without whitespace, where every 4 characters become 3 bytes.
  bytes.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int count = 0;
  int padding = 0;
  for (const char c : text) {
    if (IsSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int digit = Base64Digit(c);
    // Any digit after an '=' fails, so padding may appear only at the end.
    if (digit < 0 || padding > 0) return false;
    group = group << 6 | static_cast<uint32_t>(digit);
    if (++count == 4) {
      bytes.push_back(static_cast<uint8_t>(group >> 16));
      bytes.push_back(static_cast<uint8_t>(group >> 8));
      bytes.push_back(static_cast<uint8_t>(group));
      group = 0;
      count = 0;
    }
  }
  // Valid endings are whole groups with no padding, or 2 or 3 leftover digits padded up to 4; a
  // single leftover digit cannot hold a full byte.
  if (count == 1 || (count == 0 && padding > 0) || (count > 0 && count + padding != 4)) return false;
  // Two digits hold 12 bits; dropping the low 4 leaves one byte.
  if (count == 2) bytes.push_back(static_cast<uint8_t>(group >> 4));
  // Example: "TWE=" leaves count 3, and group is 19<<12 | 22<<6 | 4 = 79236; the bytes are
  // 79236>>10 = 77 and the low byte of 79236>>2, which is 0x61, giving "Ma".
  if (count == 3) {
    bytes.push_back(static_cast<uint8_t>(group >> 10));
    bytes.push_back(static_cast<uint8_t>(group >> 2));
  }
  return true;
}

std::optional<ImageDefect> ParseUdifPlist(std::string_view xml, UdifPlist& plist) {
  // plist is reset first, so entries from an earlier call never remain.
  plist = {};
  Value root;
  if (std::optional<ImageDefect> defect = Parser(xml).ParseDocument(root)) return defect;
  const Value* fork = Find(root, "resource-fork");
  const Value* blkx = fork != nullptr ? Find(*fork, "blkx") : nullptr;
  // A missing resource-fork dictionary, a missing blkx key and a blkx that is not an array all
  // give the same defect.
  if (blkx == nullptr || blkx->tag != "array") {
    return DefectOf(ImageDefectKind::kNoBlkxList);
  }
  for (const Value& entry : blkx->items) {
    const Value* data = Find(entry, "Data");
    // Every entry needs a Data element; one bad entry rejects the whole list, and entries decoded
    // before it stay in plist.
    if (data == nullptr || data->tag != "data") {
      return DefectOf(ImageDefectKind::kBlkxNoData);
    }
    std::vector<uint8_t> bytes;
    if (!DecodeBase64(data->text, bytes)) {
      return DefectOf(ImageDefectKind::kBlkxDataNotBase64);
    }
    plist.blkx.push_back(std::move(bytes));
  }
  return std::nullopt;
}

}  // namespace tessaport
