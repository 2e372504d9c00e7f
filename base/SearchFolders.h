#pragma once
// The per-user and system folders a desktop expects settings and data in, after the folder of the
// program itself. On Linux these are the XDG base directories; the reading of the environment is
// the one platform-specific part (SearchFoldersPosix.cpp / SearchFoldersWin32.cpp).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gyvar {

class SearchFolders {
public:
    // Each holds a "gyvar" folder: gyvar/gyvar.INI in a config folder, gyvar/lang/ in a data folder.
    // Per-user first, then the system's, in the order they are searched.
    std::vector<std::filesystem::path> config;
    std::vector<std::filesystem::path> data;

    // The folders of the running process's environment.
    static SearchFolders fromEnvironment();

    // No per-user or system folders: only the program's own folder counts (a copy that stands
    // alone, the language template, tests).
    static SearchFolders none() { return {}; }

    // The XDG base directory rule over an environment lookup: $XDG_CONFIG_HOME (default
    // $HOME/.config), then $XDG_CONFIG_DIRS (default /etc/xdg); $XDG_DATA_HOME (default
    // $HOME/.local/share), then $XDG_DATA_DIRS (default /usr/local/share:/usr/share). An unset, empty or
    // relative variable takes its default; relative entries of a list are ignored, as the rule
    // asks; without HOME there is no per-user default.
    using Environment = std::function<std::optional<std::string>(const char* name)>;
    static SearchFolders fromXdg(const Environment& env);
};

} // namespace gyvar
