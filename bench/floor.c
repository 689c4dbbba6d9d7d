/* The start-up floor: the editor's work up to its first screen and no more. It opens the file
 * for reading and writing and takes its length, sets the terminal's modes as the editor does,
 * reads the first page with its look-ahead row in one read, writes the editor's own first
 * screen for that file in one write, and waits for a key. The screen's bytes come in the
 * environment (MORVANT_FLOOR_SCREEN), as the harness recorded them from the editor.
 * Usage: floor FILE */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* screen = getenv("MORVANT_FLOOR_SCREEN");
    if (argc != 2 || screen == NULL) return 2;
    const int fd = open(argv[1], O_RDWR | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) return 1;
    struct termios user;
    if (tcgetattr(STDIN_FILENO, &user) != 0) return 1;
    struct termios raw = user;
    cfmakeraw(&raw);
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return 1;
    unsigned char page[272];
    if (pread(fd, page, sizeof page, 0) < 0) return 1;
    if (write(STDOUT_FILENO, screen, strlen(screen)) < 0) return 1;
    char key = 0;
    if (read(STDIN_FILENO, &key, 1) < 0) return 1;
    const char restore[] = "\x1b[?1049l";
    if (write(STDOUT_FILENO, restore, sizeof restore - 1) < 0) return 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &user);
    close(fd);
    return 0;
}
