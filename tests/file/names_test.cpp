/*
 * Checks how a file name is split into directory, name and extension, and how a name is tested for
 * an existing file. One table runs the four splitting functions over the same names, and a second
 * test takes them to the length at which they overflow. Only the last test creates files, in a
 * scratch directory.
 */
#include "file/names.hpp"

#include <gtest/gtest.h>

#include "file_support.hpp"

namespace skarnel::file {
namespace {

struct NameCase {
  String name, ext, path, cut_ext, cut_path;
};

TEST(FileNames, SplitByLastDotAndLastBackslash) {
  // The last dot counts even inside a directory name, so "C:\my.dir\notes" has the extension
  // "dir\notes". Only the extension is lower-cased. A backslash in first place gives an empty
  // path, yet CutFilePath still drops it.
  const NameCase cases[] = {
      {u"C:\\data\\Report.TXT", u"txt", u"C:\\data\\", u"C:\\data\\Report", u"Report.TXT"},
      {u"C:\\my.dir\\notes", u"dir\\notes", u"C:\\my.dir\\", u"C:\\my", u"notes"},
      {u"archive.tar.gz", u"gz", u"", u"archive.tar", u"archive.tar.gz"},
      {u"notes", u"", u"", u"notes", u"notes"},
      {u"name.", u"", u"", u"name", u"name."},
      {u".profile", u"profile", u"", u"", u".profile"},
      {u"\\file.txt", u"txt", u"", u"\\file", u"file.txt"},
      {u"C:\\data\\", u"", u"C:\\data\\", u"C:\\data\\", u""},
      {u"", u"", u"", u"", u""},
      // "/" and ":" are ordinary characters.
      {u"/tmp/my.dir/notes", u"dir/notes", u"", u"/tmp/my", u"/tmp/my.dir/notes"},
      {u"a:b\\C.\u00C9T\u00C9", u"\u00E9t\u00E9", u"a:b\\", u"a:b\\C", u"C.\u00C9T\u00C9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf8FromText(c.name));
    EXPECT_EQ(GetFileExt(c.name), c.ext);
    EXPECT_EQ(GetFilePath(c.name), c.path);
    EXPECT_EQ(CutFileExt(c.name), c.cut_ext);
    EXPECT_EQ(CutFilePath(c.name), c.cut_path);
  }
}

TEST(FileNames, NamesOf32767CharactersOverflow) {
  // 32761 + 5 makes 32766 characters, the longest name accepted. The backslash is at index 32761
  // and the dot at 32763, which gives the lengths expected below.
  String longest = String(32761, u'x') + u"\\a.bc";
  ASSERT_EQ(longest.size(), 32767u - 1);
  EXPECT_EQ(GetFileExt(longest), u"bc");
  EXPECT_EQ(GetFilePath(longest), longest.substr(0, 32762));
  EXPECT_EQ(CutFileExt(longest), longest.substr(0, 32763));
  EXPECT_EQ(CutFilePath(longest), u"a.bc");

  String too_long = longest + u"d";
  for (auto op : {GetFileExt, GetFilePath, CutFileExt, CutFilePath}) {
    try {
      op(too_long);
      ADD_FAILURE() << "no overflow";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), error_number::kOverflow);
    }
  }
  // Unlike the four functions above, FileExist answers false for such a name and raises nothing.
  EXPECT_EQ(FileExist(too_long), kFalse);
}

TEST(FileNames, FileExistMeasuresTheNamedFile) {
  testing::ScratchDir dir;
  testing::WriteBytes(dir / "empty", {});
  EXPECT_EQ(FileExist(dir.Name("empty")), kTrue);  // any length counts
  EXPECT_EQ(FileExist(dir.Name("missing")), kFalse);
  EXPECT_EQ(FileExist(u""), kFalse);
  // A 0 character would cut the system's name short.
  EXPECT_EQ(FileExist(dir.Name("empty") + String(1, u'\0') + u"x"), kFalse);
}

}  // namespace
}  // namespace skarnel::file
