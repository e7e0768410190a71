// The dispatch interface on arbitrary calls: a sequence of invokes on one object, with
// arbitrary member ids, kinds, argument counts, argument types and values, then a name lookup
// and a member description. Every call ends in a result code of the interface; one that
// reports a run-time error carries a number the component raises. KesmoFile and
// CheckKesmoFile are left out, so that no input can create, write or delete a file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "skarnel/skarnel.h"

using namespace skarnel;

namespace {

constexpr int kMaxCalls = 8;
// Also the number of slots in Arguments, which Add indexes without a bounds check, so one
// Arguments must not receive more than this many Add calls.
constexpr std::size_t kMaxArgs = 5;

// Reads the input from the front; past its end every value is 0.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  template <class T>
  T Value() {
    T v{};
    std::uint8_t bytes[sizeof(T)] = {};
    // Filling byte by byte lets a value straddle the end of the input: with only 34 12 (hex) left,
    // a 32-bit read gets 34 12 00 00, which is 0x1234 on a little-endian machine.
    for (auto& b : bytes) b = Byte();
    std::memcpy(&v, bytes, sizeof(T));
    return v;
  }
  std::u16string Text() {
    // The length is fixed first, 0 to 79, so a text cut short by the end of the input keeps its
    // length and is filled up with NUL characters.
    std::u16string text(Byte() % 80, u'\0');
    for (auto& c : text) c = Value<char16_t>();
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The failure codes are tested as a range, with the run-time error as its highest value and out of
// memory as its lowest.
bool IsResultCode(skarnel_result r) {
  return r == SKARNEL_OK || r == SKARNEL_FALSE ||
         (r <= SKARNEL_E_RUNTIME_ERROR && r >= SKARNEL_E_OUT_OF_MEMORY);
}

bool IsRaisedNumber(std::int32_t number) {
  for (std::int32_t n : fuzz::kDecodeErrors) {
    if (n == number) return true;
  }
  return false;
}

// The arguments of one call and what they own; the byte arrays stay at fixed addresses.
struct Arguments {
  std::vector<skarnel_variant> args;
  // Sized in full at the start because Add hands out pointers to the slots; growing the vector
  // later would move them and leave string_ref dangling.
  std::vector<skarnel_str> string_vars = std::vector<skarnel_str>(kMaxArgs, nullptr);
  std::vector<std::vector<std::uint8_t>> bytes = std::vector<std::vector<std::uint8_t>>(kMaxArgs);
  std::vector<skarnel_byte_array> arrays = std::vector<skarnel_byte_array>(kMaxArgs);

  // A string passed by reference is freed through its slot, so if the callee replaced it, the
  // string now in the slot is the one released. Copying an Arguments would free the same strings
  // twice.
  ~Arguments() {
    for (auto& v : args) skarnel_variant_clear(&v);
    for (skarnel_str s : string_vars) skarnel_str_free(s);
  }

  void Add(skarnel_type type, Reader& in) {
    std::size_t i = args.size();
    skarnel_variant v{};
    v.type = type;
    switch (type) {
      case SKARNEL_TYPE_INTEGER:
        v.integer = in.Value<std::int16_t>();
        break;
      case SKARNEL_TYPE_LONG:
        v.long_integer = in.Value<std::int32_t>();
        break;
      case SKARNEL_TYPE_SINGLE:
        v.single = in.Value<float>();
        break;
      case SKARNEL_TYPE_BOOLEAN:
        v.boolean = in.Value<std::int16_t>();
        break;
      case SKARNEL_TYPE_STRING: {
        std::u16string text = in.Text();
        v.string = skarnel_str_new(text.data(), static_cast<std::int32_t>(text.size()));
        break;
      }
      case SKARNEL_TYPE_STRING_REF: {
        std::u16string text = in.Text();
        string_vars[i] = skarnel_str_new(text.data(), static_cast<std::int32_t>(text.size()));
        v.string_ref = &string_vars[i];
        break;
      }
      case SKARNEL_TYPE_BYTES_REF: {
        bytes[i].resize(in.Byte() % 64);
        for (auto& b : bytes[i]) b = in.Byte();
        // A count from "never dimensioned" (-1) up to the bytes there are.
        auto count = static_cast<std::int32_t>(in.Byte() % (bytes[i].size() + 2)) - 1;
        // With 10 bytes the count is a remainder of 12 less one, so -1 to 10 and never past the
        // data. The second field takes any 32-bit value. The bytes are not resized after this, so
        // the pointer holds.
        arrays[i] = {bytes[i].data(), in.Value<std::int32_t>(), count};
        v.bytes_ref = &arrays[i];
        break;
      }
      // Other types carry just their tag and a zeroed payload.
      default:
        break;
    }
    // This may move the variants already added, which is harmless: their references point into the
    // other vectors, and Invoke takes args.data() only after the last Add.
    args.push_back(v);
  }
};

// The members an input may call, and the ids of those it may not.
struct Members {
  std::vector<const skarnel_member_info*> callable;
  std::vector<std::int32_t> excluded;
};

// Keeps the object's own info pointers rather than copies, so the result is for use before the
// object is released.
Members MembersOf(skarnel_clsDecryption* obj) {
  std::int32_t count = 0;
  fuzz::Check(obj->table->member_count(obj, &count) == SKARNEL_OK, "member_count failed");
  Members members;
  for (std::int32_t i = 0; i < count; ++i) {
    const skarnel_member_info* info = nullptr;
    fuzz::Check(obj->table->member_info(obj, i, &info) == SKARNEL_OK && info != nullptr,
                "member_info failed");
    std::string name = info->name;
    if (name == "KesmoFile" || name == "CheckKesmoFile") {
      members.excluded.push_back(info->member_id);
    } else {
      members.callable.push_back(info);
    }
  }
  return members;
}

skarnel_clsDecryption* NewObject() {
  // A static local, so registration runs once per process and later inputs reuse its outcome.
  static const bool registered = skarnel_register_server() == SKARNEL_OK;
  fuzz::Check(registered, "the server does not register");
  void* out = nullptr;
  fuzz::Check(
      skarnel_create_object(SKARNEL_PROG_ID, &SKARNEL_IID_CLSDECRYPTION, &out) == SKARNEL_OK,
      "no object");
  return static_cast<skarnel_clsDecryption*>(out);
}

// The high bits of the shape byte each loosen one part of the call: 0x80 an arbitrary id, 0x40 an
// arbitrary kind, 0x20 arbitrary arguments; 0x10 passes an error structure. Shape 0 is thus a call
// that follows the member's description, and 0xE0 is arbitrary in all three parts.
void Invoke(skarnel_clsDecryption* obj, const Members& members, Reader& in) {
  const skarnel_member_info& member = *members.callable[in.Byte() % members.callable.size()];
  std::uint8_t shape = in.Byte();
  std::int32_t id = shape & 0x80 ? in.Value<std::int32_t>() : member.member_id;
  // An arbitrary id can hit a file member by chance; falling back to the picked member keeps those
  // out on this path too.
  if (std::find(members.excluded.begin(), members.excluded.end(), id) != members.excluded.end()) {
    id = member.member_id;
  }
  static constexpr std::int32_t kKinds[] = {
      SKARNEL_INVOKE_METHOD, SKARNEL_INVOKE_PROPERTY_GET, SKARNEL_INVOKE_PROPERTY_PUT, 0, 3, -1};
  // For a property one more input bit picks put or get without consulting member.kinds, so a
  // property may also be called in a way it does not offer.
  std::int32_t kind = shape & 0x40                           ? kKinds[in.Byte() % std::size(kKinds)]
                      : member.kinds & SKARNEL_INVOKE_METHOD ? SKARNEL_INVOKE_METHOD
                      : in.Byte() & 1                        ? SKARNEL_INVOKE_PROPERTY_PUT
                                                             : SKARNEL_INVOKE_PROPERTY_GET;
  // Well-typed arguments unless the input asks for arbitrary ones.
  bool well_typed = !(shape & 0x20);
  // Follows the picked member's description even when the id was replaced by an arbitrary one, so
  // such a call can still carry arguments that do not fit its target.
  std::size_t count = well_typed ? (kind == SKARNEL_INVOKE_PROPERTY_PUT ? 1
                                    : kind == SKARNEL_INVOKE_PROPERTY_GET
                                        ? 0
                                        : static_cast<std::size_t>(member.param_count))
                                 : in.Byte() % (kMaxArgs + 1);
  count = std::min(count, kMaxArgs);
  Arguments call;
  for (std::size_t i = 0; i < count; ++i) {
    skarnel_type type;
    if (!well_typed) {
      type = static_cast<skarnel_type>(in.Byte() % 9);
    } else if (kind == SKARNEL_INVOKE_PROPERTY_PUT) {
      // A property put passes one value, of the type the property returns.
      type = member.result_type;
    } else {
      type = member.param_types[i];
    }
    call.Add(type, in);
  }

  skarnel_variant result{};
  skarnel_error_info error{};
  bool want_error = shape & 0x10;
  skarnel_result r = obj->table->invoke(
      obj, id, kind, call.args.empty() ? nullptr : call.args.data(),
      static_cast<std::int32_t>(call.args.size()), &result, want_error ? &error : nullptr);
  fuzz::Check(IsResultCode(r), "invoke returned no result code of the interface");
  skarnel_error_info taken{};
  skarnel_take_error_info(&taken);
  if (r == SKARNEL_E_RUNTIME_ERROR) {
    if (!IsRaisedNumber(taken.number)) {
      std::fprintf(stderr, "member %s raised error %d\n", member.name,
                   static_cast<int>(taken.number));
      fuzz::Fail("a run-time error the component does not raise");
    }
    // When the caller passed an error structure, both ways of learning the error must give the
    // same number.
    fuzz::Check(!want_error || error.number == taken.number, "error argument not filled");
  }
  // Reading a string result's length touches its block, so a bad one shows under ASan.
  if (result.type == SKARNEL_TYPE_STRING) skarnel_str_length(result.string);
  skarnel_variant_clear(&result);
  skarnel_error_info_clear(&error);
  skarnel_error_info_clear(&taken);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  skarnel_clsDecryption* obj = NewObject();
  const Members members = MembersOf(obj);
  // All calls share one object, so state left by one reaches the next. An input that runs out
  // inside a call still completes it, with zeros for the rest.
  for (int call = 0; call < kMaxCalls && !in.Empty(); ++call) Invoke(obj, members, in);

  std::string name;
  // A zero byte ends the name, and so does the end of the input, since Byte then returns 0.
  for (std::uint8_t b = in.Byte(); b != 0; b = in.Byte()) name += static_cast<char>(b);
  std::int32_t id = 0;
  skarnel_result found = obj->table->find_member(obj, name.c_str(), &id);
  fuzz::Check(found == SKARNEL_OK || found == SKARNEL_E_UNKNOWN_NAME, "find_member result");
  const skarnel_member_info* info = nullptr;
  // The index may be negative or past the last member; only the result code is judged.
  fuzz::Check(IsResultCode(obj->table->member_info(obj, in.Value<std::int32_t>(), &info)),
              "member_info result");
  // The one reference from NewObject is given back here, so a count other than 0 means some call
  // kept a reference.
  fuzz::Check(obj->table->release(obj) == 0, "the object outlives its last release");
  return 0;
}
