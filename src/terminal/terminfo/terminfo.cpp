// The compiled terminfo format (term(5)): a header of six little-endian shorts, the names,
// the flags, the numbers, the string offsets and the string table, then perhaps an extended
// part for capabilities beyond the standard ones, with their names; and tparm's small stack
// language for the parameterised strings.
#include "terminal/terminfo/terminfo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/retry.hpp"

namespace console {
namespace {

// The standard capabilities in the order of the compiled format.
constexpr std::string_view kFlagNames =
    "bw am xsb xhp xenl eo gn hc km hs in da db mir msgr os eslok xt hz ul xon nxon mc5i chts "
    "nrrmc npc ndscr ccc bce hls xhpa crxm daisy xvpa sam cpix lpix OTbs OTns OTnc OTMT OTNL "
    "OTpt OTxr";
constexpr std::string_view kNumberNames =
    "cols it lines lm xmc pb vt wsl nlab lh lw ma wnum colors pairs ncv bufsz spinv spinh maddr "
    "mjump mcs mls npins orc orl orhi orvi cps widcs btns bitwin bitype OTug OTdC OTdN OTdB "
    "OTdT OTkn";
constexpr std::string_view kStringNames =
    "cbt bel cr csr tbc clear el ed hpa cmdch cup cud1 home civis cub1 mrcup cnorm cuf1 ll cuu1 "
    "cvvis dch1 dl1 dsl hd smacs blink bold smcup smdc dim smir invis prot rev smso smul ech "
    "rmacs sgr0 rmcup rmdc rmir rmso rmul flash ff fsl is1 is2 is3 if ich1 il1 ip kbs ktbc kclr "
    "kctab kdch1 kdl1 kcud1 krmir kel ked kf0 kf1 kf10 kf2 kf3 kf4 kf5 kf6 kf7 kf8 kf9 khome "
    "kich1 kil1 kcub1 kll knp kpp kcuf1 kind kri khts kcuu1 rmkx smkx lf0 lf1 lf10 lf2 lf3 lf4 "
    "lf5 lf6 lf7 lf8 lf9 rmm smm nel pad dch dl cud ich indn il cub cuf rin cuu pfkey pfloc pfx "
    "mc0 mc4 mc5 rep rs1 rs2 rs3 rf rc vpa sc ind ri sgr hts wind ht tsl uc hu iprog ka1 ka3 "
    "kb2 kc1 kc3 mc5p rmp acsc pln kcbt smxon rmxon smam rmam xonc xoffc enacs smln rmln kbeg "
    "kcan kclo kcmd kcpy kcrt kend kent kext kfnd khlp kmrk kmsg kmov knxt kopn kopt kprv kprt "
    "krdo kref krfr krpl krst kres ksav kspd kund kBEG kCAN kCMD kCPY kCRT kDC kDL kslt kEND "
    "kEOL kEXT kFND kHLP kHOM kIC kLFT kMSG kMOV kNXT kOPT kPRV kPRT kRDO kRPL kRIT kRES kSAV "
    "kSPD kUND rfi kf11 kf12 kf13 kf14 kf15 kf16 kf17 kf18 kf19 kf20 kf21 kf22 kf23 kf24 kf25 "
    "kf26 kf27 kf28 kf29 kf30 kf31 kf32 kf33 kf34 kf35 kf36 kf37 kf38 kf39 kf40 kf41 kf42 kf43 "
    "kf44 kf45 kf46 kf47 kf48 kf49 kf50 kf51 kf52 kf53 kf54 kf55 kf56 kf57 kf58 kf59 kf60 kf61 "
    "kf62 kf63 el1 mgc smgl smgr fln sclk dclk rmclk cwin wingo hup dial qdial tone pulse hook "
    "pause wait u0 u1 u2 u3 u4 u5 u6 u7 u8 u9 op oc initc initp scp setf setb cpi lpi chr cvr "
    "defc swidm sdrfq sitm slm smicm snlq snrmq sshm ssubm ssupm sum rwidm ritm rlm rmicm rshm "
    "rsubm rsupm rum mhpa mcud1 mcub1 mcuf1 mvpa mcuu1 porder mcud mcub mcuf mcuu scs smgb smgbp "
    "smglp smgrp smgt smgtp sbim scsd rbim rcsd subcs supcs docr zerom csnm kmous minfo reqmp "
    "getm setaf setab pfxl devt csin s0ds s1ds s2ds s3ds smglr smgtb birep binel bicr colornm "
    "defbi endbi setcolor slines dispc smpch rmpch smsc rmsc pctrm scesc scesa ehhlm elhlm "
    "elohlm erhlm ethlm evhlm sgr1 slength OTi2 OTrs OTnl OTbc OTko OTma OTG2 OTG3 OTG1 OTG4 "
    "OTGR OTGL OTGU OTGD OTGH OTGV OTGC meml memu box1";

constexpr int kLegacyMagic = 0432;  // numbers of 16 bits
constexpr int kWideMagic = 01036;   // numbers of 32 bits
// Larger than any entry tic writes.
constexpr std::size_t kMostBytes = 1 << 16;

constexpr std::size_t count_names(std::string_view names) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), ' ')) + 1;
}

