// A C++ host of the component through IDispatch: members by name and by the dispatch ids of
// the type library, byte arrays in both by-reference forms, errors as HRESULTs and
// EXCEPINFO, the unload count, and the formats against files the Linux build made.
//
// Usage: dispatch_client DIR DLL, DLL being the registered skarnel.dll. DIR holds from the Linux
// build: bytes.bin and bytes.enc (the bare cipher over it), message.txt and message.asc, report.txt
// and report.zqk; the client writes there client_message.asc and client_report.zqk (from
// report.txt) for the Linux build to decrypt. The keys come from SKARNEL_KEY and SKARNEL_PCC.
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int passed = 0;
int failed = 0;

// Counts the outcome and prints failures, but does not stop the run. A caller that goes on to use
// a pointer must test it itself and return.
void Check(const char* what, bool ok) {
  ok ? ++passed : ++failed;
  if (!ok) std::printf("FAILED: %s\n", what);
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadBytes(const std::wstring& name) {
  std::ifstream in(name.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::wstring FromUtf8(const std::vector<std::uint8_t>& bytes) {
  // The first call has no buffer and returns the length needed; the second fills the text. As the
  // byte count is passed explicitly, no closing null is counted in n.
  const int n = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes.data()),
                      static_cast<int>(bytes.size()), text.data(), n);
  return text;
}

void WriteUtf8(const std::wstring& name, const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n,
                      nullptr, nullptr);
  // Binary mode keeps the CRLFs of a message as they are; text mode would turn each LF into
  // another CRLF.
  std::ofstream(name.c_str(), std::ios::binary) << bytes;
}

std::wstring Environment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? value : L"";
}

// A VARIANT that owns what it holds.
struct Var : VARIANT {
  // The other constructors delegate to this one, so the VARIANT is initialised before its type is
  // set and the destructor can clear it in any state.
  Var() { VariantInit(this); }
  explicit Var(const std::wstring& text) : Var() {
    vt = VT_BSTR;
    // Allocated by length, so a null character inside the text is kept.
    bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  explicit Var(short value) : Var() {
    vt = VT_I2;
    iVal = value;
  }
  ~Var() { VariantClear(this); }
  // A copy would hold the same BSTR or array, and both destructors would free it.
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
  // A result of another type, including the empty one left by a failed call, reads as an empty
  // text.
  std::wstring Text() const {
    return vt == VT_BSTR ? std::wstring(bstrVal, SysStringLen(bstrVal)) : L"";
  }
};

struct Call {
  HRESULT hr;
  // After DISP_E_EXCEPTION the strings in here belong to the caller, who has to free them.
  EXCEPINFO exception;
  UINT arg_error;
};

// Invokes `id` with the arguments given first to last (a VARIANT* each).
Call Invoke(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT*> args, VARIANT* result) {
  // DISPPARAMS wants the arguments last to first. These are shallow copies that the vector never
  // clears, so whatever they point to stays with the caller.
  std::vector<VARIANT> reversed;
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(**it);
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  if (flags == DISPATCH_PROPERTYPUT) {
    // A property put has to name its value argument DISPID_PROPERTYPUT. For other calls the named
    // arguments stay at none.
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  Call call{};
  // No argument has this index, so a later 0 proves that the callee wrote it.
  call.arg_error = ~0u;
  call.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                           &call.exception, &call.arg_error);
  return call;
}

DISPID IdOf(IDispatch* object, const wchar_t* name) {
  // Stays in place if the lookup fails, so an unknown name gives DISPID_UNKNOWN and the HRESULT
  // need not be kept.
  DISPID id = DISPID_UNKNOWN;
  // The interface takes non-const pointers although names are input, hence the cast.
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

Call ByName(IDispatch* object, const wchar_t* name, std::vector<VARIANT*> args, VARIANT* result) {
  // Both flags together let one helper call methods and read properties, as late-bound script
  // hosts do.
  return Invoke(object, IdOf(object, name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args),
                result);
}

std::wstring TextOf(IDispatch* object, const wchar_t* name, std::vector<VARIANT*> args) {
  Var result;
  ByName(object, name, std::move(args), &result);
  return result.Text();
}

// An Integer or Boolean result (True is -1); SHRT_MIN for anything else.
short ShortOf(IDispatch* object, const wchar_t* name) {
  Var result;
  ByName(object, name, {}, &result);
  if (result.vt == VT_I2) return result.iVal;
  return result.vt == VT_BOOL ? result.boolVal : SHRT_MIN;
}

// The caller owns the array: it either destroys it or puts it in a VARIANT that does.
SAFEARRAY* ByteArray(const std::vector<std::uint8_t>& bytes) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(data));
  SafeArrayUnaccessData(array);
  return array;
}

