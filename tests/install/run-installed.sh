#!/bin/sh
# Installs the build into a DESTDIR and runs the installed program as a new
# unprivileged user with an empty HOME (as "nobody" when run as root, else as
# the current user). Skips (exit 77) with a line saying what is missing.
#   run-installed.sh BUILD_DIR
# Everything that user needs goes into a fresh folder under /tmp, since the
# build and the sources may lie in a folder only their owner can enter.
build=$1
here=$(cd "$(dirname "$0")" && pwd)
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
work=$(mktemp -d /tmp/kelvane-installed.XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/tests" "$work/tests/install" "$work/tests/e2e"
cp "$here/e2e_installed.py" "$work/tests/install/"
cp "$here/../e2e/e2e_program.py" "$here/../e2e/straight.crs" "$work/tests/e2e/"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log"
# A second installation of the same version in that user's ~/.local, staged
# here; the test puts it in place when it needs it.
DESTDIR="$work/second" cmake --install "$build" --prefix "$work/home/.local" >>"$work/install.log"
# A sanitizer build's leak suppressions, where that user can read them.
if [ -n "${LSAN_OPTIONS:-}" ]; then
  options=""
  IFS=:
  for option in $LSAN_OPTIONS; do
    case "$option" in
      suppressions=*) cp "${option#suppressions=}" "$work/lsan.supp"; option="suppressions=$work/lsan.supp" ;;
    esac
    options="$options${options:+:}$option"
  done
  unset IFS
  export LSAN_OPTIONS="$options"
fi
cd "$work"
user=$(id -un)
as_user=""
if [ "$(id -u)" = 0 ]; then
  user=nobody
  chown nobody "$work/home"
  # The test removes the first installation's course library.
  chown nobody "$work/root/usr/share"
  chown -R nobody "$work/root/usr/share/gps-kelvane"
  as_user="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups"
fi
echo "running the installed program as $user, HOME=$work/home"
set +e
$as_user env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR -u DISPLAY \
  -u DBUS_SESSION_BUS_ADDRESS HOME="$work/home" USER="$user" LOGNAME="$user" PYTHONDONTWRITEBYTECODE=1 \
  "$python" "$work/tests/install/e2e_installed.py" "$work/root/usr/bin/gps-kelvane" "$work/second$work/home/.local"
status=$?
exit $status
