/*
 * Lends the caller's buffer to a ByteArray for one transform and moves the result back once the
 * transform returns; no key is set here, so the caller must have done that.
 */
#include "commands/byte_transform.hpp"

#include <utility>

namespace skarnel::cli {
namespace {

template <class Transform>
void TransformBytes(std::vector<std::uint8_t>& bytes, Transform&& transform) {
  ByteArray array(std::move(bytes), 0);
  transform(array);
  bytes = std::move(array.bytes());
}

}  // namespace

void EncodeBytes(clsDecryption& obj, std::vector<std::uint8_t>& bytes) {
  TransformBytes(bytes, [&](ByteArray& a) { obj.EncodeByteArray(a); });
}

void DecodeBytes(clsDecryption& obj, std::vector<std::uint8_t>& bytes) {
  TransformBytes(bytes, [&](ByteArray& a) { obj.DecodeByteArray(a); });
}

}  // namespace skarnel::cli
