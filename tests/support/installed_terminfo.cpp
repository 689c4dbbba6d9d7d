// Walking the system's terminfo database, and curses' string capabilities.
#include "support/installed_terminfo.hpp"

#include <dirent.h>
#include <sys/stat.h>

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

#include "support/temp_files.hpp"

namespace morvant::testing {

namespace {

constexpr const char* kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

}  // namespace

std::set<std::string> installed_types() {
    std::set<std::string> types;
    for (const char* folder : kSystemFolders) {
        DIR* top = opendir(folder);
        if (top == nullptr) continue;
        while (const dirent* letter = readdir(top)) {
            if (letter->d_name[0] == '.') continue;
            const std::string sub = std::string(folder) + "/" + letter->d_name;
            DIR* inner = opendir(sub.c_str());
            if (inner == nullptr) continue;
            while (const dirent* file = readdir(inner)) {
                if (file->d_name[0] != '.') types.insert(file->d_name);
            }
            closedir(inner);
        }
        closedir(top);
    }
    return types;
}

std::string system_entry(const std::string& type) {
    for (const char* folder : kSystemFolders) {
        const std::string path = std::string(folder) + "/" + type[0] + "/" + type;
        struct stat status {};
        if (stat(path.c_str(), &status) == 0) return read_file(path);
    }
    return {};
}

const char* curses_string(const char* name) {
    const char* value = tigetstr(name);
    // curses gives (char *) -1 for a name that is no string capability, which only a cast
    // can name.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

}  // namespace morvant::testing