// A list of names split and sorted at compile time, for a binary search by name. Each name is
// kept as its place in the list's text, not as a pointer: the table then needs no relocation
// when the program is loaded, and stays in read-only pages shared with the file.
template <const std::string_view& kNames>
struct NameIndex {
    struct Name {
        std::uint16_t offset = 0;
        std::uint8_t length = 0;
        std::uint16_t index = 0;
    };
    static constexpr std::size_t kCount = count_names(kNames);
    std::array<Name, kCount> sorted{};

    static constexpr std::string_view text(const Name& name) {
        return kNames.substr(name.offset, name.length);
    }

    constexpr NameIndex() {
        static_assert(kNames.size() <= UINT16_MAX && kCount <= UINT16_MAX);
        std::size_t start = 0;
        for (std::size_t count = 0; count < kCount; ++count) {
            const std::size_t end = std::min(kNames.find(' ', start), kNames.size());
            sorted[count] = {static_cast<std::uint16_t>(start),
                             static_cast<std::uint8_t>(end - start),
                             static_cast<std::uint16_t>(count)};
            start = end + 1;
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const Name& a, const Name& b) { return text(a) < text(b); });
    }

    // The position of `name` in the list, or -1.
    int find(std::string_view name) const {
        const auto at =
            std::lower_bound(sorted.begin(), sorted.end(), name,
                             [](const Name& a, std::string_view b) { return text(a) < b; });
        return at != sorted.end() && text(*at) == name ? at->index : -1;
    }
};

constexpr NameIndex<kFlagNames> kFlags;
constexpr NameIndex<kNumberNames> kNumbers;
constexpr NameIndex<kStringNames> kStrings;
static_assert(count_names(kFlagNames) == 44 && count_names(kNumberNames) == 39 &&
              count_names(kStringNames) == 414);

// tparm's variables A..Z keep their values from one use to the next, as in curses, until
// another entry is taken.
// Only a regular file is an entry. It is opened without blocking: a FIFO (or a device) put
// in the search path would otherwise hold the open until a writer came, with the terminal
// still the user's; so opened, it is seen for what it is and passed over.
bool read_file(const std::string& path, std::vector<char>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
              static_cast<std::size_t>(status.st_size) <= kMostBytes;
    if (ok) {
        out.resize(static_cast<std::size_t>(status.st_size));
        std::size_t got = 0;
        while (ok && got < out.size()) {
            const ssize_t count = sys::retry_interrupted(
                [&] { return ::read(fd, out.data() + got, out.size() - got); });
            if (count > 0) {
                got += static_cast<std::size_t>(count);
            } else {
                ok = false;
            }
        }
    }
    ::close(fd);
    return ok;
}

