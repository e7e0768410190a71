// Shared pieces of the file tests: the scratch files of common/scratch_files.hpp, an object
// whose hooks record what reaches the host, and hand-made encrypted files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cipher/cipher.hpp"
#include "common/scratch_files.hpp"
#include "component/file_entry.hpp"
#include "component/object_state.hpp"
#include "compress/he3.hpp"
#include "file/file_ops.hpp"
#include "file/format.hpp"
#include "platform/codepage.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"

namespace skarnel::file::testing {

namespace fs = std::filesystem;
using skarnel::testing::Bytes;

inline const String kKey = u"Tr0ub4dor&3x";
inline const String kPcc = u"second key string";

using skarnel::testing::LetterText;
using skarnel::testing::RandomBytes;
using skarnel::testing::ReadBytes;
using skarnel::testing::ScratchDir;
using skarnel::testing::TextBytes;
using skarnel::testing::WriteBytes;

// Host events in order: "busy", "restore" and "p<percent>"; the abort flag can be set at a
// chosen yield.
struct RecordingHost {
  detail::ObjectState obj;
  std::vector<std::string> events;
  std::vector<int> reports;
  int yields = 0;
  int abort_at_yield = 0;

  RecordingHost() {
    obj.hooks.show_busy_cursor = [this] { events.push_back("busy"); };
    obj.hooks.restore_cursor = [this] { events.push_back("restore"); };
    obj.hooks.yield = [this] {
      if (++yields == abort_at_yield) obj.AbortKesmoRun = kTrue;
    };
    obj.hooks.progress = [this](Single p) {
      events.push_back("p" + std::to_string(static_cast<int>(p)));
      reports.push_back(static_cast<int>(p));
    };
  }
};

// The plain stream of a hand-made encrypted file: salt, extension, terminator, block, and
// the trailer copied from the salt's last two bytes.
inline Bytes PlainStream(std::uint8_t salt_length, const Bytes& extension, const Bytes& block) {
  Bytes s(salt_length);
  s[0] = salt_length;
  for (std::size_t i = 1; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(i * 37 + 11);
  std::uint8_t t1 = s[salt_length - 2], t2 = s[salt_length - 1];
  s.insert(s.end(), extension.begin(), extension.end());
  s.push_back(0);
  s.insert(s.end(), block.begin(), block.end());
  s.push_back(t1);
  s.push_back(t2);
  return s;
}

// `content` as an encrypted file under kKey and kPcc, storing `extension`.
inline Bytes Encrypted(const Bytes& content, const String& extension = u"txt") {
  detail::ObjectState obj;
  Bytes data = content;
  EXPECT_EQ(component::EncryptContent(obj, data, extension, kKey, kPcc), 0);
  return data;
}

// The banner followed by `plain` encrypted as one stream under kKey and kPcc.
inline Bytes SealStream(Bytes plain) {
  cipher::CipherState state;
  cipher::SetKey(state, kKey, kPcc);
  cipher::EncryptRun(state, plain.data(), plain.size());
  auto banner = BannerBytes();
  plain.insert(plain.begin(), banner.begin(), banner.end());
  return plain;
}

// The stored HE3 form of `bytes`.
inline Bytes StoredBlock(const Bytes& bytes) {
  Bytes b = {0x48, 0x45, 0x30, 0x0D};
  b.insert(b.end(), bytes.begin(), bytes.end());
  return b;
}

// The HE3 block the compressor makes of `content`.
inline Bytes He3Block(Bytes content) {
  Integer last = 0;
  Boolean abort = kFalse;
  HostHooks hooks;
  engine::Poll poll(last, abort, hooks);
  compress::HuffmanEncode(content, static_cast<Long>(content.size()), poll);
  return content;
}

}  // namespace skarnel::file::testing
