#!/usr/bin/env bash
# Runs a command with its output in a file, then shows the file: processes the command leaves
# running keep the file open, not the pipe of whoever reads our output.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" >"$log" 2>&1
status=$?
cat "$log"
exit $status
