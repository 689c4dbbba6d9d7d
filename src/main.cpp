// The program entry: the command line, the usage text, and the editor in the terminal.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "console/console.hpp"
#include "console/terminal_backend.hpp"
#include "core/editor.hpp"
#include "core/startup.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        morvant::print_usage();
        return 0;
    }
    if (std::strlen(argv[1]) > morvant::kNameLimit) {
        // Cutting the name would open a different file.
        morvant::print_usage();
        std::fprintf(stderr, "morvant: the file name is longer than %zu characters\n",
                     morvant::kNameLimit);
        return 0;
    }
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        std::fprintf(stderr, "morvant: needs a terminal on standard input and output\n");
        return 1;
    }
    int status = 0;
    bool discarded = false;
    long long page_address = 0;
    try {
        console::TerminalBackend backend;
        console::Console console(backend);
        morvant::Editor editor(console);
        backend.set_exit_note({&editor.changed, &editor.bank, &editor.bank_page});
        status = morvant::run_editor(editor, argv[1]);
        discarded = status != 0 && editor.changed != 0;
        page_address = static_cast<long long>(morvant::page_base(editor));
    } catch (const console::TerminalError& error) {
        std::fprintf(stderr, "morvant: %s\n", error.what());
        return 1;
    }
    // Only now is the terminal the user's again, so the note lands on the normal screen.
    if (discarded) {
        std::fprintf(stderr, "morvant: the page at %lld had unsaved changes that were discarded\n",
                     page_address);
    }
    return status;
}
