#!/usr/bin/env bash
# run_demo_test.sh RUN_DEMO BUILD_FOLDER KEYCHAIN_TEST
# The demo script where there is no desktop session (as in CI): without a session bus, and with a
# bus whose Secret Service has no default keyring yet. Either way the script must start a private
# bus with an unlocked throw-away keyring, say so in one line, and hand the program only its own
# arguments; the program stands in as a checker that stores a secret through the real keychain.
set -euo pipefail
run_demo=$1 build=$2 keychain_test=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"

cat > "$work/program" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
[ "$#" -eq 2 ] && [ "$1" = "--bir" ] && [ "$2" = "iki üç" ] || { echo "arguments: $*" >&2; exit 11; }
[ -n "${KOVNEL_SERVER_URL:-}" ] || { echo "no server address" >&2; exit 12; }
exec "$KOVNEL_TEST_KEYCHAIN" --gtest_filter=WithKeyring.* > /dev/null
INNER
chmod +x "$work/program"

failures=0
check() {
  local name=$1 out=$2 rc=$3
  local notices
  notices=$(grep -c "anahtar zinciri" "$out" || true)
  if [ "$rc" -ne 0 ] || [ "$notices" -ne 1 ]; then
    echo "FAILED: $name (exit $rc, $notices notice lines)"
    cat "$out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

settings=(KOVNEL_DEMO_PROGRAM="$work/program" KOVNEL_TEST_KEYCHAIN="$keychain_test" XDG_RUNTIME_DIR="$work/run")

# 1. No session bus at all.
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS "${settings[@]}" KOVNEL_DEMO_PORT=$((20000 + RANDOM % 20000)) \
  bash "$run_demo" "$build" --bir "iki üç" > "$work/out1" 2>&1 || rc=$?
check "no session bus" "$work/out1" "$rc"

# 2. A session bus whose Secret Service starts on demand but has no keyring yet.
mkdir -p "$work/home"
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY "${settings[@]}" HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
  KOVNEL_DEMO_PORT=$((20000 + RANDOM % 20000)) \
  dbus-run-session -- bash "$run_demo" "$build" --bir "iki üç" > "$work/out2" 2>&1 || rc=$?
check "no default keyring" "$work/out2" "$rc"

exit "$failures"
