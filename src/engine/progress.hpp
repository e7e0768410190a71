// The bands of a run's progress, 0 to 100: the part that each pass reports in. A pass at
// fraction q of its own work reports q × width + start. Encrypting a file, the coder's three
// passes come first and the cipher's last; decrypting one, the cipher comes first and the
// decoder's two passes after it. docs/design.md shows the same table.
//
// A start is the sum of its parts, added one by one after q × width, so that each rounded
// percentage, halves included, stays the one these passes have always reported.
#pragma once

#include <array>

namespace skarnel::engine {

struct ProgressBand {
  double width;
  std::array<double, 3> start_parts;

  constexpr double Start() const { return start_parts[0] + start_parts[1] + start_parts[2]; }
  constexpr double At(double q) const {
    return q * width + start_parts[0] + start_parts[1] + start_parts[2];
  }
};

namespace progress {
// Encrypting.
inline constexpr ProgressBand kCounting{3, {}};             // the coder's counting pass
inline constexpr ProgressBand kCountedChecksum{3, {3}};     // the checksum taken while counting
inline constexpr ProgressBand kCoding{44, {3, 3}};          // the coder's data section
inline constexpr ProgressBand kEncrypting{44, {3, 3, 50}};  // the cipher over the block
// Decrypting.
inline constexpr ProgressBand kDecrypting{50, {}};            // the cipher over the block
inline constexpr ProgressBand kDecoding{50, {45}};            // the decoder's data section
inline constexpr ProgressBand kDecodedChecksum{50, {5, 45}};  // the checksum of the content
}  // namespace progress

}  // namespace skarnel::engine