bool is_folder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The folders to look in, in the order curses looks.
std::vector<std::string> search_folders() {
    std::vector<std::string> folders;
    if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') {
        folders.emplace_back(own);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back(std::string(home) + "/.terminfo");
    }
    const std::string_view system[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    const auto add_system = [&] {
        for (const std::string_view folder : system) folders.emplace_back(folder);
    };
    if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr && *dirs != '\0') {
        std::string_view list = dirs;
        for (;;) {
            const std::size_t end = list.find(':');
            const std::string_view folder = list.substr(0, end);
            if (folder.empty()) {
                add_system();
            } else {
                folders.emplace_back(folder);
            }
            if (end == std::string_view::npos) break;
            list.remove_prefix(end + 1);
        }
    } else {
        add_system();
    }
    return folders;
}

}  // namespace

Terminfo::Problem Terminfo::load(std::string_view type) {
    // A name that could leave the folder is no terminal type.
    if (type.empty() || type.find('/') != std::string_view::npos || type == "." || type == "..") {
        return Problem::kNoEntry;
    }
    // The folder's other name for the first letter: its code in two hexadecimal digits.
    constexpr std::string_view kHexDigits = "0123456789abcdef";
    const auto letter_code = static_cast<unsigned char>(type.front());
    const char hex[3] = {kHexDigits[letter_code >> 4], kHexDigits[letter_code & 15], '\0'};
    bool any_folder = false;
    for (const std::string& folder : search_folders()) {
        bool first = true;
        for (const std::string_view letter :
             {std::string_view(&type.front(), 1), std::string_view(hex, 2)}) {
            // A folder that is not there holds no entry under either name: one look at it
            // saves the second open.
            if (!first && !is_folder(folder)) break;
            if (!first) any_folder = true;
            first = false;
            std::string path = folder;
            path += '/';
            path += letter;
            path += '/';
            path += type;
            std::vector<char> bytes;
            if (read_file(path, bytes) && parse(std::string_view(bytes.data(), bytes.size()))) {
                return Problem::kNone;
            }
        }
    }
    return any_folder ? Problem::kNoEntry : Problem::kNoDatabase;
}

bool Terminfo::parse(std::string_view bytes) {
    file_.assign(bytes.begin(), bytes.end());
    if (!parse_file()) {
        file_.clear();
        return false;
    }
    return true;
}

int Terminfo::short_at(std::size_t at) const {
    return static_cast<std::int16_t>(static_cast<unsigned char>(file_[at]) |
                                     static_cast<unsigned char>(file_[at + 1]) << 8);
}

bool Terminfo::parse_file() {
    has_extended_ = false;
    if (file_.size() < 12) return false;
    const int magic = short_at(0);
    if (magic != kLegacyMagic && magic != kWideMagic) return false;
    wide_numbers_ = magic == kWideMagic;
    std::size_t end = 0;
    if (!parse_standard(end)) return false;
    parse_extended(end);
    return true;
}

bool Terminfo::parse_standard(std::size_t& end) {
    const std::size_t number_size = wide_numbers_ ? 4 : 2;
    const int name_size = short_at(2);
    Section s;
    s.flag_count = short_at(4);
    s.number_count = short_at(6);
    s.string_count = short_at(8);
    const int table_size = short_at(10);
    if (name_size < 0 || s.flag_count < 0 || s.number_count < 0 || s.string_count < 0 ||
        table_size < 0) {
        return false;
    }
    s.table_size = static_cast<std::size_t>(table_size);
    std::size_t at = 12 + static_cast<std::size_t>(name_size);
    s.flags = at;
    at += static_cast<std::size_t>(s.flag_count);
    at += at % 2;  // numbers start on an even byte
    s.numbers = at;
    at += static_cast<std::size_t>(s.number_count) * number_size;
    s.strings = at;
    at += static_cast<std::size_t>(s.string_count) * 2;
    s.table = at;
    at += s.table_size;
    if (at > file_.size()) return false;
    standard_ = s;
    end = at;
    return true;
}

