// korimba.exe: the window program on Windows. Files and folders dropped onto
// its window, or given on its command line, become a playlist.

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return 0;
}
