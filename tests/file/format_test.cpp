// The encrypted layout through the buffer engine: EncryptContent and DecryptContent.
#include <gtest/gtest.h>

#include "component/file_entry.hpp"
#include "compress/he3.hpp"
#include "file/file_ops.hpp"
#include "file_support.hpp"
#include "skarnel/formats.hpp"

namespace skarnel::file {
namespace {

using namespace testing;

// Two states match only when the three permutations, the six indices and the feedback all agree.
// Encrypting some bytes and decrypting the result must leave the cipher in the same state, so a
// match shows that both sides ran over the same stream.
bool SameState(const cipher::CipherState& a, const cipher::CipherState& b) {
  return a.perm1 == b.perm1 && a.perm2 == b.perm2 && a.perm3 == b.perm3 && a.i1 == b.i1 &&
         a.j1 == b.j1 && a.i2 == b.i2 && a.j2 == b.j2 && a.i3 == b.i3 && a.j3 == b.j3 &&
         a.feedback == b.feedback;
}

TEST(EncryptedLayout, PlainBannerThenOneCipherStream) {
  Bytes banner = platform::KeyBytes(u"= ZQK KESMO v1.0.3 \u00A9 VORSAN =");
  ASSERT_EQ(banner.size(), 29u);
  EXPECT_EQ(banner[19], 0xA9);
  // Contents of several chunks of 1 MiB, not a multiple of it, in both forms, from memory and
  // from a file.
  struct Case {
    const char* what;
    Bytes content;
  };
  const Case cases[] = {
      {"short text", LetterText(3000)},
      {"long text, coded form", LetterText((std::size_t{3} << 20) + 12345)},
      {"long random, stored form", RandomBytes((std::size_t{2} << 20) + 999)},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    for (bool from_file : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (from_file ? ", from a file" : ", from memory"));
      detail::ObjectState obj;
      Bytes file = c.content;
      if (from_file) {
        WriteBytes(dir / "in", c.content);
        ASSERT_EQ(component::EncryptFileTo(obj, dir / "in", dir / "out", u"txt", kKey, kPcc,
                                           ExistingOutput::kReplace),
                  0);
        file = ReadBytes(dir / "out");
      } else {
        ASSERT_EQ(component::EncryptContent(obj, file, u"txt", kKey, kPcc), 0);
      }
      EXPECT_EQ(Bytes(file.begin(), file.begin() + 29), banner);

      // The test decrypts the file itself instead of calling DecryptContent, so an error shared by
      // both directions cannot hide. DecryptByte moves the state on, so the bytes must go through
      // in file order, starting right after the banner.
      cipher::CipherState state;
      cipher::SetKey(state, kKey, kPcc);
      Bytes plain(file.begin() + 29, file.end());
      for (auto& b : plain) b = cipher::DecryptByte(state, b);
      // The first decrypted byte gives the length of the salt and counts itself, so the extension
      // starts at plain[salt_length]. The assertion also keeps salt_length - 2 and salt_length - 1
      // valid as indices below.
      std::size_t salt_length = plain[0];
      ASSERT_GE(salt_length, 32u);
      // The length 4 is passed explicitly to keep the terminating 0 byte, which a plain C string
      // would lose.
      EXPECT_EQ(Bytes(plain.begin() + salt_length, plain.begin() + salt_length + 4),
                TextBytes({"txt\0", 4}));
      // What lies between the extension's terminator and the last two bytes is the block. Those
      // two bytes form the trailer and repeat the last two bytes of the salt.
      Bytes block(plain.begin() + salt_length + 4, plain.end() - 2);
      EXPECT_TRUE(block == He3Block(c.content));
      EXPECT_EQ(plain[plain.size() - 2], plain[salt_length - 2]);
      EXPECT_EQ(plain[plain.size() - 1], plain[salt_length - 1]);
      // The parts are 29 banner bytes, the salt, 4 for "txt" with its terminator, the block and 2
      // for the trailer. With a 40-byte salt that is 75 bytes plus the block, the same as 32 + 40
      // + 3.
      EXPECT_EQ(file.size(), 32 + salt_length + 3 + block.size());
      // The object's cipher ran over every byte from offset 29 to the end.
      EXPECT_TRUE(SameState(obj.cipher, state));
    }
  }
}

TEST(EncryptedLayout, RoundTripsContentAndExtension) {
  struct Case {
    const char* what;
    Bytes content;
    String extension;
  };
  // Stored form adds four bytes, so the 4996 random bytes of the last case make a block of exactly
  // 5000. The extensions cover an empty one, one holding a slash and one with accented letters,
  // which must return as the same characters.
  const Case cases[] = {
      {"one byte", {0x42}, u"txt"},
      {"text, coded form", LetterText(100000), u""},
      {"random, stored form", RandomBytes(70000), u"dir/notes"},
      {"one repeated value", Bytes(10000, 0), u"bin"},
      {"poll boundary", RandomBytes(4996), u"\u00E9t\u00E9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    detail::ObjectState obj;
    Bytes data = c.content;
    ASSERT_EQ(component::EncryptContent(obj, data, c.extension, kKey, kPcc), 0);
    EXPECT_NE(data, c.content);
    // The preset value matters for the case with an empty extension: it passes only if
    // DecryptContent really assigns the empty string.
    String extension = u"unchanged";
    ASSERT_EQ(component::DecryptContent(obj, data, extension, kKey, kPcc), 0);
    EXPECT_EQ(data, c.content);
    EXPECT_EQ(extension, c.extension);
    EXPECT_EQ(obj.KesmoReturnString, u"");
  }
}

TEST(EncryptedLayout, FreshSaltEveryTime) {
  detail::ObjectState obj;
  Bytes content = TextBytes("same content");
  Bytes a = content, b = content;
  ASSERT_EQ(component::EncryptContent(obj, a, u"txt", kKey, kPcc), 0);
  ASSERT_EQ(component::EncryptContent(obj, b, u"txt", kKey, kPcc), 0);
  EXPECT_NE(a, b);
  String ext;
  // The object has already run two encryptions, so reading b back also shows that no cipher state
  // carries over between calls. The difference between a and b therefore comes from the salt, not
  // from a cipher left running.
  ASSERT_EQ(component::DecryptContent(obj, b, ext, kKey, kPcc), 0);
  EXPECT_EQ(b, content);
}

TEST(EncryptedLayout, StoredExtensionMustReadBack) {
  struct Case {
    String extension;
    Integer status;
    String detail;
  };
  // A dot is refused because decryption rejects it, and a 0 character because it would end the
  // extension early. The length limit reckons with the longest salt, whatever salt is drawn: 29 +
  // 255 + 32482 + 1 for the terminator is 32767, and one more character overflows.
  const Case cases[] = {
      {u"a.b", 12, u"Bad file name or number"},
      {String(u"a\0b", 3), 12, u"Bad file name or number"},
      {String(32483, u'e'), 12, u"Overflow"},
      {String(32482, u'e'), 0, u""},  // the longest whose header a reader can still address
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension.size());
    detail::ObjectState obj;
    Bytes data = TextBytes("content");
    EXPECT_EQ(component::EncryptContent(obj, data, c.extension, kKey, kPcc), c.status);
    EXPECT_EQ(obj.ErrorDetail, c.detail);
    if (c.status != 0) {
      // A refused extension must leave the caller's buffer as plain content, so there is nothing
      // to decrypt and the loop moves on.
      EXPECT_EQ(data, TextBytes("content"));
      EXPECT_EQ(obj.KesmoReturnString, u"File error: " + c.detail + u" (Error 12)");
      continue;
    }
    String ext;
    ASSERT_EQ(component::DecryptContent(obj, data, ext, kKey, kPcc), 0);
    EXPECT_EQ(ext, c.extension);
  }
}

// The public read of the stored extension decrypts the header as the decryption does.
TEST(EncryptedLayout, StoredExtensionIsReadAheadAsTheDecryptionReadsIt) {
  ScratchDir dir;
  Bytes block = He3Block(TextBytes("content"));
  struct Case {
    const char* what;
    Bytes file;
    String key;
    std::optional<String> extension;
  };
  const Case cases[] = {
      {"written by the engine", Encrypted(LetterText(5000), u"md"), kKey, u"md"},
      {"none stored", Encrypted(LetterText(5000), u""), kKey, u""},
      {"a dot", SealStream(PlainStream(40, TextBytes("a.b"), block)), kKey, std::nullopt},
      {"no terminator", SealStream(Bytes(60, 0x41)), kKey, std::nullopt},
      {"the banner alone", Bytes(BannerBytes().begin(), BannerBytes().end()), kKey, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "f", c.file);
    // An empty optional means that the header could not be read, while an empty string means that
    // the file stores no extension. Callers must keep the two apart.
    EXPECT_EQ(ReadStoredExtension(dir / "f", c.key, kPcc), c.extension);
    String decrypted;
    Bytes data = c.file;
    detail::ObjectState obj;
    const Integer status = component::DecryptContent(obj, data, decrypted, kKey, kPcc);
    if (c.extension) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(decrypted, *c.extension);
    } else {
      // Decryption must fail wherever the read-ahead gave nothing. Which of the two statuses
      // belongs to which damage is pinned down in EndsWithItsStatusAndLeavesTheDataAlone.
      EXPECT_TRUE(status == 22 || status == 23) << status;
    }
  }
  EXPECT_EQ(ReadStoredExtension(dir / "missing", kKey, kPcc), std::nullopt);
}

