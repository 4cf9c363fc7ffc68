#!/bin/sh
# Builds the Debian package of the build with CPack into WORK_DIR, checks its
# contents and dependencies, and has lintian judge it: no error may remain.
# Skips (exit 77) with a line saying what is missing.
#   check-package.sh CPACK BUILD_DIR WORK_DIR
cpack=$1
build=$2
work=$3
missing=""
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "SKIPPED: building and checking the Debian package needs:$missing (Debian: dpkg-dev lintian)"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAILED: cpack could not build the package"
  exit 1
fi
deb=$(ls "$work"/gps-kelvane_*.deb)
echo "built $(basename "$deb")"

failed=0
depends=$(dpkg-deb -f "$deb" Depends)
# The modules' libraries too: they are loaded only when first used.
for library in libqt6widgets6 libqt6core6 qt6-qpa-plugins libgeographiclib libgps libqt6network6 libqt6positioning6 \
               libqt6serialport6 libqt6printsupport6 libqt6sql6-sqlite; do
  case "$depends" in
    *"$library"*) ;;
    *) echo "FAILED: Depends lacks $library: $depends"; failed=1 ;;
  esac
done
dpkg-deb -c "$deb" >"$work/contents"
for file in ./usr/bin/gps-kelvane ./usr/bin/kelvane-calc ./usr/share/doc/gps-kelvane/copyright \
            ./usr/share/doc/gps-kelvane/changelog.gz ./usr/share/applications/org.kelvane.GPSKelvane.desktop; do
  grep -q " $file\$" "$work/contents" || { echo "FAILED: the package lacks $file"; failed=1; }
done
for module in kelvane-geodesy.so kelvane-gps.so kelvane-print.so; do
  grep -q " \./usr/lib/[^/]*/gps-kelvane/$module\$" "$work/contents" || { echo "FAILED: the package lacks the module $module"; failed=1; }
done

# lintian warns that it runs as root; that is not a finding about the package.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
status=$?
grep -v "running with root privileges is not recommended" "$work/lintian.log"
if [ $status != 0 ]; then
  echo "FAILED: lintian found errors (status $status)"
  failed=1
fi
[ $failed = 0 ] && echo "lintian: no errors" && rm -rf "$work"
exit $failed
