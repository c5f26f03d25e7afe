// A program that starts its run as the installer does (the same start-up code, its own command
// line) and then faults: what a fault of the installer meets under "/silent".
#include "forms/run_log.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    startRun();
    // An address no program owns; a null pointer would be compiled to a trap instead.
    volatile int* nowhere = reinterpret_cast<volatile int*>(16);
    *nowhere = 1;
    return 0;
}
