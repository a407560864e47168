// Both programs write their console to standard output and open files and
// sockets of their own. Started with a standard stream closed, the first of
// those would take the stream's number and receive the console's lines, or
// be read as standard input, unless the number is taken first.
#pragma once

// Opens /dev/null on each of standard input, output and error that is closed;
// the open ones are left as they are. Throws std::runtime_error when
// /dev/null cannot be opened. Called before the program opens anything else.
void open_closed_standard_streams();
