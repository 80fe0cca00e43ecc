#pragma once
#include <csignal>

// The program's entry in its shared library, called by the launcher with
// SIGTERM and SIGINT blocked; startMask is the mask the process began with,
// set again once the quit signals are caught.
#define TAVREX_ENTRY_NAME "TavrexMain"
extern "C" int TavrexMain(int argc, char* argv[], const sigset_t* startMask);
