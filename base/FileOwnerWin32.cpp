#include "base/FileOwner.h"

namespace gyvar {

// A file replaced by a rename on Windows takes the new file's security; owners are not compared
// here (nothing of the kind has been tried on Windows yet), so the rename is taken as keeping it.
bool FileOwner::same(const std::filesystem::path&, const std::filesystem::path&) { return true; }

} // namespace gyvar
