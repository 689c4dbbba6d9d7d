/* The harness floor: prints one full 80 x 25 screen in one write, then waits for a key. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(void) {
    static char screen[8192];
    size_t used = (size_t)snprintf(screen, sizeof screen, "\x1b[?1049h\x1b[H\x1b[2J");
    for (int row = 1; row <= 25; ++row) {
        char line[96];
        int length = snprintf(line, sizeof line, "row %d: ", row);
        const int width = row == 25 ? 79 : 80;
        while (length + 3 <= width) length += snprintf(line + length, sizeof line - (size_t)length, "00 ");
        used += (size_t)snprintf(screen + used, sizeof screen - used, "\x1b[%d;1H\x1b[37;44m%s", row, line);
    }
    used += (size_t)snprintf(screen + used, sizeof screen - used, "\x1b[0m");
    if (write(STDOUT_FILENO, screen, used) < 0) return 1;
    char key = 0;
    if (read(STDIN_FILENO, &key, 1) < 0) return 1;
    const char restore[] = "\x1b[?1049l";
    if (write(STDOUT_FILENO, restore, sizeof restore - 1) < 0) return 1;
    return 0;
}
