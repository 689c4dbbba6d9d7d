// The terminfo reader: every installed entry read as curses reads it, tparm as curses works it
// out, the places an entry is looked for in their order, and files that are no entry.
#include "terminal/terminfo/terminfo.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/environment.hpp"
#include "support/installed_terminfo.hpp"
#include "support/temp_files.hpp"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace console {
namespace {

using morvant::testing::curses_string;
using morvant::testing::installed_types;
using morvant::testing::system_entry;
using morvant::testing::TempDir;

std::string show(const char* s) {
    return s == nullptr ? "(none)" : "\"" + std::string(s) + "\"";
}

TEST(Terminfo, EveryInstalledEntryReadsAsCursesReadsIt) {
    const std::set<std::string> types = installed_types();
    ASSERT_GT(types.size(), 10u) << "no terminfo database to compare with";
    // Extended capabilities that common entries have.
    const char* extended[] = {"Ss", "Se", "XM", "Tc", "RGB", "Smulx", "kDC3", "kUP5", "Ms", "E3",
                              "TS", "AX", "U8", "BD", "BE",  "PS",    "PE",   "Sync", "xm"};
    // The parameterised strings the editor works out, with parameters around their ranges.
    const char* parameterised[] = {"cup", "cuf", "hpa", "setaf", "setab", "setf", "setb"};
    const int values[] = {0, 1, 7, 9, 15, 16, 24, 79, 99, 100, 145, 255};
    int compared = 0;
    for (const std::string& type : types) {
        Terminfo ours;
        ASSERT_EQ(ours.load(type), Terminfo::Problem::kNone) << type;
        // curses refuses generic types and hardcopy terminals.
        if (ours.flag("gn") || ours.flag("hc")) continue;
        int status = 0;
        ASSERT_EQ(setupterm(type.c_str(), -1, &status), OK) << type;
        for (int i = 0; boolnames[i] != nullptr; ++i) {
            EXPECT_EQ(ours.flag(boolnames[i]), tigetflag(boolnames[i]) > 0)
                << type << " " << boolnames[i];
        }
        for (int i = 0; numnames[i] != nullptr; ++i) {
            // curses puts the window's size into these.
            if (std::strcmp(numnames[i], "cols") == 0 || std::strcmp(numnames[i], "lines") == 0) {
                continue;
            }
            EXPECT_EQ(ours.number(numnames[i]), std::max(-1, tigetnum(numnames[i])))
                << type << " " << numnames[i];
        }
        for (int i = 0; strnames[i] != nullptr; ++i) {
            EXPECT_EQ(show(ours.string(strnames[i])), show(curses_string(strnames[i])))
                << type << " " << strnames[i];
        }
        for (const char* name : extended) {
            EXPECT_EQ(show(ours.string(name)), show(curses_string(name))) << type << " " << name;
            EXPECT_EQ(ours.flag(name), tigetflag(name) > 0) << type << " " << name;
            EXPECT_EQ(ours.number(name), std::max(-1, tigetnum(name))) << type << " " << name;
        }
        // The static variables of this terminal's strings, as curses keeps them for it.
        TparmStatics statics{};
        for (const char* name : parameterised) {
            const char* format = curses_string(name);
            if (format == nullptr) continue;
            for (const int a : values) {
                for (const int b : {0, 9, 79}) {
                    const char* theirs = tiparm(format, a, b);
                    ASSERT_NE(theirs, nullptr) << type << " " << name;
                    EXPECT_EQ(tparm(format, {a, b}, statics), theirs)
                        << type << " " << name << "(" << a << ", " << b << ")";
                }
            }
        }
        del_curterm(cur_term);
        cur_term = nullptr;
        if (HasFailure()) break;
        ++compared;
    }
    RecordProperty("compared", compared);
}

struct TparmCase {
    const char* name;
    const char* format;
    std::vector<int> params;
    std::string expected;
};

void PrintTo(const TparmCase& c, std::ostream* os) {
    *os << c.name;
}

class Tparm : public ::testing::TestWithParam<TparmCase> {};

TEST_P(Tparm, WorksOutTheString) {
    const TparmCase& c = GetParam();
    std::string got;
    switch (c.params.size()) {
        case 0:
            got = tparm(c.format, {});
            break;
        case 1:
            got = tparm(c.format, {c.params[0]});
            break;
        default:
            got = tparm(c.format, {c.params[0], c.params[1]});
            break;
    }
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Tparm,
    ::testing::Values(
        TparmCase{"AnsiCursor", "\x1b[%i%p1%d;%p2%dH", {4, 9}, "\x1b[5;10H"},
        TparmCase{"Widths", "%p1%03d|%p1%x|%p1%X|%p1%o|%p1%:-4d|", {42}, "042|2a|2A|52|42  |"},
        TparmCase{"NestedConditions",
                  "%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;",
                  {12},
                  "94"},
        TparmCase{"ElseOfAFalseTest", "%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;", {130}, "38;5;130"},
        TparmCase{"Arithmetic",
                  "%p1%p2%+%d %p1%p2%*%d %p1%p2%/%d %p1%p2%m%d %p1%{0}%/%d",
                  {7, 2},
                  "9 14 3 1 0"},
        TparmCase{"LogicAndBits",
                  "%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d %p1%!%d %p1%~%d",
                  {6, 3},
                  "2 7 5 0 -7"},
        TparmCase{"CharacterConstantAndVariables", "%'A'%p1%+%c%p2%Pa%ga%ga%+%d", {2, 5}, "C10"},
        TparmCase{"ZeroCharacterIsOctal200", "%p1%c", {0}, "\200"},
        // Without %p the parameters come off the stack in order, as in termcap strings.
        TparmCase{"TermcapOrder", "\x1b[%d;%dH", {3, 4}, "\x1b[3;4H"},
        TparmCase{"PercentSign", "100%%", {}, "100%"},
        // A broken entry's constant beyond an int stops at the largest one.
        TparmCase{"ConstantBeyondAnInt",
                  "%{99999999999}%d %{-99999999999}%d",
                  {},
                  "2147483647 -2147483647"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Capabilities that a broken or hostile entry may hold. Each format is given to tparm in a
// heap block of exactly its size, as the reader's table holds the last string of an entry, so
// that a read past its end is caught by the address sanitizer.
struct HostileCase {
    const char* name;
    std::string format;
    std::string expected;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileTparm : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileTparm, GivesABoundedResultAndReadsNothingPastTheEnd) {
    const HostileCase& c = GetParam();
    const auto exact = std::make_unique<char[]>(c.format.size() + 1);
    std::memcpy(exact.get(), c.format.c_str(), c.format.size() + 1);
    EXPECT_EQ(tparm(exact.get(), {42, 7}), c.expected);
}

const HostileCase kHostileCases[] = {
    // A % that the string ends in the middle of goes out as the text it is.
    {"CutShortWidth", "\x1b[%p1%5", "\x1b[%5"},
    {"CutShortFlag", "%p1%#", "%#"},
    {"CutShortColon", "%p1%:", "%:"},
    {"CutShortPrecision", "%p1%.", "%."},
    {"CutShortColonFlag", "%p1%:-", "%:-"},
    {"CutShortWidthAndPrecision", "%p1%:-3.2", "%:-3.2"},
    {"LonePercent", "100%", "100%"},
    {"CutShortParameter", "%p", "%p"},
    {"CutShortVariable", "%p1%P", "%P"},
    {"CutShortCharacter", "%'", "%'"},
    {"CharacterWithoutItsQuote", "%'a", "%'a"},
    {"CutShortConstant", "%{12", "%{12"},
    {"CutShortNegativeConstant", "%{-", "%{-"},
    {"CutShortCondition", "%p1%?%p1%t", ""},
    // The widest width and precision are taken; a wider one is no terminal's, and the number
    // goes out without it.
    {"WidestWidth", "%p2%999d|", std::string(998, ' ') + "7|"},
    {"WidestPrecision", "%p1%.999x|", std::string(997, '0') + "2a|"},
    {"FirstWidthTooWide", "%p2%1000d", "7"},
    {"HugeWidth", "\x1b[%i%p1%999999999d;%p2%dH", "\x1b[43;8H"},
    {"HugePrecision", "\x1b[%i%p1%.999999999d;%p2%dH", "\x1b[43;8H"},
    {"HugeZeroPaddedWidth", "%p1%0999999999d", "42"},
    {"WidthBeyondAnInt", "%p1%99999999999999999999X", "2A"},
    {"HugeWidthAndPrecision", "%p1%:-1000.1000o|", "52|"},
    {"RepeatedFlags", "%p2%:" + std::string(5000, '-') + "3d|", "7  |"},
    // A result longer than any terminal's sequence is none.
    {"ResultBeyondTheLongest", "%p1%999d%p2%999d", ""},
    {"TextBeyondTheLongest", std::string(2000, 'x') + "%p1%d", ""},
};

INSTANTIATE_TEST_SUITE_P(Formats, HostileTparm, ::testing::ValuesIn(kHostileCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

using morvant::testing::Variable;

// Writes the compiled entry `content` as type `type` into database `folder`, in the letter
// layout (m/morvant-test) or the hexadecimal one (6d/morvant-test).
void install(const std::string& folder, const std::string& type, const std::string& content,
             bool hex) {
    mkdir(folder.c_str(), 0755);
    char sub[3] = {type[0], 0, 0};
    if (hex) std::snprintf(sub, sizeof sub, "%02x", static_cast<unsigned char>(type[0]));
    const std::string letter = folder + "/" + sub;
    mkdir(letter.c_str(), 0755);
    FILE* file = std::fopen((letter + "/" + type).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

struct SearchCase {
    const char* name;
    bool terminfo, home, first_dir, second_dir;  // which databases hold the type
    bool hex;                                    // the layout of the second folder
    const char* dirs;                            // TERMINFO_DIRS, with a and b for the two
    const char* found;                           // the database found: "terminfo", "home", "a", "b"
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, TakesTheFirstPlaceThatHasTheEntry) {
    const SearchCase& c = GetParam();
    TempDir dir;
    // Four entries that differ in their number of colours (8, 16, 88, 256), one per place.
    const std::string places[] = {"terminfo", "home", "a", "b"};
    const std::string sources[] = {system_entry("xterm"), system_entry("xterm-16color"),
                                   system_entry("xterm-88color"), system_entry("xterm-256color")};
    std::string dirs = c.dirs;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        if (dirs[i] == 'a' || dirs[i] == 'b') {
            const std::string folder = dir.file(std::string(1, dirs[i]));
            dirs.replace(i, 1, folder);
            i += folder.size() - 1;
        }
    }
    mkdir(dir.file("home").c_str(), 0755);
    const bool holds[] = {c.terminfo, c.home, c.first_dir, c.second_dir};
    const std::string folders[] = {dir.file("terminfo"), dir.file("home") + "/.terminfo",
                                   dir.file("a"), dir.file("b")};
    for (int i = 0; i < 4; ++i) {
        ASSERT_FALSE(sources[i].empty());
        if (holds[i]) install(folders[i], "morvant-test", sources[i], i == 3 && c.hex);
    }
    const Variable terminfo("TERMINFO", c.terminfo ? std::optional(folders[0]) : std::nullopt);
    const Variable home("HOME", dir.file("home"));
    const Variable terminfo_dirs("TERMINFO_DIRS", dirs);
    Terminfo reader;
    ASSERT_EQ(reader.load("morvant-test"), Terminfo::Problem::kNone);
    const int colours[] = {8, 16, 88, 256};
    int found = -1;
    for (int i = 0; i < 4; ++i) {
        if (places[i] == c.found) found = i;
    }
    ASSERT_GE(found, 0);
    EXPECT_EQ(reader.number("colors"), colours[found]) << "found in " << c.found;
}

INSTANTIATE_TEST_SUITE_P(
    Places, Search,
    ::testing::Values(SearchCase{"TerminfoFirst", true, true, true, true, false, "a:b", "terminfo"},
                      SearchCase{"ThenHome", false, true, true, true, false, "a:b", "home"},
                      SearchCase{"ThenTheDirsInOrder", false, false, true, true, false, "a:b", "a"},
                      SearchCase{"SecondDir", false, false, false, true, false, "a:b", "b"},
                      SearchCase{"HexadecimalLayout", false, false, false, true, true, "a:b", "b"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Where a FIFO stands in place of the entry, ahead of the folder that has the real one.
struct FifoCase {
    const char* name;
    bool in_home;  // in ~/.terminfo, else in $TERMINFO
    bool hex;      // in the hexadecimal layout (6d/morvant-test)
};

void PrintTo(const FifoCase& c, std::ostream* os) {
    *os << c.name;
}

class FifoInThePath : public ::testing::TestWithParam<FifoCase> {};

// Run in a child process that an alarm ends, so a load that blocks fails the test instead of
// holding it.
TEST_P(FifoInThePath, IsPassedOverWithoutBlocking) {
    const FifoCase& c = GetParam();
    TempDir dir;
    const std::string place = c.in_home ? dir.file("home/.terminfo") : dir.file("terminfo");
    mkdir(dir.file("home").c_str(), 0755);
    mkdir(place.c_str(), 0755);
    const std::string letter = place + (c.hex ? "/6d" : "/m");
    mkdir(letter.c_str(), 0755);
    ASSERT_EQ(mkfifo((letter + "/morvant-test").c_str(), 0644), 0);
    install(dir.file("next"), "morvant-test", system_entry("xterm-256color"), false);
    const Variable terminfo("TERMINFO",
                            c.in_home ? std::nullopt : std::optional(dir.file("terminfo")));
    const Variable home("HOME", dir.file("home"));
    const Variable terminfo_dirs("TERMINFO_DIRS", dir.file("next"));
    EXPECT_EXIT(
        {
            alarm(20);
            Terminfo reader;
            const bool found = reader.load("morvant-test") == Terminfo::Problem::kNone;
            std::exit(found && reader.number("colors") == 256 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Places, FifoInThePath,
                         ::testing::Values(FifoCase{"InTerminfo", false, false},
                                           FifoCase{"InHome", true, false},
                                           FifoCase{"InTheHexadecimalLayout", false, true}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Terminfo, AnEmptyFolderInTheListStandsForTheSystemsDatabase) {
    TempDir dir;
    const Variable terminfo("TERMINFO", std::nullopt);
    const Variable home("HOME", dir.path());
    for (const char* dirs : {":", "", "/nowhere:"}) {
        const Variable terminfo_dirs("TERMINFO_DIRS", std::string(dirs));
        Terminfo reader;
        EXPECT_EQ(reader.load("xterm-256color"), Terminfo::Problem::kNone) << "'" << dirs << "'";
        EXPECT_EQ(reader.number("colors"), 256);
    }
}

TEST(Terminfo, NoDatabaseOrNoEntryTellsWhich) {
    TempDir dir;
    const Variable terminfo("TERMINFO", std::nullopt);
    const Variable home("HOME", dir.file("nowhere"));
    {
        const Variable terminfo_dirs("TERMINFO_DIRS", dir.file("none"));
        EXPECT_EQ(Terminfo().load("xterm"), Terminfo::Problem::kNoDatabase);
    }
    const Variable terminfo_dirs("TERMINFO_DIRS", dir.path());
    EXPECT_EQ(Terminfo().load("xterm"), Terminfo::Problem::kNoEntry);
    for (const char* type : {"", ".", "..", "../../etc/passwd", "x/xterm"}) {
        EXPECT_EQ(Terminfo().load(type), Terminfo::Problem::kNoEntry) << type;
    }
}

// The little-endian short `value` appended to `out`.
void put_short(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// A compiled entry with no standard capabilities and an extended part of string capabilities
// only: `offsets` into `values` (-1 for an absent one), named `names`, whose table follows the
// values as tic lays it out.
std::string extended_entry(const std::vector<int>& offsets, const std::string& values,
                           const std::vector<std::string>& names) {
    std::string table = values;
    std::vector<int> name_offsets;
    for (const std::string& name : names) {
        name_offsets.push_back(static_cast<int>(table.size() - values.size()));
        table += name + '\0';
    }
    std::string out;
    for (const int value : {0432, 8, 0, 0, 0, 0}) put_short(out, value);
    out += "test|ab";  // the names, 8 bytes with their end
    out += '\0';
    const auto count = static_cast<int>(offsets.size());
    for (const int value : {0, 0, count, 2 * count, static_cast<int>(table.size())}) {
        put_short(out, value);
    }
    for (const int offset : offsets) put_short(out, offset);
    for (const int offset : name_offsets) put_short(out, offset);
    return out + table;
}

TEST(Terminfo, ExtendedStringsAreFoundWhereverTheirValuesStand) {
    Terminfo reader;
    // The values in any order, one absent, two that share one value.
    ASSERT_TRUE(reader.parse(
        extended_entry({4, 0, -1, 4}, std::string("abc\0defgh\0", 10), {"Xa", "Xb", "Xc", "Xd"})));
    EXPECT_EQ(show(reader.string("Xa")), show("defgh"));
    EXPECT_EQ(show(reader.string("Xb")), show("abc"));
    EXPECT_EQ(reader.string("Xc"), nullptr);
    EXPECT_EQ(show(reader.string("Xd")), show("defgh"));
    EXPECT_EQ(reader.string("X"), nullptr) << "a name is found whole, not as a prefix";
    EXPECT_EQ(reader.string("Xab"), nullptr);

    // As many strings as the table holds, each as long as it can be, all one value.
    std::vector<std::string> names(2000);
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = "N" + std::to_string(10000 + i);
    const std::string value(16000, 'x');
    ASSERT_TRUE(reader.parse(extended_entry(std::vector<int>(2000, 0), value + '\0', names)));
    for (const char* name : {"N10000", "N11999"}) {
        const char* found = reader.string(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_TRUE(found == value) << name;
    }
    EXPECT_EQ(reader.string("N12000"), nullptr);
}

// A standard name is found whole: not as the prefix of a longer one, nor with more after it,
// nor padded with a zero byte; the longest names (eight characters) are found like the rest.
TEST(Terminfo, StandardNamesAreFoundWhole) {
    Terminfo reader;
    ASSERT_TRUE(reader.parse(system_entry("xterm-256color")));
    EXPECT_EQ(show(reader.string("cup")), show("\x1b[%i%p1%d;%p2%dH"));
    EXPECT_NE(reader.string("setaf"), nullptr);
    EXPECT_EQ(reader.number("colors"), 256);
    EXPECT_TRUE(reader.flag("am"));
    const std::string names[] = {"cu",          "cupx", std::string("cup\0", 4), "", "setcolorx",
                                 "smcup smcup", "CUP"};
    for (const std::string& name : names) {
        EXPECT_EQ(reader.string(name), nullptr) << name;
        EXPECT_EQ(reader.number(name), -1) << name;
        EXPECT_FALSE(reader.flag(name)) << name;
    }
}

TEST(Terminfo, BytesThatAreNoEntryAreRefused) {
    const std::string entry = system_entry("xterm-256color");
    ASSERT_GT(entry.size(), 100u);
    std::string wrong_magic = entry;
    wrong_magic[0] = 0x1B;
    std::string too_many_strings = entry;
    too_many_strings[8] = '\xFF';
    too_many_strings[9] = 0x7F;
    for (const std::string& bytes : {std::string(), entry.substr(0, 11), wrong_magic,
                                     entry.substr(0, entry.size() / 2), too_many_strings}) {
        Terminfo reader;
        EXPECT_FALSE(reader.parse(bytes)) << bytes.size() << " bytes";
        EXPECT_EQ(reader.string("cup"), nullptr);
    }
    Terminfo reader;
    EXPECT_TRUE(reader.parse(entry));
    EXPECT_STREQ(reader.string("cup"), "\x1b[%i%p1%d;%p2%dH");
}

}  // namespace
}  // namespace console
