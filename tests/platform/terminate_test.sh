#!/usr/bin/env bash
# terminate_test.sh PROGRAM
# SIGTERM (a session that ends, "kill") and SIGINT end the program like a quit: exit code 0, the
# offline database closed with its log folded in, its files the owner's only.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
failures=0
for sig in TERM INT; do
  home="$work/$sig"
  mkdir -p "$home"
  db="$home/data/Kovnel/Kovnel/ofis_cevrimdisi.db"
  env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/kovnel-bus HOME="$home" \
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen KOVNEL_SERVER_URL=http://127.0.0.1:9 \
    "$program" >"$home/out" 2>&1 &
  pid=$!
  # the store is open once its log exists (however long a loaded machine takes: ctest's time-out
  # ends a program that never gets there)
  while [ ! -e "$db-wal" ] && kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
  done
  if [ ! -e "$db-wal" ]; then
    echo "FAILED: SIG$sig: the store never opened"
    cat "$home/out"
    kill -KILL "$pid" 2>/dev/null || true
    failures=$((failures + 1))
    continue
  fi
  kill "-$sig" "$pid"
  rc=0
  wait "$pid" || rc=$?
  mode=$(stat -c %a "$db")
  if [ "$rc" -ne 0 ] || [ -e "$db-wal" ] || [ "$mode" != 600 ]; then
    echo "FAILED: SIG$sig: exit $rc, log left: $([ -e "$db-wal" ] && echo yes || echo no), mode $mode"
    cat "$home/out"
    failures=$((failures + 1))
  else
    echo "ok: SIG$sig"
  fi
done
exit "$failures"
