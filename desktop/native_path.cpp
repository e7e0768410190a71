/*
 * Converts names to and from native paths in Qt's file-name encoding, and to UTF-16 for the
 * component.
 */
#include "native_path.hpp"

#include <QFile>

namespace skarnel::desktop {

std::filesystem::path NativePath(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

QString QtName(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

String ComponentName(const QString& name) {
  return name.toStdU16String();
}

}  // namespace skarnel::desktop