void Terminfo::parse_extended(std::size_t at) {
    // Five more shorts, then the same layout as the standard part, then the offsets of the
    // names of every extended capability.
    const std::size_t number_size = wide_numbers_ ? 4 : 2;
    at += at % 2;
    if (at + 10 > file_.size()) return;
    Section e;
    e.flag_count = short_at(at);
    e.number_count = short_at(at + 2);
    e.string_count = short_at(at + 4);
    const int extended_table = short_at(at + 8);
    if (e.flag_count < 0 || e.number_count < 0 || e.string_count < 0 || extended_table < 0) {
        return;
    }
    at += 10;
    e.flags = at;
    at += static_cast<std::size_t>(e.flag_count);
    at += at % 2;
    e.numbers = at;
    at += static_cast<std::size_t>(e.number_count) * number_size;
    e.strings = at;
    at += static_cast<std::size_t>(e.string_count) * 2;
    extended_names_ = at;
    at += static_cast<std::size_t>(e.flag_count + e.number_count + e.string_count) * 2;
    e.table = at;
    e.table_size = static_cast<std::size_t>(extended_table);
    if (at + e.table_size > file_.size()) return;
    extended_ = e;
    has_extended_ = true;
    extended_names_table_ = end_of_values(e);
}

std::size_t Terminfo::end_of_values(const Section& e) const {
    // A value ends at the first zero byte from its start, so of the values that end inside
    // the table the one that starts last ends last: one pass over the offsets and one scan of
    // the table find it, however many strings the entry claims and however long they run.
    const char* table = file_.data() + e.table;
    const void* last_zero = memrchr(table, '\0', e.table_size);
    if (last_zero == nullptr) return 0;
    const auto limit = static_cast<const char*>(last_zero) - table;
    int latest = -1;
    for (int i = 0; i < e.string_count; ++i) {
        const int offset = short_at(e.strings + static_cast<std::size_t>(i) * 2);
        if (offset <= limit && offset > latest) latest = offset;
    }
    if (latest < 0) return 0;
    return static_cast<std::size_t>(latest) + std::strlen(table + latest) + 1;
}

int Terminfo::number_at(std::size_t at) const {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(file_[at + i]));
    };
    if (wide_numbers_) {
        return static_cast<int>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    }
    return static_cast<std::int16_t>(byte(0) | byte(1) << 8);
}

const char* Terminfo::string_at(const Section& section, int index) const {
    if (index < 0 || index >= section.string_count) return nullptr;
    const std::size_t at = section.strings + static_cast<std::size_t>(index) * 2;
    const int offset = short_at(at);
    if (offset < 0 || static_cast<std::size_t>(offset) >= section.table_size) return nullptr;
    const char* start = file_.data() + section.table + static_cast<std::size_t>(offset);
    // Only a string that ends inside the table.
    const std::size_t room = section.table_size - static_cast<std::size_t>(offset);
    return std::memchr(start, '\0', room) != nullptr ? start : nullptr;
}

int Terminfo::extended_index(std::string_view name, int kind) const {
    if (!has_extended_) return -1;
    const Section& e = extended_;
    // The names follow the string values in the table.
    const std::size_t names = extended_names_table_;
    const int first = kind == 0 ? 0 : kind == 1 ? e.flag_count : e.flag_count + e.number_count;
    const int count = kind == 0 ? e.flag_count : kind == 1 ? e.number_count : e.string_count;
    for (int i = 0; i < count; ++i) {
        const std::size_t at = extended_names_ + static_cast<std::size_t>(first + i) * 2;
        const int offset = short_at(at);
        if (offset < 0 || names + static_cast<std::size_t>(offset) >= e.table_size) continue;
        const char* text = file_.data() + e.table + names + static_cast<std::size_t>(offset);
        const std::size_t room = e.table_size - names - static_cast<std::size_t>(offset);
        // No more of a name is read than the one looked for and its end, so names that run on
        // through the table cost no more than short ones.
        if (room > name.size() && std::memcmp(text, name.data(), name.size()) == 0 &&
            text[name.size()] == '\0') {
            return i;
        }
    }
    return -1;
}