// A file cut short is told from a wrong key where its coded block's own lengths show bytes
// missing; a stored block, a wrong key or a file cut by only a few bytes tell nothing.
TEST(DamagedLayout, FileCutShortIsToldByItsBlocksLengths) {
  ScratchDir dir;
  const Bytes text = Encrypted(LetterText(20000), u"txt");
  const Bytes stored = Encrypted(Bytes(20000, 0x61), u"bin");  // one value: stored form
  const std::size_t header = 29 + 255 + 4 + 1;  // past the longest salt, the extension's end
  struct Case {
    const char* what;
    Bytes file;
    String key;
    bool ends_early;
  };
  // The salt's length varies, so the cut in the block's head is placed for the longest one. The
  // block then starts at 29 + 255 + 4 = 288, and a cut at 289 + 30 = 319 still leaves 31 bytes of
  // it. Losing the last three bytes takes the trailer and a single byte of the block, too little
  // to be told.
  const Case cases[] = {
      {"whole", text, kKey, false},
      {"a tenth", Bytes(text.begin(), text.begin() + text.size() / 10), kKey, true},
      {"in the block's head", Bytes(text.begin(), text.begin() + header + 30), kKey, true},
      {"the last bytes", Bytes(text.begin(), text.end() - 3), kKey, false},
      {"a tenth, wrong key", Bytes(text.begin(), text.begin() + text.size() / 10), u"wrong key!",
       false},
      {"stored, a tenth", Bytes(stored.begin(), stored.begin() + stored.size() / 10), kKey, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "f", c.file);
    EXPECT_EQ(FileEndsEarly(dir / "f", c.key, kPcc), c.ends_early);
  }
  EXPECT_FALSE(FileEndsEarly(dir / "missing", kKey, kPcc));
}

