// The client's command line as its help shows it: the usage line, the
// "Display:" group and its six options. The program registers it at start-up;
// the tests and the option fuzzer use the same table.
#pragma once

#include "options/command_line.h"

void register_client_options(CommandLine& options);
