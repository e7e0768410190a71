#include "com_variants.hpp"

namespace skarnel::win {
namespace {

// The variable a by-reference Variant stands for.
VARIANT* Target(VARIANT* v) {
  while (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v) != nullptr) v = V_VARIANTREF(v);
  return v;
}

// The array a host passes for a byte array: by reference or by value, of bytes or Variants.
// Sets `array` (null when never dimensioned); false when the argument is no array.
bool ArrayOf(VARIANT* v, SAFEARRAY*& array) {
  const VARTYPE type = V_VT(v);
  if ((type & VT_ARRAY) == 0) return false;
  const VARTYPE element = type & VT_TYPEMASK;
  if (element != VT_UI1 && element != VT_VARIANT) return false;
  array = (type & VT_BYREF) ? *V_ARRAYREF(v) : V_ARRAY(v);
  return true;
}

HRESULT Converted(VARIANT* from, VARTYPE type, VARIANT& to) {
  VariantInit(&to);
  return VariantChangeType(&to, from, 0, type);
}

}  // namespace

BoundArgument::~BoundArgument() {
  if (accessed_) SafeArrayUnaccessData(accessed_);
  if (variants_) {
    VARIANT* elements = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(variants_, reinterpret_cast<void**>(&elements)))) {
      for (std::size_t i = 0; i < copy_.size(); ++i) {
        VariantClear(&elements[i]);
        V_VT(&elements[i]) = VT_UI1;
        V_UI1(&elements[i]) = copy_[i];
      }
      SafeArrayUnaccessData(variants_);
    }
  }
  skarnel_variant_clear(&value_);
}

HRESULT BoundArgument::Bind(VARIANT* host, skarnel_type expected) {
  VARIANT* v = Target(host);
  switch (expected) {
    case SKARNEL_TYPE_INTEGER:
    case SKARNEL_TYPE_BOOLEAN:
    case SKARNEL_TYPE_SINGLE: {
      VARIANT c;
      const VARTYPE type = expected == SKARNEL_TYPE_INTEGER   ? VT_I2
                           : expected == SKARNEL_TYPE_BOOLEAN ? VT_BOOL
                                                              : VT_R4;
      if (V_VT(v) == VT_NULL || (V_VT(v) & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
      if (HRESULT hr = Converted(v, type, c); FAILED(hr)) return hr;
      value_.type = expected;
      if (type == VT_I2) value_.integer = V_I2(&c);
      if (type == VT_BOOL) value_.boolean = V_BOOL(&c);
      if (type == VT_R4) value_.single = V_R4(&c);
      return S_OK;
    }
    case SKARNEL_TYPE_STRING:
    case SKARNEL_TYPE_STRING_REF: {
      if (V_VT(v) == VT_NULL || (V_VT(v) & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
      VARIANT c;
      if (HRESULT hr = Converted(v, VT_BSTR, c); FAILED(hr)) return hr;
      const BSTR text = V_BSTR(&c);
      value_.type = SKARNEL_TYPE_STRING;
      value_.string = skarnel_str_new(reinterpret_cast<const char16_t*>(text),
                                      static_cast<std::int32_t>(SysStringLen(text)));
      VariantClear(&c);
      if (SysStringLen(text) > 0 && value_.string == nullptr) return E_OUTOFMEMORY;
      return S_OK;
    }
    case SKARNEL_TYPE_BYTES_REF: {
      SAFEARRAY* array = nullptr;
      if (!ArrayOf(v, array)) return DISP_E_TYPEMISMATCH;
      value_.type = SKARNEL_TYPE_BYTES_REF;
      value_.bytes_ref = &bytes_;
      bytes_ = {nullptr, 0, SKARNEL_UNDIMENSIONED};
      if (array == nullptr || SafeArrayGetDim(array) == 0) return S_OK;
      if (SafeArrayGetDim(array) != 1) return DISP_E_TYPEMISMATCH;
      LONG lower = 0, upper = 0;
      SafeArrayGetLBound(array, 1, &lower);
      SafeArrayGetUBound(array, 1, &upper);
      const LONG count = upper - lower + 1;
      bytes_ = {nullptr, static_cast<std::int32_t>(lower), static_cast<std::int32_t>(count)};
      if ((V_VT(v) & VT_TYPEMASK) == VT_UI1) {
        void* data = nullptr;
        if (HRESULT hr = SafeArrayAccessData(array, &data); FAILED(hr)) return hr;
        accessed_ = array;
        bytes_.data = static_cast<std::uint8_t*>(data);
        return S_OK;
      }
      VARIANT* elements = nullptr;
      if (HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&elements));
          FAILED(hr)) {
        return hr;
      }
      copy_.resize(static_cast<std::size_t>(count));
      HRESULT hr = S_OK;
      for (LONG i = 0; i < count && SUCCEEDED(hr); ++i) {
        VARIANT c;
        hr = Converted(&elements[i], VT_UI1, c);
        if (SUCCEEDED(hr)) copy_[i] = V_UI1(&c);
      }
      SafeArrayUnaccessData(array);
      if (FAILED(hr)) return hr;
      variants_ = array;
      bytes_.data = copy_.data();
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

BSTR ToBstr(skarnel_str text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text),
                           static_cast<UINT>(skarnel_str_length(text)));
}

HRESULT ToVariant(const skarnel_variant& result, VARIANT* out) {
  VariantInit(out);
  switch (result.type) {
    case SKARNEL_TYPE_INTEGER:
      V_VT(out) = VT_I2;
      V_I2(out) = result.integer;
      return S_OK;
    case SKARNEL_TYPE_BOOLEAN:
      V_VT(out) = VT_BOOL;
      V_BOOL(out) = result.boolean ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case SKARNEL_TYPE_STRING: {
      BSTR text = ToBstr(result.string);
      if (text == nullptr) return E_OUTOFMEMORY;
      V_VT(out) = VT_BSTR;
      V_BSTR(out) = text;
      return S_OK;
    }
    default:
      return S_OK;
  }
}

}  // namespace skarnel::win
