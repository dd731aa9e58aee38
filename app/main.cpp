// The program's entry point: hands over to the frame loop.
#include "frame_loop.h"

int main(int, char**) {
    run_frame_loop("", nullptr);
    return 0;
}
