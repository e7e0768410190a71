/*
 * Builds the exceptions that carry a number, a source and a description, with a UTF-8 copy for
 * what_.
 */
#include "skarnel/error.hpp"

#include <utility>

#include "platform/errors.hpp"

namespace skarnel {

RuntimeError::RuntimeError(std::int32_t number, String source, String description)
    : number_(number),
      source_(std::move(source)),
      description_(std::move(description)),
      what_(platform::Utf8FromText(description_)) {}

FileError::FileError(std::int32_t number, String source, String description, int system_error)
    : RuntimeError(number, std::move(source), std::move(description)),
      system_error_(system_error),
      system_reason_(platform::SystemReason(system_error)) {}

}  // namespace skarnel
