// File-name helpers. "." and "\" are the only separators they know; the last "." anywhere
// counts. Names of 32767 characters or more fail with overflow.
#pragma once

#include "skarnel/types.hpp"

namespace skarnel::file {

Boolean FileExist(const String& filename);
String GetFileExt(const String& name);
String GetFilePath(const String& name);
String CutFileExt(const String& name);
String CutFilePath(const String& name);

}  // namespace skarnel::file
