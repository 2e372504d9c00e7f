/*
 * Turns an environment lookup into config and data search lists under the XDG rule: addHome puts
 * the per-user folder first, and addList appends the colon-separated system list. nonEmpty treats
 * an empty variable as unset.
 */
#include "base/SearchFolders.h"

namespace gyvar {
namespace {

std::optional<std::string> nonEmpty(const SearchFolders::Environment& env, const char* name)
{
    auto v = env(name);
    if (v && v->empty()) return std::nullopt;
    return v;
}

void addIfAbsolute(std::vector<std::filesystem::path>& out, const std::string& entry)
{
    if (entry.empty()) return;
    std::filesystem::path p(entry);
    if (p.is_absolute()) out.push_back(std::move(p));
}

void addList(std::vector<std::filesystem::path>& out, const std::string& list)
{
    std::size_t start = 0;
    // The <= visits the empty entry after a trailing colon; e.g. "/a::b:" adds only "/a", since
    // empty and relative entries are skipped and the last pass breaks at npos.
    while (start <= list.size()) {
        const auto colon = list.find(':', start);
        const auto end = colon == std::string::npos ? list.size() : colon;
        addIfAbsolute(out, list.substr(start, end - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
}

// A relative value counts as not set, so the default under HOME applies.
void addHome(std::vector<std::filesystem::path>& out, const SearchFolders::Environment& env, const char* variable,
             const char* underHome)
{
    const auto v = nonEmpty(env, variable);
    if (v && std::filesystem::path(*v).is_absolute()) {
        out.emplace_back(*v);
    } else if (const auto home = nonEmpty(env, "HOME")) {
        std::filesystem::path h(*home);
        if (h.is_absolute()) out.push_back(h / underHome);
    }
}

} // namespace

SearchFolders SearchFolders::fromXdg(const Environment& env)
{
    SearchFolders f;
    addHome(f.config, env, "XDG_CONFIG_HOME", ".config");
    // The default applies only when the variable is unset or empty; a set list whose entries are
    // all relative yields no system folders.
    addList(f.config, nonEmpty(env, "XDG_CONFIG_DIRS").value_or("/etc/xdg"));
    addHome(f.data, env, "XDG_DATA_HOME", ".local/share");
    addList(f.data, nonEmpty(env, "XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share"));
    return f;
}

} // namespace gyvar
