// The program's entry point: hands over to the frame loop.
#include "frame_loop.h"

#ifdef _WIN32
// The GUI entry of a Windows program; the instance handle is passed through
// untouched for the window class, so no Windows header is needed here.
extern "C" int __stdcall WinMain(struct HINSTANCE__* instance, struct HINSTANCE__*, char* command_line, int) {
    run_frame_loop(command_line, instance);
    return 0;
}
#else
int main(int, char**) {
    run_frame_loop("", nullptr);
    return 0;
}
#endif
