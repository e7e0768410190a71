// A component object set up the way every command of the tool uses it: its entropy pool
// filled from the system's random source (there is no pointer to sample), and host hooks
// that hand its progress on (to one unit of the progress bar) and turn Ctrl-C into
// AbortKesmoRun at the next yield.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "files/progress.hpp"
#include "skarnel/clsDecryption.hpp"

namespace skarnel::cli {

std::unique_ptr<clsDecryption> NewComponentObject(std::function<void(Single)> progress);
std::unique_ptr<clsDecryption> NewComponentObject(ProgressBar& bar, std::size_t unit);

}  // namespace skarnel::cli
