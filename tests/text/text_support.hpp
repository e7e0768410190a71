// Shared pieces of the text tests: an object whose hooks record what reaches the host, and
// the sealing and opening of hand-made message plaintexts.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cipher/cipher.hpp"
#include "component/object_state.hpp"
#include "component/text_entry.hpp"
#include "compress/he3.hpp"
#include "platform/codepage.hpp"
#include "text/base64.hpp"
#include "text/message.hpp"

namespace skarnel::text::testing {

using Bytes = std::vector<std::uint8_t>;

inline const String kKey = u"Tr0ub4dor&3x";
inline const String kPcc = u"second key string";

// Host events in order: "busy", "restore" and "p<percent>".
struct RecordingHost {
  detail::ObjectState obj;
  std::vector<std::string> events;
  int yields = 0;
  std::function<void(int yield_number)> on_yield;

  RecordingHost() {
    obj.hooks.show_busy_cursor = [this] { events.push_back("busy"); };
    obj.hooks.restore_cursor = [this] { events.push_back("restore"); };
    obj.hooks.yield = [this] {
      ++yields;
      if (on_yield) on_yield(yields);
    };
    obj.hooks.progress = [this](Single p) {
      events.push_back("p" + std::to_string(static_cast<int>(p)));
    };
  }
  void AbortAtYield(int n) {
    on_yield = [this, n](int k) {
      if (k == n) obj.AbortKesmoRun = kTrue;
    };
  }
};

// English-like text: words from a fixed list, spaces and now and then a line break.
inline String EnglishText(std::size_t n, unsigned seed = 1) {
  static const char* const kWords[] = {
      "the",  "of",   "and",     "a",      "to",     "in",    "is",     "you",     "that",
      "it",   "he",   "was",     "for",    "on",     "are",   "as",     "with",    "his",
      "they", "at",   "be",      "this",   "have",   "from",  "or",     "one",     "had",
      "by",   "word", "but",     "not",    "what",   "all",   "were",   "we",      "when",
      "your", "can",  "said",    "there",  "use",    "an",    "each",   "which",   "she",
      "do",   "how",  "their",   "if",     "will",   "up",    "other",  "about",   "out",
      "many", "then", "message", "cipher", "garden", "river", "window", "Monday,", "1984."};
  std::mt19937 gen(seed);
  String out;
  out.reserve(n + 16);
  while (out.size() < n) {
    const char* w = kWords[gen() % std::size(kWords)];
    out.append(w, w + std::char_traits<char>::length(w));
    out += (gen() % 12 == 0) ? u'\n' : u' ';
  }
  out.resize(n);
  return out;
}

// The compressed form of a text, as EncodeString puts it between salt and trailer.
inline Bytes CompressedBytes(const String& text) {
  Integer last = 0;
  Boolean abort = kFalse;
  HostHooks hooks;
  engine::Poll poll(last, abort, hooks);
  return platform::KeyBytes(compress::CompressString(text, poll));
}

inline Bytes OpenMessage(const String& message, const String& key, const String& pcc) {
  Bytes bytes = Base64DecodeBytes(message);
  cipher::CipherState state;
  cipher::SetKey(state, key, pcc);
  cipher::DecryptRun(state, bytes.data(), bytes.data(), bytes.size());
  return bytes;
}

inline String SealMessage(Bytes plain, const String& key, const String& pcc) {
  cipher::CipherState state;
  cipher::SetKey(state, key, pcc);
  cipher::EncryptRun(state, plain.data(), plain.size());
  return Base64EncodeBytes(plain, kMessageLineLength);
}

// A plaintext with a salt of `salt_length` bytes (first byte its length) around `block`.
inline Bytes PlaintextWith(std::size_t salt_length, const Bytes& block) {
  Bytes plain(salt_length);
  for (std::size_t k = 1; k < salt_length; ++k) plain[k] = static_cast<std::uint8_t>(k * 37);
  plain[0] = static_cast<std::uint8_t>(salt_length);
  plain.insert(plain.end(), block.begin(), block.end());
  plain.push_back(plain[salt_length - 2]);
  plain.push_back(plain[salt_length - 1]);
  return plain;
}

}  // namespace skarnel::text::testing