bool Terminfo::flag(std::string_view name) const {
    if (file_.empty()) return false;
    const int index = kFlags.find(name);
    if (index >= 0) {
        return index < standard_.flag_count &&
               file_[standard_.flags + static_cast<std::size_t>(index)] == 1;
    }
    const int extended = extended_index(name, 0);
    return extended >= 0 && file_[extended_.flags + static_cast<std::size_t>(extended)] == 1;
}

int Terminfo::number(std::string_view name) const {
    if (file_.empty()) return -1;
    const std::size_t size = wide_numbers_ ? 4 : 2;
    int value = -1;
    const int index = kNumbers.find(name);
    if (index >= 0) {
        if (index < standard_.number_count) {
            value = number_at(standard_.numbers + static_cast<std::size_t>(index) * size);
        }
    } else if (const int extended = extended_index(name, 1); extended >= 0) {
        value = number_at(extended_.numbers + static_cast<std::size_t>(extended) * size);
    }
    return value < 0 ? -1 : value;
}

const char* Terminfo::string(std::string_view name) const {
    if (file_.empty()) return nullptr;
    const int index = kStrings.find(name);
    if (index >= 0) return string_at(standard_, index);
    return string_at(extended_, extended_index(name, 2));
}

namespace {

// The operators that pop two numbers and push one.
constexpr std::string_view kBinaryOperators = "+-*/m&|^=<>AO";
// The widest width or precision a conversion takes: no terminal needs more than two digits,
// and a hostile %999999999d would cost seconds of formatting and a gigabyte of text.
constexpr int kMostWidth = 999;

// tparm's machine: a stack of numbers, the parameters and the variables a..z, A..Z.
class Machine {
  public:
    Machine(std::initializer_list<int> params, TparmStatics& statics) : static_(statics) {
        std::size_t i = 0;
        for (const int p : params) {
            if (i < params_.size()) params_[i++] = p;
        }
        count_ = i;
    }

    std::string run(const char* format) {
        std::string out = expand(format);
        // The result is a C string for curses: a byte 0 (of a %c of 256, say) ends it.
        out.resize(std::strlen(out.c_str()));
        return out;
    }

  private:
    std::string expand(const char* format) {
        // A string without %p takes its parameters in order from the stack, as termcap did.
        if (std::strstr(format, "%p") == nullptr) {
            for (std::size_t i = count_; i > 0; --i) push(params_[i - 1]);
        }
        std::string out;
        // Each step consumes at least one character and nothing goes back, so the work is
        // bounded by the length of the format and of the result.
        for (const char* p = format; *p != '\0'; ++p) {
            if (*p != '%') {
                out += *p;
            } else {
                p = step(p, out);
            }
            // A move or a colour takes tens of bytes; a result cut short would leave the
            // terminal in the middle of a sequence, so a longer one gives none.
            if (out.size() > kMostTparmResult) return {};
        }
        return out;
    }

    void push(int value) {
        if (depth_ < stack_.size()) stack_[depth_++] = value;
    }
    int pop() { return depth_ > 0 ? stack_[--depth_] : 0; }

    // A % sequence that the format ends in the middle of, from its % at `percent` up to the
    // end at `end`: it goes out as the text it is, and nothing past the end is read. Gives
    // its last character.
    static const char* unfinished(const char* percent, const char* end, std::string& out) {
        out.append(percent, static_cast<std::size_t>(end - percent));
        return end - 1;
    }

