// The signals that stop the server: SIGINT (Ctrl-C on its console), SIGTERM
// (a service manager) and SIGHUP (its terminal closed). They are caught, so
// that the serving loop stops between two lines with its files whole, and the
// process then ends by the same signal, as whoever started it expects.
#pragma once

// Catches each of the three, except one that was ignored when the server
// started (nohup leaves SIGHUP so): it stays ignored.
void catch_stop_signals();
// A caught stop signal has arrived.
bool stop_requested();
// Ends the process by the signal that arrived, as if it had not been caught.
[[noreturn]] void end_by_stop_signal();
