// The C interface is skarnel/skarnel.h; this name stays for hosts that include it.
#pragma once

#include "skarnel/skarnel.h"
