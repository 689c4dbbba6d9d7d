// The program entry: checks the command line and the terminal, runs the editor in the
// terminal, and ends with the run's status or by the signal that ended it.
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>

#include "app/leaving.hpp"
#include "app/startup.hpp"
#include "console/console.hpp"
#include "console/ending_signals.hpp"
#include "model/editor.hpp"
#include "terminal/terminal_backend.hpp"

int main(int argc, char** argv) {
    const morvant::Request request = morvant::read_command_line(argc, argv);
    switch (request) {
        case morvant::Request::kUsage:
            morvant::print_usage();
            return 0;
        case morvant::Request::kHelp:
        case morvant::Request::kVersion: {
            // Asked for, the text must arrive: a write that fails is no success.
            const bool help = request == morvant::Request::kHelp;
            if (help ? morvant::print_help() : morvant::print_version()) return 0;
            console::ending_signals::write_error(
                std::string("morvant: the ") + (help ? "help" : "version") +
                " could not be written: " + std::strerror(errno) + "\n");
            return 1;
        }
        case morvant::Request::kLongName:
            // Cutting the name would open a different file.
            morvant::print_usage();
            console::ending_signals::write_error("morvant: the file name is longer than " +
                                                 std::to_string(morvant::kNameLimit) +
                                                 " characters\n");
            return 0;
        case morvant::Request::kEdit:
            break;
    }
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        console::ending_signals::write_error(
            "morvant: needs a terminal on standard input and output\n");
        return 1;
    }
    // A write past the file size limit must fail with EFBIG, which a save reports and undoes,
    // rather than end the editor with the edits lost and the terminal raw.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = 0;
    std::string note;
    try {
        console::TerminalBackend backend;
        backend.end_process_after();
        console::Console console(backend);
        morvant::Editor editor;
        status = morvant::run_editor(editor, console, argv[1]);
        note = morvant::leaving_note(editor);
        // The process ends next: the memory freed from here on is not handed back to the
        // system a piece at a time, as the end hands all of it back at once.
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
    } catch (const console::TerminalError& error) {
        console::ending_signals::write_error(std::string("morvant: ") + error.what() + "\n");
        return console::ending_signals::finish(1);
    }
    // Only now is the terminal the user's again, so the note lands on the normal screen; then
    // a signal that ended the run ends the process too.
    console::ending_signals::write_error(note);
    return console::ending_signals::finish(status);
}
