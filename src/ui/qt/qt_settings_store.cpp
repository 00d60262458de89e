/*
 * Keeps settings in QSettings under keys prefixed with the group, so the name "Images" becomes
 * "2.0/Images". Numbers are read back as text and parsed, the image list as a string list and the
 * geometry as bytes. Each write calls sync.
 */
#include "ui/qt/qt_settings_store.h"

namespace tessaport {

namespace {

constexpr const char* kGroup = "2.0";
constexpr const char* kImagesName = "Images";
constexpr const char* kGeometryName = "WindowGeometry";

QString Key(std::string_view name) {
  return QString(kGroup) + "/" + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

QtSettingsStore::QtSettingsStore() = default;

std::optional<uint32_t> QtSettingsStore::ReadValue(std::string_view name) const {
  const QVariant value = settings_.value(Key(name));
  if (!value.isValid()) return std::nullopt;
  bool ok = false;
  // Going through toString reads a value stored as a number or as text. Unparsable text, or a
  // value above 0xFFFFFFFF such as 4294967296, gives nullopt as if unset.
  const qulonglong number = value.toString().toULongLong(&ok);
  if (!ok || number > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(number);
}

TransferStatus QtSettingsStore::WriteValues(std::span<const SettingsValue> values) {
  for (const SettingsValue& value : values) settings_.setValue(Key(value.name), value.value);
  settings_.sync();
  // The status after sync decides the result; any QSettings error is reported as
  // kTargetWriteError.
  return settings_.status() == QSettings::NoError ? TransferStatus::kOk
                                                  : TransferStatus::kTargetWriteError;
}

std::vector<std::string> QtSettingsStore::ReadImages() const {
  std::vector<std::string> paths;
  for (const QString& path : settings_.value(Key(kImagesName)).toStringList()) {
    paths.push_back(path.toStdString());
  }
  return paths;
}

void QtSettingsStore::WriteImages(const std::vector<std::string>& paths) {
  QStringList list;
  for (const std::string& path : paths) list << QString::fromStdString(path);
  settings_.setValue(Key(kImagesName), list);
  settings_.sync();
}

QByteArray QtSettingsStore::ReadWindowGeometry() const { return settings_.value(Key(kGeometryName)).toByteArray(); }

void QtSettingsStore::WriteWindowGeometry(const QByteArray& geometry) {
  settings_.setValue(Key(kGeometryName), geometry);
  settings_.sync();
}

}  // namespace tessaport
