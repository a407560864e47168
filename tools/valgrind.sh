#!/usr/bin/env bash
# Runs every test program under valgrind's memcheck, with the programs they
# start (tintwell, tintwell-server) traced as well; other helpers (Xvfb,
# xdotool, the shell, ImageMagick) run natively. Suppressions: only what SDL
# and X11 themselves leak (tests/valgrind.supp).
#   tools/valgrind.sh [BUILD_DIR]     default build/ (a build without sanitizers);
#   VALGRIND_JOBS sets how many test programs run at once (default: all cores)
# One log per process under BUILD_DIR/valgrind/; the run fails if a test fails
# or any log reports a memory error or a definite leak.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build}" && pwd)
logs=$build/valgrind
rm -rf "$logs" && mkdir -p "$logs"

if grep -q 'TINTWELL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "$build is built with sanitizers; valgrind needs a plain build" >&2
  exit 2
fi
cmake --build "$build" -j "$(nproc)" > /dev/null || exit 1

unset DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Some cases cannot run under valgrind itself: it needs an argv[0] to start a
# program (ArgcZeroIsHarmless), and its own memory exceeds the address space
# limits that cases set to make an allocation fail (FailureEndsTheProcess,
# RunningOutOfMemoryEndsWithStatusOne) or to leave a client little room
# (ALargeCanvasIsSavedWholeWithLittleMemoryToSpare). Two are too large for it: a gibibyte
# of history relayed through a server under memcheck takes far too long and
# doubles the gibibyte the server holds (HistoryBoundTest), and a client that
# makes 200 masks of 16 MB takes the better part of an hour, with memcheck's
# own memory resident too (PainterMemory; the budget's paths run under it in
# the unit cases). One needs a pace that a test program under memcheck cannot
# keep: its reader must take in about 100 KB a second for minutes, or the
# server rightly drops it (ReaderAsSlowAsTheStockClientIsNeverDropped). One
# starts a hundred servers one after another and floods each with long lines,
# many minutes under memcheck; the paths of a stop run under it in the other
# stop cases (NoStopInAFloodOfLongLinesCutsALine).
export GTEST_FILTER=-ClientStartup.ArgcZeroIsHarmless:SurfaceTest.FailureEndsTheProcess:ServerCommandLine.RunningOutOfMemoryEndsWithStatusOne:LostServerSave.ALargeCanvasIsSavedWholeWithLittleMemoryToSpare:HistoryBoundTest.*:SendTimeoutTest.ReaderAsSlowAsTheStockClientIsNeverDropped:PainterMemory.*:StopSignalFlood.*
export VALGRIND_OPTS="--tool=memcheck --error-exitcode=97 --leak-check=full
  --show-leak-kinds=definite --errors-for-leak-kinds=definite --track-origins=yes
  --suppressions=$root/tests/valgrind.supp --trace-children=yes
  --trace-children-skip=*sh,*cat,*sleep,*Xvfb,*xdotool,*xwd,*convert,*import,*xprop,*xwininfo,*xdpyinfo,*rm
  --log-file=$logs/%q{VALGRIND_TEST}.%p.log"
export VALGRIND_OPTS=${VALGRIND_OPTS//$'\n'/ }

run_one() {
  local program=$1 name status start
  name=$(basename "$program")
  start=$(date +%s)
  VALGRIND_TEST=$name timeout 3600 valgrind "$program" > "$logs/$name.out" 2>&1
  status=$?
  echo "$name: status $status, $(( $(date +%s) - start )) s"
  [ "$status" -eq 0 ]
}
export -f run_one
export logs

start=$(date +%s)
failed=0
find "$build" -maxdepth 1 -type f -executable -name '*_test' | sort |
  xargs -P "${VALGRIND_JOBS:-$(nproc)}" -I{} bash -c 'run_one {}' || failed=1

# Processes killed by a test end without a summary, so look for errors too.
bad=$(grep -lE '^==[0-9]+== (Invalid (read|write|free)|Conditional jump|Use of uninitialised|Syscall param|Mismatched free|Source and destination overlap|Argument .* of function)|ERROR SUMMARY: [1-9]|are definitely lost' "$logs"/*.log)
if [ -n "$bad" ]; then
  echo "valgrind reports errors in:" >&2
  echo "$bad" >&2
  failed=1
fi
echo "valgrind: $(( $(date +%s) - start )) s in all, logs in $logs"
exit $failed