std::vector<std::uint8_t> BytesOf(SAFEARRAY* array) {
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  const auto* begin = static_cast<std::uint8_t*>(data);
  // Takes the element count of the first dimension, so the array must have one dimension.
  std::vector<std::uint8_t> bytes(begin, begin + array->rgsabound[0].cElements);
  SafeArrayUnaccessData(array);
  return bytes;
}

// A byte array held in a Variant, passed as a Variant by reference.
struct HeldBytes {
  Var value;
  VARIANT by_variant;
  // value owns the array and by_variant just points at value, so by_variant must not outlive it
  // and needs no clearing. Var cannot be copied, which keeps this struct from being copied and the
  // pointer from going astray.
  explicit HeldBytes(const std::vector<std::uint8_t>& bytes) {
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = ByteArray(bytes);
    VariantInit(&by_variant);
    by_variant.vt = VT_BYREF | VT_VARIANT;
    by_variant.pvarVal = &value;
  }
  // Reads the array as the last call left it, which is how the tests see work done in place.
  std::vector<std::uint8_t> Bytes() const { return BytesOf(value.parray); }
};

// The members by name (letter case ignored) and by the type library's dispatch ids.
void CheckMembers(IDispatch* object) {
  ITypeInfo* info = nullptr;
  Check("type information", SUCCEEDED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)));
  if (info == nullptr) return;
  TYPEATTR* attributes = nullptr;
  // The attributes and each function description are lent by the type information and go back
  // through its own release calls, before the interface itself is released.
  info->GetTypeAttr(&attributes);
  int functions = 0;
  bool same = true;
  for (UINT i = 0; i < attributes->cFuncs; ++i) {
    FUNCDESC* function = nullptr;
    info->GetFuncDesc(i, &function);
    BSTR name = nullptr;
    UINT count = 0;
    // Asks for one name, the member's own; parameter names would come after it. The BSTR is the
    // caller's to free.
    info->GetNames(function->memid, &name, 1, &count);
    std::wstring upper(name, SysStringLen(name));
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    // A get and a put of one property share their id and name, so both entries pass the same
    // comparison.
    same = same && IdOf(object, name) == function->memid &&
           IdOf(object, upper.c_str()) == function->memid;
    SysFreeString(name);
    info->ReleaseFuncDesc(function);
    ++functions;
  }
  info->ReleaseTypeAttr(attributes);
  info->Release();
  // A property that can be read and written counts twice here, once for each entry, giving 27 in
  // all.
  Check("the type library lists every get, put and method", functions == 8 + 19);
  Check("names, in any case, give the type library's ids", same);
  Check("an unknown name", IdOf(object, L"NoSuchMember") == DISPID_UNKNOWN);
}

