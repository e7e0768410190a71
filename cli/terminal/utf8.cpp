/*
 * Splits bytes into printable runs, control characters and invalid bytes, and builds the forms in
 * which messages show texts and file names. ForEachPiece is the single walk, with SequenceAt
 * deciding at each position what is well-formed; Printable and ShownName only choose how each kind
 * of piece is written. The path helpers at the end carry names between UTF-8 strings and
 * filesystem paths.
 */
#include "terminal/utf8.hpp"

#include <cstdio>
#include <cstring>

#include "skarnel/utf8.hpp"

namespace skarnel::cli {
namespace {

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The length of the well-formed UTF-8 sequence at the start of `text`, and its code point;
// 0 when there is none.
std::size_t SequenceAt(std::string_view text, char32_t& code) {
  // `text` must not be empty, since the lead byte is read before any size check. The cast keeps
  // bytes from 0x80 up from turning negative where char is signed.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    code = code << 6 | (byte(i) & 0x3F);
  }
  // `least` refuses overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates and values past
  // 0x10FFFF are refused here too.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void ForEachPiece(std::string_view text, const std::function<void(const TextPiece&)>& each) {
  std::size_t plain = 0;
  std::size_t at = 0;
  // The bytes from `plain` up to `at` are the run not handed over yet; an empty run is not
  // reported.
  const auto end_plain = [&] {
    if (at > plain) each({TextPiece::kPlain, text.substr(plain, at - plain)});
  };
  while (at < text.size()) {
    char32_t code = 0;
    const std::size_t length = SequenceAt(text.substr(at), code);
    if (length != 0 && !IsControl(code)) {
      at += length;
      continue;
    }
    end_plain();
    if (length == 0) {
      // Only one byte is given up, so the walk picks up again at the very next one, which may
      // start a good sequence.
      each({TextPiece::kInvalid, text.substr(at, 1)});
      at += 1;
    } else {
      each({TextPiece::kControl, text.substr(at, length), code});
      at += length;
    }
    plain = at;
  }
  end_plain();
}

std::string Printable(std::u16string_view in) {
  std::string out;
  ForEachPiece(Utf8FromText(in), [&](const TextPiece& piece) {
    if (piece.kind != TextPiece::kControl) {
      out += piece.bytes;
      return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Control characters end at 0x9F, so two hex digits are enough: 0x1B gives \x1B.
    out += {'\\', 'x', kHex[piece.control >> 4], kHex[piece.control & 0xF]};
  });
  return out;
}

std::string ShownName(std::string_view name) {
  bool plain = true;
  // A first walk only finds out whether quoting is needed; an empty name has no pieces and comes
  // back unchanged.
  ForEachPiece(name, [&](const TextPiece& piece) { plain &= piece.kind == TextPiece::kPlain; });
  if (plain) return std::string(name);
  std::string out;
  bool escaping = false;  // inside $'...'
  ForEachPiece(name, [&](const TextPiece& piece) {
    if (piece.kind == TextPiece::kPlain) {
      if (escaping) out += '\'';
      escaping = false;
      out += '\'';
      // A quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
      // added and the quoting opened again.
      for (const char c : piece.bytes) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
      out += '\'';
      return;
    }
    if (!escaping) out += "$'";
    escaping = true;
    for (const char c : piece.bytes) {
      static constexpr char kNamed[] = "\a\b\t\n\v\f\r";
      static constexpr char kLetters[] = "abtnvfr";
      // strchr would also find the terminating NUL of kNamed, so a zero byte is kept away from it
      // and goes out as \000.
      if (const char* named = c != '\0' ? std::strchr(kNamed, c) : nullptr) {
        out += {'\\', kLetters[named - kNamed]};
      } else {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
        out += octal;
      }
    }
  });
  if (escaping) out += '\'';
  return out;
}

std::string NameBytes(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

std::filesystem::path PathFromUtf8(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string ShownPath(const std::filesystem::path& path) {
  return ShownName(NameBytes(path));
}

}  // namespace skarnel::cli
