#include "component.hpp"

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "call.hpp"
#include "keys.hpp"

namespace py = pybind11;

namespace skarnel::python {
namespace {

// One object, used by one call at a time: a call from another thread waits for the running
// one (without the GIL), and a call from inside one of the object's own callbacks is refused,
// as it would work on the state of the call it interrupts. AbortKesmoRun is the exception: set
// while a call runs (from a callback or another thread), it reaches the object at the next
// poll step, which is what the flag is for.
class Component {
 public:
  Component() : obj_(NewObject()) {}

  // Runs `member` on the object with the GIL let go, under the object's progress callback.
  template <class Member>
  auto Call(Member&& member) {
    const Hold hold(*this);
    python::Call call(progress_);
    obj_->SetHostHooks(call.HooksFor(*obj_, [this] { TakeAbortRequest(); }));
    using Result = std::invoke_result_t<Member, clsDecryption&>;
    if constexpr (std::is_void_v<Result>) {
      call.Run([&] { member(*obj_); });
    } else {
      std::optional<Result> result;
      call.Run([&] { result.emplace(member(*obj_)); });
      return std::move(*result);
    }
  }

  // Reads or sets a property, without letting go of the GIL.
  template <class Access>
  auto Property(Access&& access) {
    const Hold hold(*this);
    return access(*obj_);
  }

  Boolean GetAbort() {
    if (Running()) {
      const int requested = abort_request_.load();
      return requested == kNoRequest ? abort_seen_.load() : static_cast<Boolean>(requested);
    }
    return Property([](clsDecryption& obj) { return obj.AbortKesmoRun(); });
  }
  void SetAbort(Boolean value) {
    if (Running()) {
      abort_request_.store(value);
      return;
    }
    Property([&](clsDecryption& obj) { obj.AbortKesmoRun(value); });
  }

  py::object progress_ = py::none();

 private:
  static constexpr int kNoRequest = 1 << 16;  // no Boolean has this value

  // The object held for one call or property, with the GIL held.
  class Hold {
   public:
    explicit Hold(Component& c) : c_(c) {
      if (c_.owner_.load() == std::this_thread::get_id()) {
        throw std::runtime_error(
            "clsDecryption: a call on this object is running; it takes no other from inside "
            "its own callback");
      }
      if (!c_.mutex_.try_lock()) {
        py::gil_scoped_release released;
        c_.mutex_.lock();
      }
      c_.owner_.store(std::this_thread::get_id());
      c_.TakeAbortRequest();
    }
    ~Hold() {
      c_.abort_seen_.store(c_.obj_->AbortKesmoRun());
      c_.owner_.store(std::thread::id());
      c_.mutex_.unlock();
    }

   private:
    Component& c_;
  };

  bool Running() const { return owner_.load() != std::thread::id(); }

  // On the thread that holds the object.
  void TakeAbortRequest() {
    const int requested = abort_request_.exchange(kNoRequest);
    if (requested != kNoRequest) obj_->AbortKesmoRun(static_cast<Boolean>(requested));
    abort_seen_.store(obj_->AbortKesmoRun());
  }

