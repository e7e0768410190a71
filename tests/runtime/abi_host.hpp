// A small host of the binary interface for the tests: owned strings, variants, objects made
// through the run-time, and calls by name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "skarnel/skarnel.h"

namespace skarnel::testing {

// Owns one skarnel_str.
class Str {
 public:
  Str() = default;
  explicit Str(std::u16string_view text)
      : s_(skarnel_str_new(text.data(), static_cast<std::int32_t>(text.size()))) {}
  // A copy would hold the same pointer, and both destructors would free it.
  Str(const Str&) = delete;
  Str& operator=(const Str&) = delete;
  ~Str() { skarnel_str_free(s_); }

  skarnel_str get() const { return s_; }
  // Keeps the present value in place, for arguments passed by reference. Whatever the pointer
  // holds at the end is freed by the destructor.
  skarnel_str* ref() { return &s_; }
  // For a result: frees the old value first.
  skarnel_str* out() {
    skarnel_str_free(s_);
    s_ = nullptr;
    return &s_;
  }
  // The length comes from skarnel_str_length, not from a search for a closing zero, so a zero
  // inside the text does not cut it short.
  std::u16string text() const { return std::u16string(s_ ? s_ : u"", skarnel_str_length(s_)); }

 private:
  skarnel_str s_ = nullptr;
};

struct Error {
  skarnel_result result = SKARNEL_OK;
  std::int32_t number = 0;
  std::u16string source;
  std::u16string description;
};

// Copies both texts before the clear, so the Error owns its strings and outlives `info`, whose own
// strings must not be used afterwards.
inline Error FromInfo(skarnel_error_info& info) {
  auto text = [](skarnel_str s) { return std::u16string(s ? s : u"", skarnel_str_length(s)); };
  Error e{info.result, info.number, text(info.source), text(info.description)};
  skarnel_error_info_clear(&info);
  return e;
}

// The calling thread's last error, taken.
inline Error TakeError() {
  skarnel_error_info info{};
  skarnel_take_error_info(&info);
  return FromInfo(info);
}

// The type tag tells which field counts, so each of these helpers sets the two together; the
// braces zero the rest.
inline skarnel_variant AsInteger(std::int16_t v) {
  skarnel_variant r{};
  r.type = SKARNEL_TYPE_INTEGER;
  r.integer = v;
  return r;
}
inline skarnel_variant AsLong(std::int32_t v) {
  skarnel_variant r{};
  r.type = SKARNEL_TYPE_LONG;
  r.long_integer = v;
  return r;
}
inline skarnel_variant AsSingle(float v) {
  skarnel_variant r{};
  r.type = SKARNEL_TYPE_SINGLE;
  r.single = v;
  return r;
}
inline skarnel_variant AsBoolean(std::int16_t v) {
  skarnel_variant r{};
  r.type = SKARNEL_TYPE_BOOLEAN;
  r.boolean = v;
  return r;
}
// A string by value, still owned by `s`.
inline skarnel_variant ByValue(const Str& s) {
  skarnel_variant r{};
  r.type = SKARNEL_TYPE_STRING;
  // Copies the pointer, not the text: the variant is good only while `s` lives and until its out()
  // is called.
  r.string = s.get();
  return r;
}
// Points at the pointer inside `s`, so a string the callee puts there belongs to `s` and is freed
// with it. `s` must outlive the variant.
inline skarnel_variant ByRef(Str& s) {
  skarnel_variant r{};
  r.type = SKARNEL_TYPE_STRING_REF;
  r.string_ref = s.ref();
  return r;
}
inline skarnel_variant ByRef(skarnel_byte_array* a) {
  skarnel_variant r{};
  r.type = SKARNEL_TYPE_BYTES_REF;
  r.bytes_ref = a;
  return r;
}

// A result variant, cleared when it goes.
struct Result {
  // Invoke passes this on as it stands, without clearing it first as Str::out() does.
  skarnel_variant v{};
  Result() = default;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ~Result() { skarnel_variant_clear(&v); }
  std::u16string text() const {
    // A wrong type is reported, but the read below still goes ahead: gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    EXPECT_EQ(v.type, SKARNEL_TYPE_STRING);
    return std::u16string(v.string ? v.string : u"", skarnel_str_length(v.string));
  }
};

// An object created by programmatic identifier through the run-time; released at the end.
class Object {
 public:
  Object() {
    // Comes before the creation by identifier, and runs for each Object, so registering again must
    // also return SKARNEL_OK.
    EXPECT_EQ(skarnel_register_server(), SKARNEL_OK);
    void* p = nullptr;
    EXPECT_EQ(skarnel_create_object(SKARNEL_PROG_ID, &SKARNEL_IID_CLSDECRYPTION, &p), SKARNEL_OK);
    self_ = static_cast<skarnel_self>(p);
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() {
    if (self_ != nullptr) self_->table->release(self_);
  }

  skarnel_self self() const { return self_; }
  const skarnel_clsDecryption_table& t() const { return *self_->table; }

  std::int32_t Id(const char* name) const {
    std::int32_t id = 0;
    // A failed lookup marks the test as failed without stopping it, and the id is still returned,
    // 0 unless find_member wrote another.
    EXPECT_EQ(t().find_member(self_, name, &id), SKARNEL_OK) << name;
    return id;
  }

  // Calls `name` by name; the error, if any, lands in `error`.
  skarnel_result Invoke(const char* name, std::int32_t kind, std::vector<skarnel_variant> args,
                        Result* result = nullptr, Error* error = nullptr) const {
    skarnel_error_info info{};
    skarnel_result r =
        t().invoke(self_, Id(name), kind, args.data(), static_cast<std::int32_t>(args.size()),
                   result ? &result->v : nullptr, &info);
    // Done even when the caller wants no error, since FromInfo also clears `info`. A given `error`
    // is overwritten after a success too.
    Error e = FromInfo(info);
    if (error != nullptr) *error = std::move(e);
    return r;
  }
  skarnel_result Call(const char* name, std::vector<skarnel_variant> args, Result* result = nullptr,
                      Error* error = nullptr) const {
    return Invoke(name, SKARNEL_INVOKE_METHOD, std::move(args), result, error);
  }

 private:
  skarnel_self self_ = nullptr;
};

}  // namespace skarnel::testing