TEST(DamagedLayout, EndsWithItsStatusAndLeavesTheDataAlone) {
  Bytes coded = He3Block(TextBytes("abcabcabd"));
  Bytes bad_checksum = coded;
  // Byte 4 is the first one after the four-byte identification, so the block is still recognised
  // and fails later, with status 5.
  bad_checksum[4] ^= 1;
  // Banner, salt and extension take 29 + 32 + 32706 = 32767 bytes before the terminator, which no
  // longer fits.
  Bytes overlong = PlainStream(32, Bytes(32706, 'e'), StoredBlock(TextBytes("x")));
  Bytes unterminated = PlainStream(32, {}, {});
  // The stream has 35 bytes: the salt, an empty extension's terminator and the trailer. Growing it
  // to 40 and filling from offset 32 overwrites that terminator, so the search for it runs off the
  // end.
  unterminated.resize(40);
  std::fill(unterminated.begin() + 32, unterminated.end(), 'e');
  Bytes wrong_trailer = PlainStream(40, TextBytes("txt"), StoredBlock(TextBytes("hi")));
  wrong_trailer.back() ^= 1;
  struct Case {
    const char* what;
    Bytes file;
    Integer status;
    String detail;
  };
  // A salt length of 255 in a stream of 200 bytes ends in 23, but an extension without an end
  // gives 22. Callers see these numbers, so the order of the checks in the decryption matters.
  const Case cases[] = {
      {"banner only", SealStream({}), 22, u"Subscript out of range"},
      {"salt longer than the file", SealStream(Bytes(200, 255)), 23, u""},
      {"extension with a dot", SealStream(PlainStream(32, TextBytes("a.b"), StoredBlock({1}))), 23,
       u""},
      {"extension runs off the end", SealStream(unterminated), 22, u"Subscript out of range"},
      {"header past 32767", SealStream(overlong), 22, u"Overflow"},
      {"trailer differs", SealStream(wrong_trailer), 23, u""},
      {"one-byte block", SealStream(PlainStream(32, {}, {0x48})), 22, u"Overflow"},
      {"block is not HE3", SealStream(PlainStream(32, {}, TextBytes("HE9\rabc"))), 22,
       u"The data either was not compressed with HE3 or is corrupt (identification string not "
       u"found)"},
      {"checksum mismatch", SealStream(PlainStream(32, {}, bad_checksum)), 5, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    detail::ObjectState obj;
    Bytes data = c.file;
    String extension = u"kept";
    EXPECT_EQ(component::DecryptContent(obj, data, extension, kKey, kPcc), c.status);
    EXPECT_EQ(obj.ErrorDetail, c.detail);
    // Both outputs may change only on success; a caller can therefore pass its live data and still
    // have it after a failure.
    EXPECT_EQ(data, c.file);
    EXPECT_EQ(extension, u"kept");
  }
}

TEST(DamagedLayout, HandMadeFilesDecodeAtTheLimits) {
  // One character less than the overlong case above: 29 + 32 + 32705 + 1 is exactly 32767. The
  // second stream has the longest salt that one length byte can express, and empty content.
  Bytes longest = PlainStream(32, Bytes(32705, 'e'), StoredBlock(TextBytes("x")));
  for (const Bytes& stream : {longest, PlainStream(255, TextBytes("txt"), StoredBlock({}))}) {
    detail::ObjectState obj;
    Bytes data = SealStream(stream);
    String extension;
    EXPECT_EQ(component::DecryptContent(obj, data, extension, kKey, kPcc), 0);
  }
}

TEST(FileEngineHost, ProgressOfEachPhase) {
  RecordingHost host;
  Bytes data(20000, 'a');  // stored form: a block of 20004 bytes
  ASSERT_EQ(component::EncryptContent(host.obj, data, u"", kKey, kPcc), 0);
  const std::vector<int> own = {56, 67, 78, 89, 100, 0, 0};
  // Without this check, stepping back seven reports could go before the start of the vector. The
  // compressor's reports come first and are only held to at most 50, so their number may change
  // freely.
  ASSERT_GE(host.reports.size(), own.size());
  std::vector<int> compression(host.reports.begin(), host.reports.end() - own.size());
  EXPECT_EQ(std::vector<int>(host.reports.end() - own.size(), host.reports.end()), own);
  for (int p : compression) EXPECT_LE(p, 50);

  host.reports.clear();
  String ext;
  ASSERT_EQ(component::DecryptContent(host.obj, data, ext, kKey, kPcc), 0);
  // The whole list is compared here: for this stored block nothing is reported between 50 and the
  // closing 0.
  EXPECT_EQ(host.reports, (std::vector<int>{12, 25, 37, 50, 0}));
}

TEST(FileEngineHost, AbortAtAYieldButNotBeforeTheCall) {
  Bytes content = RandomBytes(100);
  // This run is never stopped and only counts the yields, so that the next one can be aborted at
  // the last of them.
  RecordingHost clean;
  Bytes data = content;
  clean.obj.AbortKesmoRun = kTrue;  // forgotten when the call starts
  ASSERT_EQ(component::EncryptContent(clean.obj, data, u"txt", kKey, kPcc), 0);
  Bytes encrypted = data;

  RecordingHost host;
  host.abort_at_yield = clean.yields;  // the encryption's one poll, after the compressor's
  data = content;
  EXPECT_EQ(component::EncryptContent(host.obj, data, u"txt", kKey, kPcc), 11);
  EXPECT_EQ(host.obj.KesmoReturnString, u"Encoding has been aborted by user");
  EXPECT_EQ(data, content);
  // The host must get its "restore" after an abort as well, or it would stay in its busy state.
  EXPECT_EQ(host.events.back(), "restore");

  RecordingHost decrypting;
  // The first yield of a decryption already honours the abort, and neither the data nor the
  // extension has been touched by then.
  decrypting.abort_at_yield = 1;
  data = encrypted;
  String ext = u"kept";
  EXPECT_EQ(component::DecryptContent(decrypting.obj, data, ext, kKey, kPcc), 21);
  EXPECT_EQ(decrypting.obj.KesmoReturnString, u"Decoding has been aborted by user");
  EXPECT_EQ(data, encrypted);
  EXPECT_EQ(ext, u"kept");
}

}  // namespace
}  // namespace skarnel::file
