#include "skarnel/formats.hpp"

#include "file/file_ops.hpp"
#include "file/file_source.hpp"
#include "file/format.hpp"

namespace skarnel {

bool FileEndsEarly(const std::filesystem::path& file, std::u16string_view key,
                   std::u16string_view pcc) {
  try {
    file::FileSource source{FileInput(file)};
    return file::EndsBeforeItsBlock(source, key, pcc);
  } catch (...) {
    return false;  // a file that cannot be read tells nothing
  }
}

}  // namespace skarnel
