// libFuzzer target: fuzz input becomes keys and pastes for an editor over small files; after
// every key the state's invariants hold (every step undone gives the page as the file held
// it), the files hold exactly what the saves asked for, a paste never answers the save prompt
// and the help gives the screen back as it found it.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "app/startup.hpp"
#include "console/backend.hpp"
#include "console/console.hpp"
#include "model/editor.hpp"
#include "model/file_access.hpp"
#include "model/invariants.hpp"
#include "screen/layout.hpp"

namespace {

using morvant::Editor;
namespace scan = console::scan;

constexpr const char* kMainFile = "data.bin";

// A FIFO beside the files, which the editor must refuse without waiting on it.
constexpr const char* kFifo = "pipe";

constexpr std::array<int, 23> kExtendedKeys = {
    scan::kF1,   scan::kF2,   scan::kF3,     scan::kF4,     scan::kF5,          scan::kF6,
    scan::kF7,   scan::kF8,   scan::kF9,     scan::kF10,    scan::kF11,         scan::kF12,
    scan::kHome, scan::kEnd,  scan::kUp,     scan::kDown,   scan::kLeft,        scan::kRight,
    scan::kPgUp, scan::kPgDn, scan::kInsert, scan::kDelete, scan::kAltBackspace};

// What a paste is made of: hex text as listings and C arrays hold it, and what breaks it.
constexpr std::string_view kPasteText = "0123456789abcdefABCDEF  ,,\r\n\t0x0XyY\x1b\x7f";

// Words worth typing into the dialogs: file names, addresses at the edges, numbers, and the
// find entry's hex pairs and text (what the seeded files hold, and what no run of pairs is).
constexpr std::array<std::string_view, 32> kWords = {
    "data.bin",   "other.bin",   "empty", "pipe", "missing", ".",     "..",  "0",
    "15",         "255",         "256",   "271",  "272",     "300",   "-1",  "65536",
    "2147483647", "99999999999", "1.5",   "-0.0", "1e38",    "nan",   "I",   "R",
    "00",         "00 00",       " 7 ",   "0x41", "41 4",    "a b c", "ba9", "\t00\t"};

// Whether this run's files may only be read: every open for writing is refused, as for a user
// without write permission.
bool g_read_only = false;

int fuzz_open(const char* name, int flags) {
    if (g_read_only && (flags & O_ACCMODE) != O_RDONLY) {
        errno = EACCES;
        return -1;
    }
    return morvant::system_open(name, flags);
}

const morvant::FileCalls kFuzzCalls{::pread, ::pwrite, ::fdatasync, ::ftruncate, fuzz_open};

constexpr std::array<std::size_t, 16> kFileLengths = {0,   1,   15,  16,  255, 256, 257,  271,
                                                      272, 273, 300, 511, 512, 700, 1000, 4096};

[[noreturn]] void fail(const char* what, const Editor& e) {
    std::fprintf(stderr,
                 "invariant broken: %s (row %d col %d hex_pos %d bank %d bank_page %d mode %s "
                 "changed %d file %s)\n",
                 what, e.cursor_row, e.cursor_col, e.hex_pos, e.bank, e.bank_page,
                 e.edit_mode == morvant::EditMode::kHex ? "hex" : "character", e.changed,
                 e.file_name.data());
    std::abort();
}

std::string read_whole(const char* name) {
    std::string bytes;
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

void write_whole(const char* name, const std::string& bytes) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    if (!bytes.empty() &&
        ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(fd);
}

// Where the editor waits for the key it asks for, told by where it placed the cursor.
enum class Context { kPage, kDialog, kAnswer };

// Hands out the fuzz input as keys that suit the place the editor reads them, and checks the
// editor before every key.
class FuzzBackend : public console::Backend {
  public:
    FuzzBackend(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    void attach(Editor& e, std::map<std::string, std::string>& shadow) {
        editor_ = &e;
        shadow_ = &shadow;
    }

    void present(const console::CellGrid& grid) override { grid_ = &grid; }
    void bell() override {}
    void wait(int /*milliseconds*/) override {}

    // While a search runs: now and then a key, Escape or Ctrl+C among them. The console holds
    // the others and hands them out itself, past hand_out(): none of them is a y that could
    // answer the save prompt, and the search they follow is not judged.
    int waiting_key() override {
        const std::uint8_t b = byte();
        if (b < 0xC0) return console::kNoWaitingKey;
        stopped_ = true;
        if (b < 0xD0) return b % 2 == 0 ? 27 : 3;
        return "0123456789abcdefnN/\r\n\x08 xZ"[b % 25];
    }

    int read_key() override {
        check();
        check_search();
        // A paste's characters go to no context: at the save prompt they answer nothing.
        if (paste_left_ > 0) {
            --paste_left_;
            if (paste_left_ == 0) return console::kPasteEnd;
            return paste_character(byte());
        }
        if (help_open_) {
            // The key that closes the help: any at all.
            help_open_ = false;
            help_closing_ = true;
            const std::uint8_t b = byte();
            return b < 0x40 ? extended(b) : key_code(byte());
        }
        if (pending_ != 0) {
            const int key = pending_;
            pending_ = 0;
            return hand_out(key);
        }
        if (word_pos_ < word_.size())
            return hand_out(static_cast<unsigned char>(word_[word_pos_++]));
        if (pos_ >= size_) return console::kEndOfInput;
        return hand_out(next_key());
    }

    /// Checks the state and every file; called before every key and once at the end.
    void check() {
        const Editor& e = *editor_;
        if (const std::string_view broken = morvant::broken_invariant(e); !broken.empty())
            fail(std::string(broken).c_str(), e);
        if (e.file_handle.read_only() && e.changed != 0) fail("a read-only page changed", e);
        // The key after the one that closed the help finds the screen as the help found it.
        if (help_closing_ && grid_ != nullptr && !(*grid_ == before_help_))
            fail("the help did not give the screen back", e);
        help_closing_ = false;
        for (const auto& [name, bytes] : *shadow_) {
            if (read_whole(name.c_str()) != bytes)
                fail(("file differs from its saves: " + name).c_str(), e);
        }
    }

  private:
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    // What the find entry's prompt shows while it is open.
    bool in_find_entry() const {
        if (grid_ == nullptr) return false;
        const std::string prompt = grid_->codes(21, 21, 6);
        return prompt.starts_with("hex: ") || prompt == "text: ";
    }

    // What the user sees: the file, the page's present cells over it; `shown` says which
    // bytes are there (the gap before a cell typed beyond the end is not).
    std::string seen_bytes(std::string& shown) const {
        const Editor& e = *editor_;
        std::string bytes = e.file_handle.valid() ? read_whole(e.file_name.data()) : "";
        shown.assign(bytes.size(), 1);
        const std::int64_t base = morvant::page_base(e);
        for (int i = 0; i < morvant::kBufferCells; ++i) {
            const std::int64_t address = base + i;
            if (morvant::cell_at(e.present, i) == 0 || address >= morvant::kAddressLimit) continue;
            const auto at = static_cast<std::size_t>(address);
            if (bytes.size() <= at) {
                bytes.resize(at + 1, '\0');
                shown.resize(at + 1, 0);
            }
            bytes[at] = static_cast<char>(morvant::cell_at(e.page_buffer, i));
            shown[at] = 1;
        }
        return bytes;
    }

    static bool match_at(const std::string& seen, const std::string& shown, std::size_t at,
                         std::string_view needle) {
        if (at + needle.size() > seen.size()) return false;
        for (std::size_t i = 0; i < needle.size(); ++i) {
            if (shown[at + i] == 0 || seen[at + i] != needle[i]) return false;
        }
        return true;
    }

    // Once a search has ended on its own and led nowhere else: "not found" means the bytes are
    // nowhere in what the user sees, any other end puts the cursor on them. A search stopped
    // by a key or followed by the save prompt is not judged.
    void check_search() {
        if (!find_ended_) return;
        if (context() == Context::kDialog && in_find_entry()) return;  // refused: still open
        find_ended_ = false;
        if (stopped_ || asked_ || context() != Context::kPage) return;
        const Editor& e = *editor_;
        const auto& pattern = e.last_search;
        if (pattern.size == 0) return;
        std::string shown;
        const std::string seen = seen_bytes(shown);
        const std::string_view needle(reinterpret_cast<const char*>(pattern.bytes.data()),
                                      pattern.size);
        if (grid_->codes(21, 21, 9) == "not found") {
            for (std::size_t at = 0; at < seen.size(); ++at) {
                if (match_at(seen, shown, at, needle)) fail("not found, but it is there", e);
            }
            return;
        }
        const auto at = static_cast<std::size_t>(morvant::cursor_address(e));
        if (!match_at(seen, shown, at, needle)) fail("found, but not at the cursor", e);
    }

    Context context() const {
        if (grid_ == nullptr) return Context::kPage;
        const int row = grid_->cursor_row();
        if (row == morvant::layout::kPromptRow) return Context::kAnswer;
        if (row >= morvant::layout::data_row(0) && row <= morvant::layout::data_row(15))
            return Context::kPage;
        return Context::kDialog;
    }

    int extended(std::uint8_t b) const {
        return console::kExtended | kExtendedKeys[b % kExtendedKeys.size()];
    }

    int next_key() {
        const std::uint8_t b = byte();
        switch (context()) {
            case Context::kPage:
                if (b < 0x50) return extended(b);
                if (b < 0xA0) return "0123456789abcdefABCDEF"[b % 22];
                if (b < 0xA2) return console::kForeignKey;
                if (b < 0xA6) return 8;  // Backspace: the undo key of hex mode
                if (b < 0xAA) return begin_paste();
                return key_code(byte());
            case Context::kAnswer: {
                constexpr std::array<int, 8> kAnswerKeys = {'y', 'Y', 'n', 'N', 13, 27, 8, 10};
                if (b < 0xC0) return kAnswerKeys[b % kAnswerKeys.size()];
                if (b < 0xC8) return begin_paste();
                if (b < 0xD0) return extended(b);
                return dialog_code(byte());
            }
            case Context::kDialog:
                if (b < 0x60) {
                    word_ = kWords[b % kWords.size()];
                    word_pos_ = 1;
                    pending_ = 13;
                    return static_cast<unsigned char>(word_[0]);
                }
                if (b < 0x90) return "0123456789-.eE"[b % 14];
                if (b < 0xA0) return " \t\r\n\x1b\x08"[b % 6];
                if (b < 0xA8) return extended(b);
                if (b < 0xAC) return begin_paste();
                return dialog_code(byte());
        }
        return 13;
    }

    static int key_code(std::uint8_t b) { return b == 0 ? 13 : b; }

    // A paste of up to 63 characters, or now and then one longer than the page takes.
    int begin_paste() {
        const std::uint8_t length = byte();
        const auto count =
            static_cast<std::size_t>((length & 0x80) != 0 ? (length & 0x7F) * 8 : length & 0x3F);
        paste_left_ = 1 + count;
        return console::kPasteBegin;
    }
    // Mostly hex text, sometimes any character; never a slash, as a typed name holds none.
    static int paste_character(std::uint8_t b) {
        if (b < 0xC0) return static_cast<unsigned char>(kPasteText[b % kPasteText.size()]);
        if (b < 0xC4) return console::kForeignKey;
        return b == '/' ? 'x' : b;
    }
    // A typed name never holds a slash, so the editor only ever opens files of its folder.
    static int dialog_code(std::uint8_t b) { return b == '/' ? 'x' : key_code(b); }

    int hand_out(int key) {
        if (key == console::kPasteBegin) {
            // What a paste does to the find entry (its Enter searches, its Escape closes the
            // box) is not followed: no search is checked until the next one typed.
            if (context() == Context::kDialog) find_ended_ = false;
            return key;
        }
        const Context where = context();
        if (where == Context::kDialog && in_find_entry()) {
            if (key == 13 || key == (console::kExtended | scan::kF8)) {
                find_ended_ = true;
                stopped_ = asked_ = false;
            } else if (key == 27) {
                // Escape closes the entry unsearched, after a refused Enter too: the search
                // that ran before it was judged then.
                find_ended_ = false;
            }
        }
        if (where == Context::kAnswer) {
            asked_ = true;
            if (!in_answer_) answer_.clear();
            in_answer_ = true;
            take_answer_key(key);
        } else {
            in_answer_ = false;
            if (where == Context::kPage && key == (console::kExtended | scan::kF2)) expect_save();
            // A search's note in the info box goes with the next key, the help's too: the
            // screen the help gives back is then one without it.
            if (where == Context::kPage && opens_help(key) && grid_ != nullptr &&
                !editor_->box_note) {
                help_open_ = true;
                before_help_ = *grid_;
            }
        }
        return key;
    }

    // F1 in either mode, ? in hex mode: the help, which the next key closes.
    bool opens_help(int key) const {
        return key == (console::kExtended | scan::kF1) ||
               (key == '?' && editor_->edit_mode == morvant::EditMode::kHex);
    }

    // Follows the answer line as the prompt edits it; only Enter ends it (Escape is one of its
    // characters), and its first character decides.
    void take_answer_key(int key) {
        if (key & console::kExtended) return;
        if (key == 13 || key == 10) {
            if (!answer_.empty() && (answer_[0] == 'y' || answer_[0] == 'Y')) expect_save();
            answer_.clear();
            in_answer_ = false;
            return;
        }
        if (key == 8) {
            if (!answer_.empty()) answer_.pop_back();
            return;
        }
        if (answer_.size() < morvant::layout::kAnswerLimit)
            answer_.push_back(static_cast<char>(key));
    }

    // The save about to run writes every present cell of the buffer at its address.
    void expect_save() {
        const Editor& e = *editor_;
        // A file that may only be read is never written: F2 and y are refused there.
        if (!e.file_handle.valid() || e.file_handle.read_only()) return;
        auto found = shadow_->find(e.file_name.data());
        if (found == shadow_->end()) fail("a save to a file outside the folder", e);
        std::string& bytes = found->second;
        const std::int64_t base = morvant::page_base(e);
        for (int i = 0; i < morvant::kBufferRows * morvant::kRowBytes; ++i) {
            const auto r = static_cast<std::size_t>(i / morvant::kRowBytes);
            const auto k = static_cast<std::size_t>(i % morvant::kRowBytes);
            const std::int64_t address = base + i;
            if (e.present[r][k] == 0 || address >= morvant::kAddressLimit) continue;
            const auto at = static_cast<std::size_t>(address);
            if (bytes.size() <= at) bytes.resize(at + 1, '\0');
            bytes[at] = static_cast<char>(e.page_buffer[r][k]);
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    const console::CellGrid* grid_ = nullptr;
    Editor* editor_ = nullptr;
    std::map<std::string, std::string>* shadow_ = nullptr;
    std::string_view word_;
    std::size_t word_pos_ = 0;
    int pending_ = 0;
    std::size_t paste_left_ = 0;  // the paste's characters still to come, and its end
    std::string answer_;
    bool in_answer_ = false;
    bool find_ended_ = false;    // a key that may end the find entry was handed out
    bool stopped_ = false;       // keys were typed while the search ran
    bool asked_ = false;         // the save prompt came after the entry
    bool help_open_ = false;     // the next key read is the help's
    bool help_closing_ = false;  // the help has just been closed
    console::CellGrid before_help_;
};

std::string seeded_bytes(std::size_t length, std::uint32_t seed) {
    std::string bytes(length, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& ch : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        ch = static_cast<char>(x >> 24);
    }
    return bytes;
}

char g_folder[] = "/tmp/morvant-fuzz-XXXXXX";

void remove_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

}  // namespace

// The target works in a folder of its own, so names typed at F9 reach only the files made
// there; corpus and artifact paths given to it must therefore be absolute.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    if (mkdtemp(g_folder) == nullptr || ::chdir(g_folder) != 0) std::abort();
    std::atexit(remove_folder);
    if (::mkfifo(kFifo, 0600) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 4096) return 0;
    std::map<std::string, std::string> shadow;
    shadow[kMainFile] = seeded_bytes(kFileLengths[data[0] % kFileLengths.size()], data[1]);
    g_read_only = (data[0] & 0x80) != 0;
    shadow["other.bin"] = seeded_bytes(300, 7);
    shadow["empty"] = {};
    for (const auto& [name, bytes] : shadow) write_whole(name.c_str(), bytes);

    FuzzBackend backend(data + 2, size - 2);
    console::Console console(backend);
    Editor editor(kFuzzCalls);
    backend.attach(editor, shadow);
    const int status = morvant::run_editor(editor, console, kMainFile);
    backend.check();
    if (status != 0 && status != morvant::kInputClosedStatus)
        fail("unexpected exit status", editor);
    if (editor.finished && editor.changed != 0) fail("left with unsaved edits", editor);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name != kFifo && shadow.count(name) == 0)
            fail(("a file was created: " + name).c_str(), editor);
    }
    return 0;
}