void CheckErrors(IDispatch* object) {
  Var empty(std::wstring(L"")), pcc(std::wstring(L"p"));
  // Provokes a run-time error inside the component, to see how it crosses IDispatch.
  Call call = ByName(object, L"SetKey", {&empty, &pcc}, nullptr);
  Check("a run-time error is DISP_E_EXCEPTION", call.hr == DISP_E_EXCEPTION);
  // The error number sits in the low word of an SCODE of the control facility: 11 gives
  // 0x800A000B.
  Check("with its number",
        call.exception.scode == MAKE_SCODE(SEVERITY_ERROR, FACILITY_CONTROL, 11));
  Check("and description", std::wstring(call.exception.bstrDescription) == L"Division by zero");
  Check("and source", std::wstring(call.exception.bstrSource) == L"Skarnel");
  SysFreeString(call.exception.bstrDescription);
  SysFreeString(call.exception.bstrSource);
  Check("wrong count", ByName(object, L"SetKey", {&empty}, nullptr).hr == DISP_E_BADPARAMCOUNT);
  Var words(std::wstring(L"many"));
  call = Invoke(object, IdOf(object, L"cse"), DISPATCH_PROPERTYPUT, {&words}, nullptr);
  // arg_error counts in the reversed argument array; with a single argument its index is 0.
  Check("wrong type", call.hr == DISP_E_TYPEMISMATCH && call.arg_error == 0);
  Var large(static_cast<short>(0));
  // Retyped by hand, as Var has no constructor for a 32-bit value. 70000 is beyond 32767, the
  // largest Integer, so the conversion must fail instead of wrapping.
  large.vt = VT_I4;
  large.lVal = 70000;
  call = Invoke(object, IdOf(object, L"cse"), DISPATCH_PROPERTYPUT, {&large}, nullptr);
  Check("too large", call.hr == DISP_E_OVERFLOW);
  Check("unknown id",
        Invoke(object, 999, DISPATCH_METHOD, {}, nullptr).hr == DISP_E_MEMBERNOTFOUND);
  Var one(static_cast<short>(1));
  // TrimText exists, but not as a property: name and id are found and the put is what gets turned
  // down.
  call = Invoke(object, IdOf(object, L"TrimText"), DISPATCH_PROPERTYPUT, {&one}, nullptr);
  Check("a put on a method", call.hr == DISP_E_MEMBERNOTFOUND);
}

// The bare cipher in place, through both by-reference forms, against the Linux build.
void CheckByteArrays(IDispatch* object, const std::wstring& dir) {
  const std::vector<std::uint8_t> plain = ReadBytes(dir + L"\\bytes.bin");
  const std::vector<std::uint8_t> expected = ReadBytes(dir + L"\\bytes.enc");
  Var key(Environment(L"SKARNEL_KEY")), pcc(Environment(L"SKARNEL_PCC"));

  SAFEARRAY* array = ByteArray(plain);
  VARIANT by_array;
  VariantInit(&by_array);
  // This form points at the SAFEARRAY pointer itself, with no Variant in between. The array stays
  // a plain local, so it is destroyed by hand below.
  by_array.vt = VT_BYREF | VT_ARRAY | VT_UI1;
  by_array.pparray = &array;
  ByName(object, L"SetKey", {&key, &pcc}, nullptr);
  Check("EncodeByteArray, array by reference",
        SUCCEEDED(ByName(object, L"EncodeByteArray", {&by_array}, nullptr).hr));
  Check("the Linux build's bytes, array by reference", BytesOf(array) == expected);
  SafeArrayDestroy(array);

  HeldBytes held(plain);
  // The key is set anew before every run, so that each encryption and the decryption begin from
  // the same cipher state.
  ByName(object, L"SetKey", {&key, &pcc}, nullptr);
  ByName(object, L"EncodeByteArray", {&held.by_variant}, nullptr);
  Check("the Linux build's bytes, Variant by reference", held.Bytes() == expected);
  ByName(object, L"SetKey", {&key, &pcc}, nullptr);
  // Works on the bytes that the encryption left in held, so the plain bytes must come back in the
  // same array.
  ByName(object, L"DecodeByteArray", {&held.by_variant}, nullptr);
  Check("decrypted in place", held.Bytes() == plain);
}