    // One % sequence, its % at `percent`; gives its last character.
    const char* step(const char* percent, std::string& out) {
        const char* p = percent + 1;
        if (*p == '\0') return unfinished(percent, p, out);
        if (operate(*p, out)) return p;
        switch (*p) {
            case 'p':
                if (p[1] == '\0') return unfinished(percent, p + 1, out);
                if (p[1] >= '1' && p[1] <= '9') {
                    push(params_[static_cast<std::size_t>(p[1] - '1')]);
                    return p + 1;
                }
                return p;
            case 'P':
            case 'g':
                if (p[1] == '\0') return unfinished(percent, p + 1, out);
                return set_or_get(p);
            case '\'':
                if (p[1] == '\0') return unfinished(percent, p + 1, out);
                if (p[2] == '\0') return unfinished(percent, p + 2, out);
                push(static_cast<unsigned char>(p[1]));
                return p[2] == '\'' ? p + 2 : p + 1;
            case '{':
                return constant(percent, out);
            case 't':
                if (pop() == 0) return skip(p + 1, true);
                return p;
            case 'e':
                return skip(p + 1, false);
            default:
                return format_number(percent, out);
        }
    }

    // The % sequences of one character that work on the stack or write: false for any other.
    bool operate(char op, std::string& out) {
        if (kBinaryOperators.find(op) != std::string_view::npos) {
            const int b = pop();
            const int a = pop();
            push(binary(op, a, b));
            return true;
        }
        switch (op) {
            case '%':
                out += '%';
                return true;
            case 'c': {
                // As curses does, a zero byte goes out as 0200, which ends no string.
                const int value = pop();
                out += static_cast<char>(value == 0 ? 0200 : value);
                return true;
            }
            case 'l':
                pop();
                push(0);
                return true;
            case 'i':
                ++params_[0];
                ++params_[1];
                return true;
            case '!':
                push(!pop());
                return true;
            case '~':
                push(~pop());
                return true;
            case '?':
            case ';':
                return true;
            default:
                return false;
        }
    }

    // %P and %g with the variable's name after them: pop into it, or push its value.
    const char* set_or_get(const char* p) {
        int* variable = variable_for(p[1]);
        if (variable == nullptr) return p;
        if (*p == 'P') {
            *variable = pop();
        } else {
            push(*variable);
        }
        return p + 1;
    }

    // The decimal number at `p` (its digits, of which `digits` counts the ones read), moving
    // `p` past it; a number too large for an int (only a broken or hostile entry has one)
    // stops at the largest.
    static int decimal(const char*& p, int* digits = nullptr) {
        int value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            const int digit = *p - '0';
            value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
            if (digits != nullptr) ++*digits;
        }
        return value;
    }

    // %{nn}: a decimal constant, perhaps negative.
    const char* constant(const char* percent, std::string& out) {
        const char* q = percent + 2;
        const bool negative = *q == '-';
        if (negative) ++q;
        const int value = decimal(q);
        if (*q == '\0') return unfinished(percent, q, out);
        push(negative ? -value : value);
        return *q == '}' ? q : q - 1;
    }

    static int binary(char op, int a, int b) {
        switch (op) {
            case '+':
                return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
            case '-':
                return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
            case '*':
                return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
            case '/':
                return b == 0 || (a == INT32_MIN && b == -1) ? 0 : a / b;
            case 'm':
                return b == 0 || (a == INT32_MIN && b == -1) ? 0 : a % b;
            case '&':
                return a & b;
            case '|':
                return a | b;
            case '^':
                return a ^ b;
            case '=':
                return a == b;
            case '<':
                return a < b;
            case '>':
                return a > b;
            case 'A':
                return a != 0 && b != 0;
            case 'O':
                return a != 0 || b != 0;
            default:
                return 0;
        }
    }

    int* variable_for(char name) {
        if (name >= 'a' && name <= 'z') return &dynamic_[static_cast<std::size_t>(name - 'a')];
        if (name >= 'A' && name <= 'Z') return &static_[static_cast<std::size_t>(name - 'A')];
        return nullptr;
    }