  std::unique_ptr<clsDecryption> obj_;
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  std::atomic<int> abort_request_{kNoRequest};
  std::atomic<Boolean> abort_seen_{kFalse};
};

// A Boolean as a ported script sets it: True is -1, and any other int is kept as it is.
Boolean BooleanOf(const py::handle& value) {
  if (PyBool_Check(value.ptr())) return ToBoolean(value.ptr() == Py_True);
  return value.cast<Boolean>();
}

// A byte array changed in place: a writable buffer (bytearray, memoryview, array), with its
// elements from lower bound 0.
template <class Transform>
void TransformInPlace(Component& c, const py::buffer& array, Transform transform) {
  const py::buffer_info info = array.request(true);
  auto* first = static_cast<std::uint8_t*>(info.ptr);
  const auto size = static_cast<std::size_t>(info.size * info.itemsize);
  c.Call([&](clsDecryption& obj) {
    ByteArray bytes(std::vector<std::uint8_t>(first, first + size));
    transform(obj, bytes);
    std::copy(bytes.bytes().begin(), bytes.bytes().end(), first);
  });
}

// A method that runs the object's `Member` through Component::Call, with `Params` as Python
// passes them.
template <auto Member, class... Params>
auto Method() {
  return [](Component& c, Params... params) {
    return c.Call([&](clsDecryption& o) { return (o.*Member)(params...); });
  };
}

}  // namespace

void DefineComponent(py::module_& m) {
  py::class_<Component> cls(m, "clsDecryption", R"(The component's class.

Its members and properties carry the names, order and parameters of the component's
interface, so that a script ported from a host of the component reads the same. The entry
operations (KesmoFile, EncDataSym, DecDataSym) report in KesmoReturnValue and
KesmoReturnString; every other failure raises skarnel.ComponentError. Every member lets go
of the GIL while it works. Unlike a new object of the component, the entropy pool of a new
clsDecryption is filled from the system's random source, as no pointer feeds it.

Besides the interface: `progress`, a callable given each whole percentage (0 to 100) of a
long member, on the calling thread.)");
  cls.def(py::init<>());

  cls.def_property(
      "KesmoReturnValue",
      [](Component& c) {
        return c.Property([](clsDecryption& o) { return o.KesmoReturnValue(); });
      },
      [](Component& c, Integer v) { c.Property([&](clsDecryption& o) { o.KesmoReturnValue(v); }); },
      "Members 1, 2: the status of the last entry operation; 0 means success.");
  cls.def_property(
      "KesmoReturnString",
      [](Component& c) {
        return c.Property([](clsDecryption& o) { return o.KesmoReturnString(); });
      },
      [](Component& c, const String& v) {
        c.Property([&](clsDecryption& o) { o.KesmoReturnString(v); });
      },
      "Members 3, 4: the message of KesmoReturnValue.");
  cls.def_property(
      "AbortKesmoRun", [](Component& c) { return c.GetAbort(); },
      [](Component& c, const py::handle& v) { c.SetAbort(BooleanOf(v)); },
      "Members 5, 6: set to True (-1) to stop a running operation at its next poll step; "
      "True is stored as -1, other ints as they are.");
  cls.def_property(
      "cse", [](Component& c) { return c.Property([](clsDecryption& o) { return o.cse(); }); },
      [](Component& c, Integer v) { c.Property([&](clsDecryption& o) { o.cse(v); }); },
      "Members 7, 8: what CheckKesmoText found in the text for EncDataSym or DecDataSym.");

  cls.def("KesmoFile",
          Method<&clsDecryption::KesmoFile, const String&, const String&, const String&,
                 const String&>(),
          py::arg("Source"), py::arg("Target"), py::arg("Key"), py::arg("PCC"),
          "Member 9: encrypts a plain file or decrypts an encrypted one. Returns the written "
          "file's name when KesmoReturnValue ends as 0, Source otherwise.");
  cls.def("EncDataSym",
          Method<&clsDecryption::EncDataSym, const String&, const String&, const String&>(),
          py::arg("aText"), py::arg("Key"), py::arg("PCC"),
          "Member 10: encrypts a text into a message body; aText when the status is not 0.");
  cls.def("DecDataSym",
          Method<&clsDecryption::DecDataSym, const String&, const String&, const String&>(),
          py::arg("aText"), py::arg("Key"), py::arg("PCC"),
          "Member 11: decrypts a message body (set cse first); aText when the status is not 0.");
  cls.def("SetKey", Method<&clsDecryption::SetKey, const String&, const String&>(), py::arg("aKey"),
          py::arg("aPCC"), "Member 12: keys the cipher.");
  cls.def(
      "EncodeByteArray",
      [](Component& c, const py::buffer& byteArray) {
        TransformInPlace(c, byteArray,
                         [](clsDecryption& o, ByteArray& a) { o.EncodeByteArray(a); });
      },
      py::arg("byteArray"),
      "Member 13: encrypts a writable buffer (a bytearray) in place from the cipher's state.");
  cls.def(
      "DecodeByteArray",
      [](Component& c, const py::buffer& byteArray) {
        TransformInPlace(c, byteArray,
                         [](clsDecryption& o, ByteArray& a) { o.DecodeByteArray(a); });
      },
      py::arg("byteArray"), "Member 14: decrypts a writable buffer in place.");
  cls.def("CheckKesmoFile", Method<&clsDecryption::CheckKesmoFile, const String&>(),
          py::arg("Source"),
          "Member 15: 0 plain, 1 encrypted, 2 bad version (named .zqk, no banner).");
  cls.def("EncodeString",
          Method<&clsDecryption::EncodeString, const String&, const String&, const String&>(),
          py::arg("TextIn"), py::arg("KeyString"), py::arg("PCMstring"),
          "Member 16: a text message body of TextIn, without status reset or message.");
  cls.def("DecodeString",
          Method<&clsDecryption::DecodeString, const String&, const String&, const String&>(),
          py::arg("TextIn"), py::arg("KeyString"), py::arg("PCMstring"),
          "Member 17: the text of a message body, without status reset or message.");
  cls.def("CheckKesmoText", Method<&clsDecryption::CheckKesmoText, const String&>(),
          py::arg("TextIn"), "Member 18: 0 no armour, 1 valid, 2 bad version line, 3 incomplete.");
  cls.def("RandomFeed", Method<&clsDecryption::RandomFeed, Single, Single>(), py::arg("X"),
          py::arg("Y"), "Member 19: feeds a point into the entropy pool.");
  cls.def("KeyQuality", Method<&clsDecryption::KeyQuality, const String&>(), py::arg("aKey"),
          "Member 20: the key's strength, 0 to 100.");
  cls.def(
      "FileExist",
      [](Component& c, const String& filename) {
        return c.Call([&](clsDecryption& o) { return o.FileExist(filename) == kTrue; });
      },
      py::arg("filename"), "Member 21: whether the named file can be measured.");
  cls.def("GetFileExt", Method<&clsDecryption::GetFileExt, const String&>(), py::arg("strFile"),
          "Member 22: the extension after the last \".\", lower-cased.");
  cls.def("GetFilePath", Method<&clsDecryption::GetFilePath, const String&>(), py::arg("strFile"),
          "Member 23: the directory part with its final \"\\\".");
  cls.def("CutFileExt", Method<&clsDecryption::CutFileExt, const String&>(), py::arg("strFile"),
          "Member 24: the name without its extension.");
  cls.def("CutFilePath", Method<&clsDecryption::CutFilePath, const String&>(), py::arg("strFile"),
          "Member 25: the name without its path.");
  cls.def(
      "IsValidKey",
      [](Component& c, const String& aKey) {
        return c.Call([&](clsDecryption& o) { return o.IsValidKey(aKey) == kTrue; });
      },
      py::arg("aKey"),
      "Member 26: whether the key is accepted (5 characters or more, not one "
      "block repeated).");
  cls.def("TrimText", Method<&clsDecryption::TrimText, const String&>(), py::arg("aText"),
          "Member 27: the text without spaces, tabs, CR and LF at either end.");

  cls.def_readwrite("progress", &Component::progress_,
                    "None, or a callable given each whole percentage (0 to 100) of a long "
                    "member, with the GIL held on the calling thread.");
}

}  // namespace skarnel::python
