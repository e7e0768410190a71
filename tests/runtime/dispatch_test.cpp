#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <type_traits>
#include <variant>

#include "abi_host.hpp"
#include "skarnel/clsDecryption.hpp"

namespace skarnel::testing {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kKey[] = u"Vel4-mar!ne";
constexpr char16_t kPcc[] = u"second string";

std::string Signature(const skarnel_member_info& m) {
  auto type = [](skarnel_type t) -> std::string {
    switch (t) {
      case SKARNEL_TYPE_INTEGER:
        return "Integer";
      case SKARNEL_TYPE_SINGLE:
        return "Single";
      case SKARNEL_TYPE_BOOLEAN:
        return "Boolean";
      case SKARNEL_TYPE_STRING:
        return "String";
      case SKARNEL_TYPE_STRING_REF:
        return "&String";
      case SKARNEL_TYPE_BYTES_REF:
        return "&Bytes";
      case SKARNEL_TYPE_EMPTY:
        return "none";
      default:
        return "?";
    }
  };
  if (m.kinds == (SKARNEL_INVOKE_PROPERTY_GET | SKARNEL_INVOKE_PROPERTY_PUT)) {
    return "property " + std::string(m.name) + " " + type(m.result_type);
  }
  std::string s = std::string(m.name) + "(";
  for (int i = 0; i < m.param_count; ++i) s += (i ? "," : "") + type(m.param_types[i]);
  return s + ") " + type(m.result_type);
}

TEST(Dispatch, DescribesTheMembersInInterfaceOrder) {
  const std::vector<std::string> expected = {
      "property KesmoReturnValue Integer",
      "property KesmoReturnString String",
      "property AbortKesmoRun Boolean",
      "property cse Integer",
      "KesmoFile(String,String,&String,&String) String",
      "EncDataSym(String,String,String) String",
      "DecDataSym(String,String,String) String",
      "SetKey(String,String) none",
      "EncodeByteArray(&Bytes) none",
      "DecodeByteArray(&Bytes) none",
      "CheckKesmoFile(String) Integer",
      "EncodeString(&String,&String,&String) String",
      "DecodeString(&String,&String,&String) String",
      "CheckKesmoText(String) Integer",
      "RandomFeed(Single,Single) none",
      "KeyQuality(String) Integer",
      "FileExist(&String) Boolean",
      "GetFileExt(&String) String",
      "GetFilePath(&String) String",
      "CutFileExt(&String) String",
      "CutFilePath(&String) String",
      "IsValidKey(String) Boolean",
      "TrimText(String) String",
  };
  Object o;
  std::int32_t count = 0;
  ASSERT_EQ(o.t().member_count(o.self(), &count), SKARNEL_OK);
  std::vector<std::string> actual;
  for (std::int32_t i = 0; i < count; ++i) {
    const skarnel_member_info* info = nullptr;
    ASSERT_EQ(o.t().member_info(o.self(), i, &info), SKARNEL_OK);
    actual.push_back(Signature(*info));
    EXPECT_EQ(o.Id(info->name), info->member_id);
  }
  EXPECT_EQ(actual, expected);
  const skarnel_member_info* info = nullptr;
  EXPECT_EQ(o.t().member_info(o.self(), count, &info), SKARNEL_E_INVALID_ARGUMENT);
}

TEST(Dispatch, NamesAreFoundWithoutRegardToLetterCase) {
  Object o;
  const std::int32_t id = o.Id("KesmoReturnValue");
  EXPECT_EQ(o.Id("kesmoreturnvalue"), id);
  EXPECT_EQ(o.Id("KESMORETURNVALUE"), id);
  EXPECT_EQ(o.Id("CSE"), o.Id("cse"));
  EXPECT_NE(o.Id("cse"), id);
  for (const char* wrong : {"KesmoReturnValu", "KesmoReturnValues", "", "Kesmo Return Value"}) {
    std::int32_t found = 1;
    EXPECT_EQ(o.t().find_member(o.self(), wrong, &found), SKARNEL_E_UNKNOWN_NAME) << wrong;
    EXPECT_EQ(found, 0);
    Error e = TakeError();
    EXPECT_EQ(e.number, 438);
    EXPECT_FALSE(e.description.empty());
  }
}

TEST(Dispatch, PropertiesThroughTheTableAndByName) {
  Object o;
  const auto& t = o.t();
  ASSERT_EQ(t.set_KesmoReturnValue(o.self(), 7), SKARNEL_OK);
  ASSERT_EQ(o.Invoke("AbortKesmoRun", SKARNEL_INVOKE_PROPERTY_PUT, {AsBoolean(1)}), SKARNEL_OK);
  ASSERT_EQ(o.Invoke("cse", SKARNEL_INVOKE_PROPERTY_PUT, {AsLong(3)}), SKARNEL_OK);
  Str message(u"from the host");
  ASSERT_EQ(o.Invoke("kesmoreturnstring", SKARNEL_INVOKE_PROPERTY_PUT, {ByValue(message)}),
            SKARNEL_OK);

  Result value, text, abort, cse;
  ASSERT_EQ(o.Invoke("KesmoReturnValue", SKARNEL_INVOKE_PROPERTY_GET, {}, &value), SKARNEL_OK);
  ASSERT_EQ(o.Invoke("KesmoReturnString", SKARNEL_INVOKE_PROPERTY_GET, {}, &text), SKARNEL_OK);
  ASSERT_EQ(o.Invoke("AbortKesmoRun", SKARNEL_INVOKE_PROPERTY_GET, {}, &abort), SKARNEL_OK);
  ASSERT_EQ(o.Invoke("cse", SKARNEL_INVOKE_PROPERTY_GET, {}, &cse), SKARNEL_OK);
  EXPECT_EQ(value.v.type, SKARNEL_TYPE_INTEGER);
  EXPECT_EQ(value.v.integer, 7);
  EXPECT_EQ(text.text(), u"from the host");
  EXPECT_EQ(abort.v.type, SKARNEL_TYPE_BOOLEAN);
  EXPECT_EQ(abort.v.boolean, 1);
  EXPECT_EQ(cse.v.integer, 3);

  skarnel_boolean flag = 0;
  skarnel_integer code = 0;
  Str got;
  ASSERT_EQ(t.get_AbortKesmoRun(o.self(), &flag), SKARNEL_OK);
  ASSERT_EQ(t.get_cse(o.self(), &code), SKARNEL_OK);
  ASSERT_EQ(t.get_KesmoReturnString(o.self(), got.out()), SKARNEL_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(got.text(), u"from the host");
  ASSERT_EQ(t.set_AbortKesmoRun(o.self(), -1), SKARNEL_OK);
  ASSERT_EQ(t.set_cse(o.self(), 1), SKARNEL_OK);
  ASSERT_EQ(t.set_KesmoReturnString(o.self(), nullptr), SKARNEL_OK);
  ASSERT_EQ(o.Invoke("KesmoReturnValue", SKARNEL_INVOKE_PROPERTY_PUT, {AsInteger(-4)}), SKARNEL_OK);
  ASSERT_EQ(t.get_KesmoReturnValue(o.self(), &code), SKARNEL_OK);
  EXPECT_EQ(code, -4);
  Result abort2, cse2, text2;
  o.Invoke("AbortKesmoRun", SKARNEL_INVOKE_PROPERTY_GET, {}, &abort2);
  o.Invoke("cse", SKARNEL_INVOKE_PROPERTY_GET, {}, &cse2);
  o.Invoke("KesmoReturnString", SKARNEL_INVOKE_PROPERTY_GET, {}, &text2);
  EXPECT_EQ(abort2.v.boolean, -1);
  EXPECT_EQ(cse2.v.integer, 1);
  EXPECT_EQ(text2.text(), u"");
}

std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return v;
}

// What the class itself makes of `plain` at `lower_bound` after SetKey.
std::vector<std::uint8_t> EncodedByTheClass(const std::vector<std::uint8_t>& plain,
                                            Long lower_bound) {
  clsDecryption c;
  c.SetKey(kKey, kPcc);
  ByteArray a(plain, lower_bound);
  c.EncodeByteArray(a);
  return a.bytes();
}

TEST(Dispatch, ByteArraysChangeInPlaceThroughTheTableAndByName) {
  for (Long lower_bound : {0, -2}) {
    SCOPED_TRACE(lower_bound);
    const std::vector<std::uint8_t> plain = Pattern(12000);
    const std::vector<std::uint8_t> expected = EncodedByTheClass(plain, lower_bound);
    ASSERT_NE(expected, plain);
    Object o;
    Str key(kKey), pcc(kPcc);
    std::vector<std::uint8_t> bytes = plain;
    skarnel_byte_array host{bytes.data(), lower_bound, static_cast<std::int32_t>(bytes.size())};

    ASSERT_EQ(o.t().SetKey(o.self(), key.get(), pcc.get()), SKARNEL_OK);
    ASSERT_EQ(o.t().EncodeByteArray(o.self(), &host), SKARNEL_OK);
    EXPECT_EQ(bytes, expected);
    ASSERT_EQ(o.Call("SetKey", {ByValue(key), ByValue(pcc)}), SKARNEL_OK);
    ASSERT_EQ(o.Call("DecodeByteArray", {ByRef(&host)}), SKARNEL_OK);
    EXPECT_EQ(bytes, plain);

    ASSERT_EQ(o.Call("SetKey", {ByRef(key), ByRef(pcc)}), SKARNEL_OK);
    ASSERT_EQ(o.Call("encodebytearray", {ByRef(&host)}), SKARNEL_OK);
    EXPECT_EQ(bytes, expected);
    ASSERT_EQ(o.t().SetKey(o.self(), key.get(), pcc.get()), SKARNEL_OK);
    ASSERT_EQ(o.t().DecodeByteArray(o.self(), &host), SKARNEL_OK);
    EXPECT_EQ(bytes, plain);
  }
}

TEST(Dispatch, BadByteArraysAreClearErrors) {
  std::vector<std::uint8_t> bytes = Pattern(3);
  const std::vector<std::uint8_t> before = bytes;
  struct Case {
    const char* what;
    skarnel_byte_array array;
    skarnel_result result;
    std::int32_t number;
  };
  const Case cases[] = {
      {"never dimensioned", {nullptr, 0, SKARNEL_UNDIMENSIONED}, SKARNEL_E_RUNTIME_ERROR, 9},
      {"lower bound above 0", {bytes.data(), 1, 3}, SKARNEL_E_RUNTIME_ERROR, 9},
      {"no data", {nullptr, 0, 3}, SKARNEL_E_INVALID_POINTER, 5},
      {"negative count", {bytes.data(), 0, -2}, SKARNEL_E_INVALID_ARGUMENT, 5},
      {"bounds beyond a Long", {bytes.data(), INT32_MAX, 3}, SKARNEL_E_INVALID_ARGUMENT, 5},
  };
  Object o;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    skarnel_byte_array a = k.array;
    EXPECT_EQ(o.t().EncodeByteArray(o.self(), &a), k.result);
    EXPECT_EQ(TakeError().number, k.number);
    Error by_name;
    EXPECT_EQ(o.Call("DecodeByteArray", {ByRef(&a)}, nullptr, &by_name), k.result);
    EXPECT_EQ(by_name.number, k.number);
    EXPECT_FALSE(by_name.description.empty());
  }
  EXPECT_EQ(o.t().EncodeByteArray(o.self(), nullptr), SKARNEL_E_INVALID_POINTER);
  EXPECT_EQ(bytes, before);
}

