#pragma once
// A frame's bytes shared between the export's reader, its writer and its hasher: whoever is last
// done with them frees them. Immutable once shared, so any thread may read them.

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwell::avi {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

}  // namespace tarnwell::avi