std::wstring Armoured(const std::wstring& body) {
  return L"--- BEGIN KESMO MESSAGE ---\r\nVersion: KESMO v1.0.3\r\n" + body +
         L"\r\n--- END OF MESSAGE ---";
}

// Texts and files made by the Linux build decrypt here, and the other way round (the
// script checks those).
void CheckFormats(IDispatch* object, const std::wstring& dir) {
  Var key(Environment(L"SKARNEL_KEY")), pcc(Environment(L"SKARNEL_PCC"));
  const std::wstring text = FromUtf8(ReadBytes(dir + L"\\message.txt"));
  std::wstring message = FromUtf8(ReadBytes(dir + L"\\message.asc"));
  // Armoured ends right after the footer, so line breaks at the end of the file must go before the
  // lengths are compared.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
    message.pop_back();
  }
  // An empty body measures the wrapping. The first CRLF followed by dashes lies just where a body
  // would start, at 52, and the whole is 76 characters; the body is therefore the message from 52
  // on, less 76 in length.
  const std::wstring head = Armoured(L"");
  const std::size_t header = head.find(L"\r\n---");
  Var body(message.substr(header, message.size() - head.size()));
  Var valid(static_cast<short>(1));
  Invoke(object, IdOf(object, L"cse"), DISPATCH_PROPERTYPUT, {&valid}, nullptr);
  Check("a message of the Linux build", TextOf(object, L"DecDataSym", {&body, &key, &pcc}) == text);
  // Read at once, because the encryption below sets a status of its own.
  Check("its status", ShortOf(object, L"KesmoReturnValue") == 0);

  Var plain(text);
  WriteUtf8(dir + L"\\client_message.asc",
            Armoured(TextOf(object, L"EncDataSym", {&plain, &key, &pcc})) + L"\r\n");

  Var source(dir + L"\\report.zqk"), target(dir + L"\\client_plain.zqk");
  // KesmoFile returns the path it really wrote. The extension asked for gives way:
  // client_plain.zqk becomes client_plain.txt here, and client_report.txt becomes
  // client_report.zqk below.
  Check("a file of the Linux build", TextOf(object, L"KesmoFile", {&source, &target, &key, &pcc}) ==
                                         dir + L"\\client_plain.txt");
  Check("its content", ReadBytes(dir + L"\\client_plain.txt") == ReadBytes(dir + L"\\report.txt"));
  Var report(dir + L"\\report.txt"), sealed(dir + L"\\client_report.txt");
  Check(
      "a file for the Linux build",
      TextOf(object, L"KesmoFile", {&report, &sealed, &key, &pcc}) == dir + L"\\client_report.zqk");
}

// A window of the host's stays live while a long member runs, and stops it: the member's
// yield dispatches the thread's messages, and the window sets AbortKesmoRun.
IDispatch* aborting_object = nullptr;

LRESULT CALLBACK AbortingWindow(HWND window, UINT message, WPARAM w, LPARAM l) {
  // The creation messages must reach the default procedure; answering WM_NCCREATE with 0 would
  // make CreateWindowExW fail.
  if (message != WM_APP) return DefWindowProcW(window, message, w, l);
  Var yes(static_cast<short>(0));
  yes.vt = VT_BOOL;
  yes.boolVal = VARIANT_TRUE;
  // Calls back into the object while its EncodeByteArray is still on the stack of the same thread.
  Invoke(aborting_object, IdOf(aborting_object, L"AbortKesmoRun"), DISPATCH_PROPERTYPUT, {&yes},
         nullptr);
  return 0;
}

