#!/bin/sh
# Runs one test program of the sanitizer build. LeakSanitizer's tracer, which stops every
# thread of the program at its exit to look for leaks, dies itself in some programs whose
# database engine threads are still ending ("Tracer caught signal 11"): a fault of the
# tracer, not a finding. Such a program is run once more without the leak check, saying
# so; every other check of the sanitizers stands. A leak found, or any other failure,
# stands as it is.
err=$(mktemp)
"$@" 2>"$err"
rc=$?
cat "$err" >&2
if [ "$rc" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$err" &&
  ! grep -q "detected memory leaks" "$err"; then
  echo "run-test: the leak tracer failed, not the test; running it again without the leak check" >&2
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$@"
  rc=$?
fi
rm -f "$err"
exit "$rc"