TEST(Dispatch, TextEntryOperationsThroughTheTableAndByName) {
  const std::u16string plain = u"Meet me at the old mill at nine.";
  Object o;
  Str text(plain), key(kKey), pcc(kPcc);

  Str sealed;
  ASSERT_EQ(o.t().EncDataSym(o.self(), text.get(), key.get(), pcc.get(), sealed.out()), SKARNEL_OK);
  EXPECT_NE(sealed.text(), plain);
  Result opened;
  ASSERT_EQ(o.Call("DecDataSym", {ByValue(sealed), ByValue(key), ByValue(pcc)}, &opened),
            SKARNEL_OK);
  EXPECT_EQ(opened.text(), plain);

  Result sealed2;
  ASSERT_EQ(o.Call("ENCDATASYM", {ByValue(text), ByRef(key), ByRef(pcc)}, &sealed2), SKARNEL_OK);
  Str sealed2_str(sealed2.text()), opened2;
  ASSERT_EQ(o.t().DecDataSym(o.self(), sealed2_str.get(), key.get(), pcc.get(), opened2.out()),
            SKARNEL_OK);
  EXPECT_EQ(opened2.text(), plain);
  skarnel_integer status = -1;
  ASSERT_EQ(o.t().get_KesmoReturnValue(o.self(), &status), SKARNEL_OK);
  EXPECT_EQ(status, 0);
}

