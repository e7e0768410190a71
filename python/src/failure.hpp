// How a call of the module fails towards Python. A status of the component (with its message
// and plain hint), or a refusal of the module's own that no status names, becomes the
// skarnel.Error subclass of its meaning; a run-time error of a member becomes
// skarnel.ComponentError with its number, source and description. The classes and the choice
// between them live in skarnel/_errors.py.
#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "skarnel/result.hpp"
#include "skarnel/types.hpp"

namespace skarnel::python {

class Failure : public std::exception {
 public:
  // What a failure means; kByStatus leaves it to the status.
  enum class Meaning { kByStatus, kKeyRefused, kWrongKey, kWrongKind, kOutputExists };

  // A refusal that no status names.
  Failure(Meaning meaning, std::string message, std::filesystem::path filename = {})
      : message_(std::move(message)), filename_(std::move(filename)), meaning_(meaning) {}
  // A status with its message and hint. A file error (22) with a hint is the component's own
  // decoding that failed: a wrong key or damaged data.
  Failure(Integer status, std::string message, std::optional<std::string> hint,
          std::filesystem::path filename = {});

  // A status with `message` (KesmoReturnString; the status's own message when empty) and the
  // plain hint for them.
  static Failure OfStatus(Integer status, const String& message = String(),
                          std::filesystem::path filename = {});
  // What a library call reported; kByStatus takes a refusal without a status as a plain Error.
  static Failure Of(const Result& result, std::filesystem::path filename = {},
                    Meaning meaning = Meaning::kByStatus);

  // The same with `more` after its hint.
  Failure WithMoreHint(const std::string& more) const;

  const std::optional<Integer>& status() const { return status_; }
  const char* what() const noexcept override { return message_.c_str(); }
  const std::optional<std::string>& hint() const { return hint_; }
  const std::filesystem::path& filename() const { return filename_; }
  Meaning meaning() const { return meaning_; }

 private:
  std::optional<Integer> status_;
  std::string message_;
  std::optional<std::string> hint_;
  std::filesystem::path filename_;
  Meaning meaning_ = Meaning::kByStatus;
};

// Turns Failure and RuntimeError into the package's exceptions for every function of the module.
void RegisterFailures();

}  // namespace skarnel::python