    // Past a false %t to its %e or %; (`to_else`), or past a %e to its %;, minding nested %?.
    // Gives the position of the last character consumed.
    static const char* skip(const char* p, bool to_else) {
        int level = 0;
        for (; *p != '\0'; ++p) {
            if (*p != '%') continue;
            ++p;
            if (*p == '\0') return p - 1;
            if (*p == '?') {
                ++level;
            } else if (*p == ';') {
                if (level == 0) return p;
                --level;
            } else if (*p == 'e' && level == 0 && to_else) {
                return p;
            }
        }
        return p - 1;
    }

    // %[[:]flags][width[.precision]][doxXs], its % at `percent`.
    const char* format_number(const char* percent, std::string& out) {
        const char* p = percent + 1;
        if (*p == ':') ++p;
        // Each flag once, however often the entry repeats it.
        std::string conversion_text = "%";
        for (; *p == '-' || *p == '+' || *p == '#' || *p == ' '; ++p) {
            if (conversion_text.find(*p) == std::string::npos) conversion_text += *p;
        }
        if (*p == '0') conversion_text += '0';
        int width_digits = 0;
        const int width = decimal(p, &width_digits);
        int precision_digits = 0;
        int precision = 0;
        const bool has_precision = *p == '.';
        if (has_precision) {
            ++p;
            precision = decimal(p, &precision_digits);
        }
        const char conversion = *p;
        if (conversion == '\0') return unfinished(percent, p, out);
        if (conversion == 's') {
            pop();  // a number where a string belongs shows nothing
            return p;
        }
        if (conversion != 'd' && conversion != 'o' && conversion != 'x' && conversion != 'X') {
            return p;
        }
        // The plain forms, which most entries use, without the C library's printf: its
        // first use maps some 250 KiB of the library (the locale's tables with it).
        if (conversion_text.size() == 1 && width_digits == 0 && !has_precision) {
            append_plain(conversion, pop(), out);
            return p;
        }
        // A width or precision beyond the widest is no terminal's: the number goes out
        // without it.
        if (width_digits > 0 && width <= kMostWidth) conversion_text += std::to_string(width);
        if (has_precision && precision <= kMostWidth) {
            conversion_text += '.';
            conversion_text += std::to_string(precision);
        }
        conversion_text += conversion;
        // Room for the widest: the digits, a sign or the 0x of %#x, and the end.
        std::array<char, kMostWidth + 8> text{};
        const int length = std::snprintf(text.data(), text.size(), conversion_text.c_str(), pop());
        if (length > 0) {
            out.append(text.data(),
                       std::min<std::size_t>(static_cast<std::size_t>(length), text.size() - 1));
        }
        return p;
    }

    // %d, %o, %x or %X of `value`, as printf writes them: the last three of its bits as an
    // unsigned number.
    static void append_plain(char conversion, int value, std::string& out) {
        std::array<char, 16> digits{};
        char* const first = digits.data();
        char* const last = first + digits.size();
        const std::to_chars_result written =
            conversion == 'd' ? std::to_chars(first, last, value)
                              : std::to_chars(first, last, static_cast<unsigned>(value),
                                              conversion == 'o' ? 8 : 16);
        for (char* at = first; at < written.ptr; ++at) {
            if (conversion == 'X' && *at >= 'a' && *at <= 'f')
                *at = static_cast<char>(*at - 'a' + 'A');
        }
        out.append(first, written.ptr);
    }

    std::array<int, 9> params_{};
    std::size_t count_ = 0;
    std::array<int, 20> stack_{};
    std::size_t depth_ = 0;
    std::array<int, 26> dynamic_{};
    TparmStatics& static_;
};

}  // namespace

std::string tparm(const char* format, std::initializer_list<int> params, TparmStatics& statics) {
    if (format == nullptr) return {};
    return Machine(params, statics).run(format);
}

std::string tparm(const char* format, std::initializer_list<int> params) {
    TparmStatics statics{};
    return tparm(format, params, statics);
}

}  // namespace console