void CheckAbortFromWindow(IDispatch* object) {
  WNDCLASSW type{};
  type.lpfnWndProc = AbortingWindow;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"SkarnelAbortTest";
  RegisterClassW(&type);
  // A message-only window is never shown, but it has a queue to post to, which is all the test
  // needs.
  HWND window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                type.hInstance, nullptr);
  Check("a message window", window != nullptr);
  if (window == nullptr) return;
  // Must be set before the message is posted, because the window procedure has no other way to the
  // object.
  aborting_object = object;
  // One MiB of equal bytes: long enough for the run to yield before it ends, and any byte not yet
  // reached is still 0x5A.
  const std::vector<std::uint8_t> plain(1 << 20, 0x5A);
  HeldBytes held(plain);
  Var key(std::wstring(L"Correct-Horse-7-Battery")), pcc(std::wstring(L"p"));
  ByName(object, L"SetKey", {&key, &pcc}, nullptr);
  // Posted and not sent: it waits in the queue until the member's yield dispatches it. A sent
  // message would be handled here, before the run begins.
  PostMessageW(window, WM_APP, 0, 0);
  ByName(object, L"EncodeByteArray", {&held.by_variant}, nullptr);
  const std::vector<std::uint8_t> after = held.Bytes();
  Check("the window's message was dispatched during the run",
        ShortOf(object, L"AbortKesmoRun") == VARIANT_TRUE);
  // The first byte has changed and the last has not, so the run started and did not get to the
  // end.
  Check("the run stopped early", after.front() != plain.front() && after.back() == plain.back());
  // The zero set as iVal shares its storage with boolVal, so retyping the Var is enough to make it
  // False.
  Var no(static_cast<short>(0));
  no.vt = VT_BOOL;
  Invoke(object, IdOf(object, L"AbortKesmoRun"), DISPATCH_PROPERTYPUT, {&no}, nullptr);
  DestroyWindow(window);
}

// DllCanUnloadNow follows the objects and locks.
void CheckUnloading(const std::wstring& dll) {
  // wmain has released its own object by now; one still alive would spoil the first idle check.
  HMODULE module = LoadLibraryW(dll.c_str());
  Check("the DLL loads", module != nullptr);
  if (module == nullptr) return;
  // FARPROC is an unrelated function type, so the cast goes by way of a plain pointer.
  auto can_unload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  auto get_class = reinterpret_cast<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  CLSID clsid;
  CLSIDFromProgID(L"Skarnel.clsDecryption", &clsid);
  IClassFactory* factory = nullptr;
  Check("the class object",
        SUCCEEDED(get_class(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))));
  // The factory is held at this point and must not count: objects and server locks alone keep the
  // DLL loaded.
  Check("idle at first", can_unload() == S_OK);
  IDispatch* object = nullptr;
  factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
  Check("an object keeps it", object != nullptr && can_unload() == S_FALSE);
  object->Release();
  Check("idle again", can_unload() == S_OK);
  factory->LockServer(TRUE);
  Check("a lock keeps it", can_unload() == S_FALSE);
  // Every lock needs its unlock, or the DLL would report itself busy for good.
  factory->LockServer(FALSE);
  Check("idle at the end", can_unload() == S_OK);
  // Released while the DLL is still loaded, as the code of Release lives in it.
  factory->Release();
  FreeLibrary(module);
}

}  // namespace

// Returns 0 when all checks passed, 1 when some failed and 2 for a wrong command line, so a script
// can tell them apart.
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dispatch_client DIR DLL\n");
    return 2;
  }
  const std::wstring dir = argv[1];
  // Puts this thread in a single-threaded apartment. The abort test needs the member to run on the
  // thread that owns the window.
  CoInitialize(nullptr);
  CLSID clsid;
  IDispatch* object = nullptr;
  const bool created =
      SUCCEEDED(CLSIDFromProgID(L"Skarnel.clsDecryption", &clsid)) &&
      SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                 reinterpret_cast<void**>(&object)));
  Check("created by its ProgID", created);
  // Without an object the member checks are skipped, while the unload check still runs, since it
  // loads the DLL by path.
  if (created) {
    CheckMembers(object);
    CheckErrors(object);
    CheckByteArrays(object, dir);
    CheckFormats(object, dir);
    CheckAbortFromWindow(object);
    object->Release();
  }
  CheckUnloading(argv[2]);
  CoUninitialize();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
