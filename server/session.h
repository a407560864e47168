// The record of the current session: every relayed text in memory, for the
// clients that join, and on disk in the session log, which gets each text as it
// is relayed. The server owns both; a "clear" ends them and starts a new pair.
// Files lie under "sessions/" and "images/" in the working directory, which the
// server never creates. It creates each file itself, never through a link and
// never over an existing entry; a file it cannot write is reported once on the
// console and never left half-written.
#pragma once

#include <string>

#include "server/session_history.h"

// Every relayed text of the current session, in relay order.
extern SessionHistory session_history;

// Prints "# writing log to " and the name, and opens a new, empty log under a
// name that nothing in the folder has yet.
void open_session_log();
// Closes the log; the file stays on disk.
void close_session_log();
// Closes the log and removes its file if no line was written to it.
void end_session_log();
// Adds text to the history and writes it to the log. False, with nothing
// added or written, when the history is full.
bool record_relayed_text(const std::string& text);
// Starts a new session: a new log, an empty history. The old log goes if it
// holds no line.
void reset_session();
// Writes the history to a new file under "images/" named after name: the first
// free name, or the next one should another program take it meanwhile. A stop
// signal gives the save up, leaving no file.
void save_session(const std::string& name);

// stem followed by ".twl" if no entry of that name exists (a dangling link is
// an entry), else stem, "-", the smallest n from 1 up whose name is free, and
// ".twl". Empty when even the highest number tried is taken.
std::string free_file_name(const std::string& stem);