TEST(Dispatch, StringCodecReadsItsReferencesAndLeavesThemAlone) {
  const std::u16string plain = u"by reference, never changed";
  Object o;
  Str text(plain), key(kKey), pcc(kPcc);

  Str message;
  ASSERT_EQ(o.t().EncodeString(o.self(), text.ref(), key.ref(), pcc.ref(), message.out()),
            SKARNEL_OK);
  EXPECT_EQ(text.text(), plain);
  EXPECT_TRUE(key.text() == kKey && pcc.text() == kPcc);
  Result decoded;
  ASSERT_EQ(o.Call("DecodeString", {ByRef(message), ByRef(key), ByRef(pcc)}, &decoded), SKARNEL_OK);
  EXPECT_EQ(decoded.text(), plain);

  // A value stands in for a by-reference string.
  Result message2;
  ASSERT_EQ(o.Call("EncodeString", {ByValue(text), ByValue(key), ByValue(pcc)}, &message2),
            SKARNEL_OK);
  Str message2_str(message2.text()), decoded2;
  ASSERT_EQ(o.t().DecodeString(o.self(), message2_str.ref(), key.ref(), pcc.ref(), decoded2.out()),
            SKARNEL_OK);
  EXPECT_EQ(decoded2.text(), plain);
  EXPECT_EQ(o.t().EncodeString(o.self(), nullptr, key.ref(), pcc.ref(), message.out()),
            SKARNEL_E_INVALID_POINTER);
}

