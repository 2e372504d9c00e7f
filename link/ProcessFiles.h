#pragma once
// Who has a file open, from a process table laid out as Linux's /proc: one folder per process id
// with its open files as links under fd/, their details under fdinfo/ and its name in comm.
// Standard C++ only; the Linux port list walks /proc with it, and tests walk a folder made up for
// them.
//
// Processes come and go during the walk: a folder that vanishes or cannot be read is passed over,
// and the walk never throws.

#include <filesystem>
#include <string>

namespace gyvar::ProcessFiles {

// "name (pid)" of the first process under `table` with `target` open, or empty when there is none.
// Not counted: the process `self` (a process id), and the far end of a pseudo-terminal: a process
// that holds a slave "/dev/pts/N" together with the master of pseudo-terminal N plays the device
// (a simulated unit), it does not use it.
std::string holder(const std::filesystem::path& table, const std::filesystem::path& target, const std::string& self);

} // namespace gyvar::ProcessFiles
