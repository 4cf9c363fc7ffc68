#!/bin/sh
# Runs an end-to-end test of the real program (a script beside this one), or
# skips it (exit 77) with a line saying what is missing on this machine.
#   run-e2e.sh SCRIPT.py ARGUMENTS...
missing=""
for tool in Xvfb xdotool dbus-daemon; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || missing="$missing at-spi-bus-launcher(at-spi2-core)"

# The accessibility bindings belong to the system Python, which a python3
# earlier on the PATH may not be.
python=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import pyatspi' >/dev/null 2>&1; then
    python=$candidate
    break
  fi
done
[ -n "$python" ] || missing="$missing pyatspi(python3-pyatspi)"

if [ -n "$missing" ]; then
  echo "SKIPPED: the end-to-end test needs:$missing (Debian: xvfb xdotool dbus at-spi2-core python3-pyatspi)"
  exit 77
fi
script=$1
shift
exec "$python" "$(dirname "$0")/$script" "$@"