class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("skarnel-dispatch-" + std::to_string(getpid()))) {
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  fs::path operator/(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Dispatch, FilesThroughTheTableAndByName) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 200; ++i) content += "line " + std::to_string(i) + " of the notes\n";
  std::ofstream(dir / "notes.txt", std::ios::binary) << content;
  Object o;
  Str source((dir / "notes.txt").u16string()), target((dir / "sealed.dat").u16string());
  Str key(kKey), pcc(kPcc);

  Str sealed;
  ASSERT_EQ(
      o.t().KesmoFile(o.self(), source.get(), target.get(), key.ref(), pcc.ref(), sealed.out()),
      SKARNEL_OK);
  EXPECT_EQ(sealed.text(), (dir / "sealed.zqk").u16string());
  EXPECT_TRUE(key.text() == kKey && pcc.text() == kPcc);
  skarnel_integer kind = -1;
  ASSERT_EQ(o.t().CheckKesmoFile(o.self(), sealed.get(), &kind), SKARNEL_OK);
  EXPECT_EQ(kind, 1);
  Result kind_by_name;
  ASSERT_EQ(o.Call("checkkesmofile", {ByValue(source)}, &kind_by_name), SKARNEL_OK);
  EXPECT_EQ(kind_by_name.v.integer, 0);

  Str restore_as((dir / "opened.any").u16string());
  Result opened;
  ASSERT_EQ(
      o.Call("KesmoFile", {ByValue(sealed), ByValue(restore_as), ByRef(key), ByRef(pcc)}, &opened),
      SKARNEL_OK);
  EXPECT_EQ(opened.text(), (dir / "opened.txt").u16string());
  EXPECT_EQ(ReadFile(dir / "opened.txt"), content);
}

using Value = std::variant<int, std::u16string>;

template <typename Arg, typename Out>
using Entry = skarnel_result (*)(skarnel_self, Arg, Out*);

// A member of one string argument and an Integer, Boolean or String result, called through
// the class and through the table; by_ref says whether the table takes the argument by
// reference.
struct Case {
  const char* name;
  std::u16string arg;
  std::function<Value(clsDecryption&, const String&)> direct;
  std::function<Value(const Object&, Str&)> table;
  bool by_ref;
};

template <typename Result, typename Param, typename Arg, typename Out>
Case Member(const char* name, std::u16string arg, Result (clsDecryption::*method)(Param),
            Entry<Arg, Out> skarnel_clsDecryption_table::*member) {
  constexpr bool by_ref = std::is_same_v<Arg, skarnel_str*>;
  auto table = [member](const Object& o, Str& a) {
    const auto call = o.t().*member;
    Arg in;
    if constexpr (by_ref) {
      in = a.ref();
    } else {
      in = a.get();
    }
    if constexpr (std::is_same_v<Out, skarnel_str>) {
      Str r;
      EXPECT_EQ(call(o.self(), in, r.out()), SKARNEL_OK);
      return Value(r.text());
    } else {
      Out r = -9;
      EXPECT_EQ(call(o.self(), in, &r), SKARNEL_OK);
      return Value(r);
    }
  };
  auto direct = [method](clsDecryption& c, const String& a) { return Value((c.*method)(a)); };
  return {name, std::move(arg), direct, table, by_ref};
}

