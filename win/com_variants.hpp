// Arguments of a dispatch call, from the host's VARIANTs to the run-time's variants, and
// results back. Byte arrays are bound to the host's own storage (or copied from an array of
// Variants and copied back) so that the member changes them in place.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "skarnel/skarnel.h"

namespace skarnel::win {

// One argument converted for a parameter of the given type. Holds what the conversion
// made until the call is over, then gives a changed byte array back to the host.
class BoundArgument {
 public:
  BoundArgument() = default;
  ~BoundArgument();
  BoundArgument(const BoundArgument&) = delete;
  BoundArgument& operator=(const BoundArgument&) = delete;

  // S_OK, or the HRESULT a wrong argument gets (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW).
  HRESULT Bind(VARIANT* host, skarnel_type expected);
  skarnel_variant& value() { return value_; }

 private:
  skarnel_variant value_{};
  skarnel_byte_array bytes_{};
  SAFEARRAY* accessed_ = nullptr;  // a byte SAFEARRAY whose data the call works on
  SAFEARRAY* variants_ = nullptr;  // an array of Variants copied into copy_
  std::vector<std::uint8_t> copy_;
};

// A run-time string as a new BSTR (null when out of memory).
BSTR ToBstr(skarnel_str text);

// The run-time's result as the host's VARIANT.
HRESULT ToVariant(const skarnel_variant& result, VARIANT* out);

}  // namespace skarnel::win
