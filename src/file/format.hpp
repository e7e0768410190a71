// The encrypted file layout over byte buffers. After the plain 29-byte banner, one cipher
// stream runs to the end of the file: the salt (its first byte is its length), the stored
// extension with a 0 terminator, the HE3 block of the content, and two trailer bytes that
// repeat the salt's last two bytes.
//
// SealContent and OpenContent run on the object's cipher with its poll steps (progress,
// yields, abort). They raise run-time errors and leave statuses, cursors and the final
// progress report to their callers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "component/object_state.hpp"
#include "skarnel/types.hpp"

namespace skarnel::file {

inline constexpr std::u16string_view kFileBanner = u"= ZQK KESMO v1.0.3 \u00A9 VORSAN =";
inline constexpr std::size_t kBannerLength = 29;

// The banner's KeyBytes.
std::span<const std::uint8_t, kBannerLength> BannerBytes();

// The encrypted bytes around the block.
struct SealedFrame {
  std::vector<std::uint8_t> header;  // salt, stored extension, terminator
  std::array<std::uint8_t, 2> trailer{};

  // The whole file in order: banner, header, `block`, trailer.
  std::array<std::span<const std::uint8_t>, 4> Pieces(std::span<const std::uint8_t> block) const;
};

// Replaces `content` by its encrypted HE3 block and returns the frame around it; nothing
// when aborted. `extension` (stored without a dot) must hold no "." and no 0 character.
std::optional<SealedFrame> SealContent(detail::ObjectState& obj, std::vector<std::uint8_t>& content,
                                       const String& extension, const String& key,
                                       const String& pcc);

enum class Opened {
  kContent,     // `data` holds the content, `extension` the stored extension
  kAborted,     // AbortKesmoRun was set at a poll step
  kRefused,     // the salt does not fit, the extension holds a ".", or the trailer differs
  kNotDecoded,  // the decompressor left a status in KesmoReturnValue
};

// Decrypts a whole encrypted file, `data`, in place. Only kContent leaves `data`
// meaningful.
Opened OpenContent(detail::ObjectState& obj, std::vector<std::uint8_t>& data, String& extension,
                   const String& key, const String& pcc);

}  // namespace skarnel::file
