// The installed launcher (seqdeck.desktop) names the directory it was
// installed into: its Path= and Exec= lines are rewritten after the copy.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Rewrites the launcher at DOS path `launcher` so that it starts the
// program in the host directory behind that path. The file keeps its date,
// time and permissions. False when it cannot be read or written.
bool WriteLauncher(const std::string& launcher);

// A desktop entry's value for a path, and its Exec= form (quoted where the
// path holds characters the command line treats as special).
std::string DesktopPathValue(std::string_view host_path);
std::string DesktopExecValue(std::string_view host_path);

}  // namespace app
