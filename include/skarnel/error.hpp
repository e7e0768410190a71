// The run-time error: every failure of a member reaches the caller as this one exception
// type, carrying a number, a source and a description.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "skarnel/export.h"
#include "skarnel/types.hpp"

namespace skarnel {

class SKARNEL_CXX_API RuntimeError : public std::exception {
 public:
  RuntimeError(std::int32_t number, String source, String description);

  std::int32_t number() const noexcept { return number_; }
  const String& source() const noexcept { return source_; }
  const String& description() const noexcept { return description_; }
  // The description in UTF-8.
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::int32_t number_;
  String source_;
  String description_;
  std::string what_;
};

// A failure the operating system reported on a file: the run-time error of its kind, which
// also carries the system's own error number and reason ("No such file or directory").
class SKARNEL_CXX_API FileError : public RuntimeError {
 public:
  FileError(std::int32_t number, String source, String description, int system_error);

  // The errno value.
  int system_error() const noexcept { return system_error_; }
  const std::string& system_reason() const noexcept { return system_reason_; }

 private:
  int system_error_;
  std::string system_reason_;
};

// Customary numbers of the run-time errors the component raises.
namespace error_number {
inline constexpr std::int32_t kOutOfMemory = 7;
inline constexpr std::int32_t kOverflow = 6;
inline constexpr std::int32_t kSubscriptOutOfRange = 9;
inline constexpr std::int32_t kDivisionByZero = 11;
inline constexpr std::int32_t kBadFileName = 52;
inline constexpr std::int32_t kFileNotFound = 53;
inline constexpr std::int32_t kDeviceIo = 57;
inline constexpr std::int32_t kFileAlreadyExists = 58;
inline constexpr std::int32_t kDiskFull = 61;
inline constexpr std::int32_t kPermissionDenied = 70;
inline constexpr std::int32_t kPathFileAccess = 75;
inline constexpr std::int32_t kPathNotFound = 76;
// First number of the range reserved for errors defined by components.
inline constexpr std::int32_t kComponentBase = static_cast<std::int32_t>(0x80040000u);
// A file that did not read the same in both passes of its encryption.
inline constexpr std::int32_t kSourceChanged = kComponentBase + 1;
}  // namespace error_number

}  // namespace skarnel
