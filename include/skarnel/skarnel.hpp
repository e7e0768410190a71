// Everything a C++ host needs.
#pragma once

#include "skarnel/abi.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/dispatch.hpp"
#include "skarnel/error.hpp"
#include "skarnel/file_names.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/hooks.hpp"
#include "skarnel/key_strength.hpp"
#include "skarnel/pending_output.hpp"
#include "skarnel/runtime.hpp"
#include "skarnel/status.hpp"
#include "skarnel/types.hpp"
#include "skarnel/utf8.hpp"
#include "skarnel/variant.hpp"
#include "skarnel/wipe.hpp"