// Members without side effects give through the table and by name what the class gives.
TEST(Dispatch, OtherMembersAgreeWithTheClass) {
  TempDir dir;
  std::ofstream(dir / "plain.zqk") << "not encrypted";
  using C = clsDecryption;
  using T = skarnel_clsDecryption_table;
  const std::u16string name = u"C:\\my.dir\\Notes.TXT";
  const std::u16string armoured =
      u"--- BEGIN KESMO MESSAGE ---\r\nVersion: KESMO v1.0.3\r\n\r\nQUJD\r\n"
      u"--- END OF MESSAGE ---\r\n";
  const std::vector<Case> cases = {
      Member("CheckKesmoFile", (dir / "plain.zqk").u16string(), &C::CheckKesmoFile,
             &T::CheckKesmoFile),
      Member("CheckKesmoText", armoured, &C::CheckKesmoText, &T::CheckKesmoText),
      Member("KeyQuality", kKey, &C::KeyQuality, &T::KeyQuality),
      Member("FileExist", (dir / "plain.zqk").u16string(), &C::FileExist, &T::FileExist),
      Member("GetFileExt", name, &C::GetFileExt, &T::GetFileExt),
      Member("GetFilePath", name, &C::GetFilePath, &T::GetFilePath),
      Member("CutFileExt", name, &C::CutFileExt, &T::CutFileExt),
      Member("CutFilePath", name, &C::CutFilePath, &T::CutFilePath),
      Member("IsValidKey", kKey, &C::IsValidKey, &T::IsValidKey),
      Member("TrimText", u" \t\r\n  two words \r\n ", &C::TrimText, &T::TrimText),
  };
  Object o;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    clsDecryption c;
    const Value expected = k.direct(c, k.arg);
    Str arg(k.arg);
    EXPECT_EQ(k.table(o, arg), expected);
    Result r;
    ASSERT_EQ(o.Call(k.name, {k.by_ref ? ByRef(arg) : ByValue(arg)}, &r), SKARNEL_OK);
    const Value by_name = r.v.type == SKARNEL_TYPE_STRING ? Value(r.text()) : Value(r.v.integer);
    EXPECT_EQ(by_name, expected);
    EXPECT_TRUE(arg.text() == k.arg) << "the argument must stay as it was";
  }
  EXPECT_EQ(std::get<int>(cases[0].direct(*std::make_unique<clsDecryption>(), cases[0].arg)), 2)
      << "the fixture should classify by name";

  EXPECT_EQ(o.t().RandomFeed(o.self(), 3.5f, 4.0f), SKARNEL_OK);
  EXPECT_EQ(o.Call("RandomFeed", {AsSingle(1.5f), AsInteger(9)}), SKARNEL_OK);
}

TEST(Dispatch, FailingMemberReachesTheHostWithItsRuntimeError) {
  Object o;
  Str empty, pcc(kPcc);
  EXPECT_EQ(o.t().SetKey(o.self(), empty.get(), pcc.get()), SKARNEL_E_RUNTIME_ERROR);
  Error e = TakeError();
  EXPECT_EQ(e.result, SKARNEL_E_RUNTIME_ERROR);
  EXPECT_EQ(e.number, 11);
  EXPECT_EQ(e.source, u"Skarnel");
  EXPECT_EQ(e.description, u"Division by zero");

  Error by_name;
  EXPECT_EQ(o.Call("setkey", {ByValue(empty), ByValue(pcc)}, nullptr, &by_name),
            SKARNEL_E_RUNTIME_ERROR);
  EXPECT_EQ(by_name.result, SKARNEL_E_RUNTIME_ERROR);
  EXPECT_EQ(by_name.number, 11);
  EXPECT_EQ(by_name.description, u"Division by zero");
  EXPECT_EQ(TakeError().number, 11) << "the thread's error matches the one handed back";

  skarnel_integer code = 0;
  ASSERT_EQ(o.t().get_cse(o.self(), &code), SKARNEL_OK);
  skarnel_error_info info{};
  EXPECT_EQ(skarnel_take_error_info(&info), SKARNEL_FALSE) << "a good call clears the error";
}

