# What the end-to-end scripts share: failing with the program's output, cleaning up the program
# and the work folder, bounded xdotool calls and waiting for a window. Sourced after `program`
# is set; sets `work` and expects `app_pid` to name the running program.

fail() {
    echo "FAIL: $*" >&2
    if [ -s "${work:-/nonexistent}/app.log" ]; then
        echo "--- program output ---" >&2
        tail -n 40 "$work/app.log" >&2
    fi
    exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no DISPLAY; run it through tools/with_xvfb.sh"
for tool in xdotool od; do
    command -v "$tool" >/dev/null 2>&1 ||
        fail "$tool is not installed; scripts/install-deps.sh installs it (make test runs it)"
done
[ -x "$program" ] || fail "no program at $program"

work=$(mktemp -d)
app_pid=
cleanup() {
    [ -z "$app_pid" ] || kill -KILL "$app_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM HUP

# Every X call is bounded, so a wedged server ends the test instead of hanging it.
xdo() { timeout 10 xdotool "$@"; }

# The id of the first visible window whose title matches the regular expression $1, waiting at
# most $2 seconds.
wait_window() {
    local deadline=$((SECONDS + $2)) id
    while :; do
        id=$(xdo search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        kill -0 "$app_pid" 2>/dev/null || return 1
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Ctrl+Q in window $1, and the program must end within 10 s with status 0.
quit() {
    xdo windowfocus --sync "$1" || fail "could not focus window $1"
    xdo key --clearmodifiers ctrl+q
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "Ctrl+Q did not end the program within 10 s"
    wait "$app_pid" || fail "the program ended with status $?"
    app_pid=
}
