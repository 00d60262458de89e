// newimage PATH SIZE [--force]: a new zero-filled (sparse) disk image.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "cli/commands.h"
#include "format/blank_image.h"
#include "ui/format_status_text.h"

namespace tessaport {

namespace {

// Uppercases byte by byte. Going through unsigned char keeps std::toupper defined for bytes above
// 127, and it is what lets "800k" and "40m" match.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// 400K, 800K, 720K, 1440K, 2880K, or N M (whole megabytes); nullopt for anything else.
std::optional<uint64_t> ParseImageSize(const std::string& text) {
  const std::string size = Upper(text);
  // Fixed sizes are matched exactly after uppercasing, so "800K" and "800k" both work but "0800K"
  // does not.
  const std::pair<const char*, uint64_t> kFixed[] = {
      {"400K", kImageBytes400K},   {"800K", kImageBytes800K},   {"720K", kImageBytes720K},
      {"1440K", kImageBytes1440K}, {"2880K", kImageBytes2880K},
  };
  for (const auto& [name, bytes] : kFixed) {
    if (size == name) return bytes;
  }
  // Needs at least one character before the M; "M" alone is rejected.
  if (size.size() < 2 || size.back() != 'M') return std::nullopt;
  uint64_t megabytes = 0;
  // end points at the M. from_chars must consume every character before it, so "4xM", "+4M" and "
  // 4M" fail. Out-of-range values fail through the error code. Zero and sizes above
  // kMaxImageMegabytes are refused. For "40m": "40M", then 40 * kImageBytesPerMegabyte.
  const char* end = size.data() + size.size() - 1;
  const auto [stop, error] = std::from_chars(size.data(), end, megabytes);
  if (error != std::errc() || stop != end || megabytes == 0 || megabytes > kMaxImageMegabytes) {
    return std::nullopt;
  }
  return megabytes * kImageBytesPerMegabyte;
}

void RunNewImage(CliContext& context, const std::string& path, const std::string& sizeText,
                 bool force) {
  const std::optional<uint64_t> bytes = ParseImageSize(sizeText);
  if (!bytes) {
    context.UsageError("'" + sizeText + "' is not an image size: give 400K, 800K, 720K, "
                       "1440K, 2880K, or a number of megabytes such as 40M (1M to " +
                       std::to_string(kMaxImageMegabytes) + "M)");
    return;
  }
  // A device path is refused before anything is created on it.
  if (context.machine.FindDevice(path)) {
    context.Fail("'" + path + "' is a device, not an image file: newimage makes image files "
                 "(format lays out a drive)");
    return;
  }
  int systemError = 0;
  // systemError is filled for the failure text. kImageExists is reported separately so the message
  // can point to --force.
  const FormatStatus status = CreateBlankImage(path, *bytes, force, &systemError);
  if (status == kImageExists) {
    context.Fail("'" + path + "' exists (use --force to replace it)");
  } else if (status != kFormatOk) {
    context.Fail("cannot make '" + path + "': " + FormatFailureText(status, systemError));
  }
}

}  // namespace

// Each value gets its own shared_ptr, captured by the callback, so CLI11's parsed values outlive
// this function.
void AddNewImageCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("newimage", "Make a new zero-filled disk image");
  auto path = std::make_shared<std::string>();
  auto size = std::make_shared<std::string>();
  auto force = std::make_shared<bool>(false);
  command->add_option("PATH", *path, "The image file to make")->required();
  command->add_option("SIZE", *size, "400K, 800K, 720K, 1440K, 2880K, or megabytes (40M)")
      ->required();
  command->add_flag("--force", *force, "Replace an existing file");
  command->callback([&context, path, size, force] { RunNewImage(context, *path, *size, *force); });
}

}  // namespace tessaport
