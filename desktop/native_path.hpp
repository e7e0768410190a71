// File names between Qt's strings and the library's native paths and Strings.
#pragma once

#include <QString>
#include <filesystem>

#include "skarnel/types.hpp"

namespace skarnel::desktop {

std::filesystem::path NativePath(const QString& name);
QString QtName(const std::filesystem::path& path);
// The name as CheckKesmoFile takes it.
String ComponentName(const QString& name);

}  // namespace skarnel::desktop