TEST(Dispatch, BadInvocationsAreClearErrors) {
  Object o;
  Str s(u"text");
  struct Case {
    const char* what;
    const char* name;  // null: the id 999, which no member has
    std::int32_t kind;
    std::vector<skarnel_variant> args;
    skarnel_result result;
    std::int32_t number;
  };
  skarnel_variant null_ref{};
  null_ref.type = SKARNEL_TYPE_STRING_REF;
  skarnel_variant bad_type{};
  bad_type.type = static_cast<skarnel_type>(42);
  const Case cases[] = {
      {"unknown id", nullptr, SKARNEL_INVOKE_METHOD, {}, SKARNEL_E_UNKNOWN_MEMBER, 438},
      {"too few", "SetKey", SKARNEL_INVOKE_METHOD, {ByValue(s)}, SKARNEL_E_ARGUMENT_COUNT, 450},
      {"too many",
       "TrimText",
       SKARNEL_INVOKE_METHOD,
       {ByValue(s), ByValue(s)},
       SKARNEL_E_ARGUMENT_COUNT,
       450},
      {"Integer for a String",
       "SetKey",
       SKARNEL_INVOKE_METHOD,
       {ByValue(s), AsInteger(1)},
       SKARNEL_E_TYPE_MISMATCH,
       13},
      {"String for an array",
       "EncodeByteArray",
       SKARNEL_INVOKE_METHOD,
       {ByValue(s)},
       SKARNEL_E_TYPE_MISMATCH,
       13},
      {"Boolean for a Single",
       "RandomFeed",
       SKARNEL_INVOKE_METHOD,
       {AsSingle(1), AsBoolean(-1)},
       SKARNEL_E_TYPE_MISMATCH,
       13},
      {"unknown type tag",
       "TrimText",
       SKARNEL_INVOKE_METHOD,
       {bad_type},
       SKARNEL_E_TYPE_MISMATCH,
       13},
      {"Integer for a Boolean",
       "AbortKesmoRun",
       SKARNEL_INVOKE_PROPERTY_PUT,
       {AsInteger(-1)},
       SKARNEL_E_TYPE_MISMATCH,
       13},
      {"Long beyond an Integer",
       "cse",
       SKARNEL_INVOKE_PROPERTY_PUT,
       {AsLong(40000)},
       SKARNEL_E_ARGUMENT_OVERFLOW,
       6},
      {"null string reference",
       "GetFileExt",
       SKARNEL_INVOKE_METHOD,
       {null_ref},
       SKARNEL_E_INVALID_POINTER,
       5},
      {"null array reference",
       "EncodeByteArray",
       SKARNEL_INVOKE_METHOD,
       {ByRef(nullptr)},
       SKARNEL_E_INVALID_POINTER,
       5},
      {"put on a method",
       "SetKey",
       SKARNEL_INVOKE_PROPERTY_PUT,
       {ByValue(s)},
       SKARNEL_E_WRONG_KIND,
       438},
      {"method call of a property", "cse", SKARNEL_INVOKE_METHOD, {}, SKARNEL_E_WRONG_KIND, 438},
      {"two kinds at once",
       "cse",
       SKARNEL_INVOKE_PROPERTY_GET | SKARNEL_INVOKE_PROPERTY_PUT,
       {AsInteger(1)},
       SKARNEL_E_WRONG_KIND,
       438},
      {"get with an argument",
       "cse",
       SKARNEL_INVOKE_PROPERTY_GET,
       {AsInteger(1)},
       SKARNEL_E_ARGUMENT_COUNT,
       450},
      {"put without a value",
       "cse",
       SKARNEL_INVOKE_PROPERTY_PUT,
       {},
       SKARNEL_E_ARGUMENT_COUNT,
       450},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<skarnel_variant> args = k.args;
    skarnel_error_info info{};
    Result result;
    std::int32_t id = k.name ? o.Id(k.name) : 999;
    EXPECT_EQ(o.t().invoke(o.self(), id, k.kind, args.data(),
                           static_cast<std::int32_t>(args.size()), &result.v, &info),
              k.result);
    Error e = FromInfo(info);
    EXPECT_EQ(e.result, k.result);
    EXPECT_EQ(e.number, k.number);
    EXPECT_FALSE(e.description.empty());
    EXPECT_EQ(result.v.type, SKARNEL_TYPE_EMPTY);
  }
  EXPECT_EQ(
      o.t().invoke(o.self(), o.Id("SetKey"), SKARNEL_INVOKE_METHOD, nullptr, 2, nullptr, nullptr),
      SKARNEL_E_INVALID_POINTER);
  skarnel_integer cse = -1;
  ASSERT_EQ(o.t().get_cse(o.self(), &cse), SKARNEL_OK);
  EXPECT_EQ(cse, 0) << "no refused put may store anything";
}

}  // namespace
}  // namespace skarnel::testing
