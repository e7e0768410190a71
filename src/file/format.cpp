#include "file/format.hpp"

#include <algorithm>

#include "cipher/cipher.hpp"
#include "compress/he3.hpp"
#include "compress/he3_format.hpp"
#include "compress/he3_stream.hpp"
#include "engine/progress.hpp"
#include "file/block_pipeline.hpp"
#include "file/chunked_reader.hpp"
#include "file/chunks.hpp"
#include "file/window_cipher.hpp"
#include "keys/entropy.hpp"
#include "platform/checked.hpp"
#include "platform/codepage.hpp"
#include "platform/errors.hpp"
#include "platform/secret_memory.hpp"

namespace skarnel::file {
namespace {

constexpr Long kPollInterval = 5000;
constexpr Long kStreamStart = kBannerLength;
// The reader computes header offsets in 16 bits: with the longest salt, the terminator of a
// longer extension would lie past 32767.
constexpr std::size_t kLongestExtension = 32767 - kBannerLength - 255 - 1;

// DecryptHeader ends the extension at the first 0 and refuses one with a ".", so either character
// would make a file that does not open again as it was sealed.
void CheckStorable(const String& extension) {
  // The explicit length 2 keeps the 0 character in the search set; without it the view would end
  // after the ".".
  if (extension.find_first_of(std::u16string_view(u".\0", 2)) != String::npos) {
    platform::Raise(error_number::kBadFileName, u"Bad file name or number");
  }
  if (extension.size() > kLongestExtension) platform::RaiseOverflow();
}

// Every header offset is a 16-bit value: the header lies within the file's first bytes.
constexpr std::size_t kHeadLength = 32768;

}  // namespace

std::span<const std::uint8_t, kBannerLength> BannerBytes() {
  static const std::vector<std::uint8_t> bytes = platform::KeyBytes(kFileBanner);
  return std::span<const std::uint8_t, kBannerLength>(bytes.data(), kBannerLength);
}

bool SealContent(engine::RunContext& run, engine::ByteSource& content, const String& extension,
                 std::u16string_view key, std::u16string_view pcc, const engine::ByteSink& sink,
                 std::span<const std::uint8_t> salt_note) {
  CheckStorable(extension);
  engine::Poll& poll = run.poll;
  Long length = platform::ToLong(content.Length());
  poll.LastProgress() = 0;
  ChunkedReader reader(content);
  compress::StreamEncoder encoder(length, reader);
  // An empty content is the stored form's identification alone, without a poll.
  if (length > 0 && !encoder.Count(poll)) return false;
  std::int64_t block_length = length > 0 ? encoder.block_length() : 4;
  std::int64_t longest_file =
      kBannerLength + 255 + std::int64_t{platform::ToLong(extension.size())} + 1 + block_length + 2;
  if (longest_file > kLongestEncryptedFile) platform::RaiseOverflow();

  // The salt and the key go into a cipher of the call's own until the block is made, so that
  // an abort while compressing leaves the object's cipher as it was.
  cipher::CipherState sealing = run.cipher;
  struct Wiped {
    cipher::CipherState& state;
    ~Wiped() { state.Wipe(); }
  } wiped{sealing};
  std::vector<std::uint8_t> header = keys::MakeSalt(run.random_pool, sealing);
  std::size_t salt_length = header.size();
  std::copy_n(salt_note.begin(), std::min(salt_note.size(), kLongestSaltNote), header.begin() + 1);
  std::uint8_t t1 = header[salt_length - 2];
  std::uint8_t t2 = header[salt_length - 1];
  std::vector<std::uint8_t> stored = platform::KeyBytes(extension);
  header.insert(header.end(), stored.begin(), stored.end());
  header.push_back(0);
  cipher::SetKey(sealing, key, pcc);
  cipher::EncryptRun(sealing, header.data(), header.size());
  sink(BannerBytes());
  sink(header);

  // The cipher follows the coder window by window; its own polls come once the block is
  // whole, where they come when the block is encrypted after it was made.
  const auto window = static_cast<std::size_t>(std::min<std::int64_t>(block_length, kChunk));
  WindowCipher follower(sealing, sink, window, StagedOnThreads(block_length));
  if (length == 0) {
    std::span<std::uint8_t> block = follower.First();
    std::copy(compress::kStoredId.begin(), compress::kStoredId.end(), block.begin());
    follower.HandOn(block);
  } else if (!encoder.Encode(poll, follower.First(), [&](std::span<std::uint8_t> piece) {
               return follower.HandOn(piece);
             })) {
    return false;
  }
  follower.Finish();
  if (poll.Aborted()) return false;
  // Both passes read the same bytes; no write since the file was opened may have changed
  // them either.
  content.RequireUnchanged();
  run.cipher = sealing;

  Long count = platform::ToLong(block_length);
  double last = count - 1;
  bool done = engine::RunPolled(
      count, kPollInterval, poll, [](Long, Long) {},
      [&](Long j) { return engine::progress::kEncrypting.At(j / last); });
  if (!done || poll.Aborted()) return false;

  std::array<std::uint8_t, 2> trailer{cipher::EncryptByte(run.cipher, t1),
                                      cipher::EncryptByte(run.cipher, t2)};
  sink(trailer);
  return true;
}

std::optional<DecryptedHeader> DecryptHeader(cipher::CipherState& cipher,
                                             engine::ByteSource& source, std::u16string_view key,
                                             std::u16string_view pcc) {
  Long total = platform::ToLong(source.Length());
  std::vector<std::uint8_t> head(
      std::min<std::size_t>(static_cast<std::size_t>(total), kHeadLength));
  source.ReadAt(0, head);
  cipher::SetKey(cipher, key, pcc);
  auto decrypt_at = [&](Long i) {
    if (i < 0 || i >= total) platform::RaiseSubscriptOutOfRange();
    return cipher::DecryptByte(cipher, head[static_cast<std::size_t>(i)]);
  };

  DecryptedHeader header;
  header.total = total;
  Integer salt_length = decrypt_at(kStreamStart);
  if (kStreamStart + salt_length > total - 1) return std::nullopt;
  for (Integer h = 2; h <= salt_length; ++h) {
    std::uint8_t plain = decrypt_at(kStreamStart - 1 + h);
    header.salt.push_back(plain);
    if (h == salt_length - 1) header.s1 = plain;
    if (h == salt_length) header.s2 = plain;
  }

  std::vector<std::uint8_t> stored;
  Integer k = 0;
  for (;;) {
    Integer position = platform::ToInteger(kStreamStart + salt_length + k);
    std::uint8_t plain = decrypt_at(position);
    ++k;
    if (plain == 0) break;
    stored.push_back(plain);
  }
  if (std::find(stored.begin(), stored.end(), std::uint8_t{'.'}) != stored.end()) {
    return std::nullopt;
  }
  header.extension = platform::TextOfBytes(stored);
  header.block_start = platform::ToInteger(kStreamStart + salt_length + k);
  return header;
}

bool EndsBeforeItsBlock(engine::ByteSource& source, std::u16string_view key,
                        std::u16string_view pcc) {
  // The key schedule and the plain bytes stay in memory that is wiped when released.
  std::vector<cipher::CipherState, platform::SecretAllocator<cipher::CipherState>> state(1);
  cipher::CipherState& cipher = state.front();
  try {
    const std::optional<DecryptedHeader> header = DecryptHeader(cipher, source, key, pcc);
    if (!header) return false;
    const std::int64_t available = std::int64_t{header->total} - header->block_start - 2;
    constexpr std::int64_t kLongestHead = compress::kPairsOffset + 2 * 256;
    platform::SecretBytes head(
        static_cast<std::size_t>(std::clamp<std::int64_t>(available, 0, kLongestHead)));
    source.ReadAt(header->block_start, head);
    for (std::uint8_t& b : head) b = cipher::DecryptByte(cipher, b);
    const std::optional<std::int64_t> needed = compress::LeastCodedLength(head);
    return needed && available < *needed;
  } catch (...) {
    return false;
  }
}

Opened OpenContent(engine::RunContext& run, engine::ByteSource& source, String& extension,
                   std::u16string_view key, std::u16string_view pcc, const engine::ByteSink& sink,
                   const std::function<void(const String& extension)>& start,
                   const std::function<bool()>& refused) {
  engine::Poll& poll = run.poll;
  std::optional<DecryptedHeader> header = DecryptHeader(run.cipher, source, key, pcc);
  if (!header) return Opened::kRefused;
  const Long total = header->total;
  const Integer block_start = header->block_start;
  Long last = platform::ToLong(std::int64_t{total} - block_start - 3);
  if (start) start(header->extension);

  // The decoder follows the cipher through the block; it keeps its polls and errors for
  // their turn, after the cipher's polls and the trailer check.
  compress::StreamDecoder decoder(last + 1, sink);
  BlockPipeline pipeline(source, block_start, last + 1, run.cipher, decoder);
  poll.LastProgress() = 0;
  bool done = engine::RunPolled(
      last + 1, kPollInterval, poll,
      [&](Long first, Long n) {
        if (refused && refused()) platform::Raise(error_number::kDeviceIo, u"Device I/O error");
        pipeline.Decrypt(first, n);
      },
      [&](Long i) { return engine::progress::kDecrypting.At(static_cast<double>(i) / last); });
  if (!done || poll.Aborted()) return Opened::kAborted;

  std::array<std::uint8_t, 2> trailer{};
  source.ReadAt(std::int64_t{total} - 2, trailer);
  std::uint8_t c1 = cipher::DecryptByte(run.cipher, trailer[0]);
  std::uint8_t c2 = cipher::DecryptByte(run.cipher, trailer[1]);
  if (c1 != header->s1 || c2 != header->s2) return Opened::kRefused;
  pipeline.Finish();

  if (last + 1 < 0) platform::RaiseSubscriptOutOfRange();
  Integer decoded = 0;
  decoder.Finish(poll, decoded);
  if (poll.Aborted()) return Opened::kAborted;
  if (decoded != 0) return Opened::kNotDecoded;
  extension = header->extension;
  return Opened::kContent;
}

}  // namespace skarnel::file
