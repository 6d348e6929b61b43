#!/usr/bin/env bash
# The time a deliverable's link writes into its PE header: the commit's, not
# the clock's, so that one commit builds to the same bytes at any time.
#
#   source_date.sh record SOURCE_DIR FILE
#       Writes the time, in seconds since 1970, to FILE: SOURCE_DATE_EPOCH when
#       it is set, else the time of SOURCE_DIR's last commit, else 0 (no time
#       stamp: a folder without its history). FILE changes only when the time
#       does, so the deliverables link anew only then.
#   source_date.sh link FILE COMMAND...
#       Runs the link COMMAND with SOURCE_DATE_EPOCH set from FILE; the linker
#       writes that time in place of the current one.
set -euo pipefail

case "${1:-}" in
  record)
    source_dir=$2 file=$3
    epoch=${SOURCE_DATE_EPOCH:-}
    # Only the checkout's own history: a copy of the sources inside some other
    # repository must not take that one's time.
    if [ -z "$epoch" ] && [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = \
                            "$(cd "$source_dir" && pwd -P)" ]; then
      epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || true)
    fi
    epoch=${epoch:-0}
    case "$epoch" in
      *[!0-9]*) echo "source_date: SOURCE_DATE_EPOCH='$epoch' is not a number of seconds" >&2; exit 1 ;;
    esac
    if [ ! -f "$file" ] || [ "$(cat "$file")" != "$epoch" ]; then
      printf '%s\n' "$epoch" >"$file.tmp"
      mv -f "$file.tmp" "$file"
    fi
    ;;
  link)
    file=$2
    shift 2
    SOURCE_DATE_EPOCH=$(cat "$file")
    export SOURCE_DATE_EPOCH
    exec "$@"
    ;;
  *)
    echo "usage: source_date.sh record SOURCE_DIR FILE | link FILE COMMAND..." >&2
    exit 2
    ;;
esac
