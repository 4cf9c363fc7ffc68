#!/bin/sh
# Installs the build into a DESTDIR and runs the installed program as a new
# unprivileged user with an empty HOME (as "nobody" when run as root, else as
# the current user). Skips (exit 77) with a line saying what is missing.
#   run-installed.sh BUILD_DIR WORK_DIR
build=$1
work=$2
missing=""
for tool in Xvfb xdotool dbus-daemon; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || missing="$missing at-spi-bus-launcher(at-spi2-core)"
python=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import pyatspi' >/dev/null 2>&1; then
    python=$candidate
    break
  fi
done
[ -n "$python" ] || missing="$missing pyatspi(python3-pyatspi)"
if [ "$(id -u)" = 0 ]; then
  id nobody >/dev/null 2>&1 || missing="$missing the-user-nobody"
  command -v setpriv >/dev/null 2>&1 || missing="$missing setpriv(util-linux)"
fi
if [ -n "$missing" ]; then
  echo "SKIPPED: the installed-program test needs:$missing (Debian: xvfb xdotool dbus at-spi2-core python3-pyatspi)"
  exit 77
fi

set -e
rm -rf "$work"
mkdir -p "$work/home"
chmod 755 "$work"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log"
as_user=""
if [ "$(id -u)" = 0 ]; then
  chown nobody "$work/home"
  as_user="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups"
  echo "running the installed program as nobody"
fi
set +e
$as_user env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR -u DISPLAY \
  -u DBUS_SESSION_BUS_ADDRESS HOME="$work/home" USER=nobody LOGNAME=nobody PYTHONDONTWRITEBYTECODE=1 \
  "$python" "$(dirname "$0")/e2e_installed.py" "$work/root/usr/bin/gps-kelvane"
status=$?
[ $status = 0 ] && rm -rf "$work"
exit $status
