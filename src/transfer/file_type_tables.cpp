/*
 * Maps Macintosh file type codes and PC file name extensions to rows of two fixed tables that give
 * the other side's type, the translation and a description. FindMacType and FindPcExtension scan
 * their table in order and always return a row index: the first matching row wins, and the last
 * row of each table is the fallback for anything unmatched. TranslationName gives the display name
 * of a translation.
 */
#include "transfer/file_type_tables.h"

#include <algorithm>

namespace tessaport {

namespace {

using enum TranslationType;

// Only A to Z are folded, so bytes outside that range must match exactly; strings of different
// length never match.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Adding 32 turns an ASCII capital into its small letter: 'T' (84) becomes 't' (116).
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string_view TranslationName(TranslationType type) {
  switch (type) {
    case kDataFork:
      return "Data Fork";
    case kResourceFork:
      return "Resource Fork";
    case kAsciiText:
      return "ASCII Text";
    case kMacPaintPcx:
      return "MacPaint/PCX";
    case kDataAndResourceForks:
      return "Data and Resource Forks";
  }
  // Reached only for a value outside the listed enumerators, which gets an empty name.
  return {};
}

// The last row is the fallback that FindMacType returns for unmatched types, and its own code is
// never compared; earlier rows match by exact, case-sensitive code, so "XLS " with its trailing
// space is a code of its own.
const std::array<MacTypeRow, 31> kMacTypeTable = {{
    {"TEXT", "TXT", kAsciiText, "ASCII Text"},
    {"PNTG", "PCX", kMacPaintPcx, "MacPaint"},
    {"EPSF", "EPS", kDataFork, "Encapsulated Postscript"},
    {"STrk", "MOD", kDataFork, "Sound Module"},
    {"TIFF", "TIF", kDataFork, "TIFF Picture"},
    {"XLS3", "XLS", kDataFork, "Microsoft Excel 3.0 Spreadsheet"},
    {"XLS4", "XLS", kDataFork, "Microsoft Excel 4.0 Spreadsheet"},
    {"XLS ", "XLS", kDataFork, "Microsoft Excel Spreadsheet"},
    {"BINA", "DOC", kDataFork, "Microsoft Word for Windows 2.0"},
    {"SLD3", "SLD", kDataFork, "Microsoft Powerpoint 3.0 Presentation"},
    {"WDBN", "", kDataFork, "Microsoft Word for Macintosh 5.0"},
    {"GIFf", "GIF", kDataFork, "GIF Picture"},
    {"JPEG", "JPG", kDataFork, "JPEG Picture"},
    {"8BPS", "PSD", kDataFork, "Photoshop 2.5 Picture"},
    {"ALB4", "PM4", kDataFork, "Pagemaker 4.0 Document"},
    {"ALB5", "PM5", kDataFork, "Pagemaker 5.0 Document"},
    {"XDOC", "QXD", kDataFork, "QuarkXpress Document"},
    {"APPL", "DAT", kResourceFork, "Macintosh Application"},
    {"ttxt", "PS", kDataFork, "Postscript"},
    {"MooV", "MOV", kDataFork, "QuickTime Movie"},
    {"FHD3", "FH3", kDataFork, "Aldus Freehand 3.x"},
    {"FHD4", "FH4", kDataFork, "Aldus Freehand 4.x"},
    {"Midi", "MID", kDataFork, "MIDI (Music) file"},
    {"FMPR", "FM", kDataFork, "Filemaker Pro"},
    {"ZIP ", "ZIP", kDataFork, "ZIPped (compressed) file"},
    {"EPSP", "EPS", kDataFork, "EPS (w/ PC Preview)"},
    {"WPD2", "WPD", kDataFork, "Word Perfect 2.1"},
    {"WPD3", "WPD", kDataFork, "Word Perfect 3.0"},
    {".WP5", "WPD", kDataFork, "Word Perfect 6.0"},
    {"TPIC", "TGA", kDataFork, "Targa Picture"},
    {"DATA", "DAT", kDataFork, "Unknown Macintosh File Type"},
}};

// The last row is the fallback for unlisted or missing extensions; matching ignores case, so "c"
// and "C" both reach the C Source Code row.
const std::array<PcExtensionRow, 29> kPcExtensionTable = {{
    {"TXT", "MACA", "TEXT", kAsciiText, "ASCII Text"},
    {"PCX", "MPNT", "PNTG", kMacPaintPcx, "PCX"},
    {"PS", "MPS ", "TEXT", kDataFork, "Postscript"},
    {"EPS", "MPS ", "EPSF", kDataFork, "Encapsulated Postscript"},
    {"MOD", "STrk", "STrk", kDataFork, "Sound Module"},
    {"TIF", "8BIM", "TIFF", kDataFork, "TIFF Picture"},
    {"XLS", "XCEL", "XLS4", kDataFork, "Microsoft Excel Spreadsheet"},
    {"DOC", "MSWD", "BINA", kDataFork, "Microsoft Word for Windows 2.0"},
    {"SLD", "PPT3", "SLD3", kDataFork, "Microsoft Powerpoint Presentation"},
    {"GIF", "8BIM", "GIFf", kDataFork, "GIF Picture"},
    {"JPG", "8BIM", "JPEG", kDataFork, "JPEG Picture"},
    {"PSD", "8BIM", "8BPS", kDataFork, "Photoshop Picture"},
    {"C", "MACA", "TEXT", kAsciiText, "C Source Code"},
    {"PM4", "ALD4", "ALB4", kDataFork, "Pagemaker 4.0 Document"},
    {"PM5", "ALD5", "ALB5", kDataFork, "Pagemaker 5.0 Document"},
    {"H", "MACA", "TEXT", kAsciiText, "C Source Header"},
    {"PAS", "MACA", "TEXT", kAsciiText, "Pascal Source Code"},
    {"QXD", "XPR3", "XDOC", kDataFork, "QuarkXPress"},
    {"PRT", "MPS ", "TEXT", kDataFork, "Postscript"},
    {"MOV", "TDOV", "MooV", kDataFork, "QuickTime Movie"},
    {"FH3", "FHA3", "FHD3", kDataFork, "Aldus Freehand 3.x"},
    {"FH4", "FHA4", "FHD4", kDataFork, "Aldus Freehand 4.x"},
    {"ZIP", "ZIP ", "ZIP ", kDataFork, "ZIPped (compressed) file"},
    {"FM", "FMPR", "FMPR", kDataFork, "Filemaker Pro"},
    {"MID", "MIDI", "Midi", kDataFork, "MIDI (Music) file"},
    {"AI", "ART3", "EPSF", kDataFork, "Adobe Illustrator (EPS)"},
    {"WPD", "WPC2", ".WP5", kDataFork, "Word Perfect 6.0"},
    {"TGA", "mdos", "TPIC", kDataFork, "Targa Picture"},
    {"DAT", "QURR", "DATA", kDataFork, "Unknown PC File Type"},
}};

size_t FindMacType(const FourCharCode& type) {
  const auto* bytes = reinterpret_cast<const char*>(type.data());
  // The code is cut at its first NUL byte, so a type whose bytes are 'A','B',0,0 is compared as
  // "AB" and, matching no row, falls back to the last one.
  const std::string_view text(bytes, std::find(bytes, bytes + type.size(), '\0') - bytes);
  for (size_t row = 0; row + 1 < kMacTypeTable.size(); ++row) {
    if (kMacTypeTable[row].type == text) return row;
  }
  return kMacTypeTable.size() - 1;
}

size_t FindPcExtension(std::string_view path) {
  // Only the part after the last slash or backslash is searched, so the dot in a folder name such
  // as "v1.2/readme" is not taken for an extension.
  const size_t nameStart = path.find_last_of("/\\");
  const std::string_view name = nameStart == std::string_view::npos ? path : path.substr(nameStart + 1);
  // The extension follows the last dot: "Report.TAR.Zip" gives "Zip", which matches the ZIP row; a
  // name without a dot goes straight to the fallback row.
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1);
    for (size_t row = 0; row + 1 < kPcExtensionTable.size(); ++row) {
      if (EqualIgnoringAsciiCase(kPcExtensionTable[row].extension, extension)) return row;
    }
  }
  return kPcExtensionTable.size() - 1;
}

}  // namespace tessaport
