// Reads key sequences out of the terminfo database; kept apart because <term.h> defines
// macros (lines, columns, ...) that would clash with ordinary names elsewhere.
#include "terminal_keys.hpp"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <stdexcept>

namespace e2e {
namespace {

// The string capability `name` of the loaded entry, or empty when the entry lacks it.
std::string capability(const char* name) {
    const char* value = tigetstr(name);
    // curses gives (char *) -1 for a name that is no string capability, which only a cast
    // can name.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

// The keys of the loaded entry, the missing ones in a common form.
void read_keys(KeyMap& keys) {
    const char* const function_caps[] = {"kf1", "kf2", "kf3", "kf4", "kf5",
                                         "kf6", "kf7", "kf8", "kf9", "kf10"};
    for (int n = 1; n <= 10; ++n) {
        keys.f[static_cast<std::size_t>(n)] = capability(function_caps[n - 1]);
        if (keys.f[static_cast<std::size_t>(n)].empty()) {
            keys.f[static_cast<std::size_t>(n)] = std::string("\x1b") + "1234567890"[n - 1];
            keys.substituted.push_back(std::string("F") + std::to_string(n) + " as Alt+digit");
        }
    }
    keys.home = capability("khome");
    keys.end = capability("kend");
    keys.up = capability("kcuu1");
    keys.down = capability("kcud1");
    keys.left = capability("kcub1");
    keys.right = capability("kcuf1");
    keys.page_up = capability("kpp");
    keys.page_down = capability("knp");
    if (keys.home.empty()) {
        keys.home = "\x1b[1~";
        keys.substituted.push_back("Home as ESC [ 1 ~");
    }
    if (keys.end.empty()) {
        keys.end = "\x1b[4~";
        keys.substituted.push_back("End as ESC [ 4 ~");
    }
}

// The entry of one terminal type as curses' current terminal while it lives; the one before
// it comes back afterwards.
class LoadedEntry {
  public:
    explicit LoadedEntry(const std::string& term) : previous_(cur_term) {
        const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        int error = 0;
        loaded_ = setupterm(term.c_str(), fd, &error) == OK;
        ::close(fd);
    }
    ~LoadedEntry() {
        if (!loaded_) return;
        TERMINAL* const loaded_term = cur_term;
        set_curterm(previous_);
        del_curterm(loaded_term);
    }
    LoadedEntry(const LoadedEntry&) = delete;
    LoadedEntry& operator=(const LoadedEntry&) = delete;
    bool loaded() const { return loaded_; }

  private:
    TERMINAL* previous_;
    bool loaded_ = false;
};

}  // namespace

std::string terminfo_string(const std::string& term, const char* name) {
    const LoadedEntry entry(term);
    return entry.loaded() ? capability(name) : std::string();
}

std::optional<KeyMap> terminfo_keys(const std::string& term) {
    KeyMap keys;
    {
        const LoadedEntry entry(term);
        if (!entry.loaded()) return std::nullopt;
        read_keys(keys);
    }
    for (const std::string* key :
         {&keys.up, &keys.down, &keys.left, &keys.right, &keys.page_up, &keys.page_down}) {
        if (key->empty()) throw std::runtime_error(term + " lacks a cursor or page key");
    }
    return keys;
}

const KeyMap& xterm_keys() {
    static const KeyMap keys = *terminfo_keys("xterm-256color");
    return keys;
}

}  // namespace e2e
