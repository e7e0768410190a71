// Everything a C++ host needs.
#pragma once

#include "skarnel/clsDecryption.hpp"
#include "skarnel/error.hpp"
#include "skarnel/hooks.hpp"
#include "skarnel/types.hpp"
