// Whole pages for secrets, from the system: kept out of crash and core dumps and locked in
// memory where the system allows it (silently not where it does not).
#pragma once

#include <cstddef>

namespace skarnel::platform {

std::size_t PageSize();
// `length` bytes, a multiple of PageSize(), all zero; throws std::bad_alloc.
void* MapSecretPages(std::size_t length);
void UnmapSecretPages(void* block, std::size_t length) noexcept;

}  // namespace skarnel::platform
