#!/bin/sh
# Builds the Debian package of the build with CPack into WORK_DIR, checks its
# contents and dependencies, that a second build gives the same bytes, and has
# lintian judge it: no error may remain. When the build has Debian's flags
# (HARDENED=ON, as "make package" builds) every ELF file must also carry the
# hardening they give, and lintian may not warn either.
# Skips (exit 77) with a line saying what is missing.
#   check-package.sh CPACK BUILD_DIR WORK_DIR HARDENED
cpack=$1
build=$2
work=$3
hardened=$4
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
# Without SOURCE_DATE_EPOCH from the caller: the package takes its time stamps
# from the sources by itself.
for folder in "$work" "$work/again"; do
  if ! env -u SOURCE_DATE_EPOCH "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$folder" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAILED: cpack could not build the package"
    exit 1
  fi
  grep -i "warning" "$work/cpack.log"
done
deb=$(ls "$work"/gps-kelvane_*.deb)
echo "built $(basename "$deb")"

failed=0
if ! cmp "$deb" "$work/again/$(basename "$deb")"; then
  echo "FAILED: two packages of the same build differ"
  failed=1
fi
depends=$(dpkg-deb -f "$deb" Depends)
# The programs' libraries, and the modules' too: those are loaded only when first used.
for library in libqt6widgets6 libqt6core6 qt6-qpa-plugins libgeographiclib libgps libqt6network6 libqt6positioning6 \
               libqt6serialport6 libqt6printsupport6 libqt6sql6-sqlite libqt6httpserver6 libqt6websockets6 \
               libqrencode4 libssl3; do
  case "$depends" in
    *"$library"*) ;;
    *) echo "FAILED: Depends lacks $library: $depends"; failed=1 ;;
  esac
done
# The window's captions are laid out in Times New Roman's metrics.
case "$depends" in
  *"fonts-liberation2 | fonts-liberation"*) ;;
  *) echo "FAILED: Depends lacks fonts-liberation2 | fonts-liberation: $depends"; failed=1 ;;
esac
dpkg-deb -c "$deb" >"$work/contents"
for file in ./usr/bin/gps-kelvane ./usr/bin/kelvane-calc ./usr/share/doc/gps-kelvane/copyright \
            ./usr/share/doc/gps-kelvane/changelog.gz ./usr/share/doc/gps-kelvane/README \
            ./usr/share/applications/org.kelvane.GPSKelvane.desktop; do
  grep -q " $file\$" "$work/contents" || { echo "FAILED: the package lacks $file"; failed=1; }
done
if grep -q "example\.org" "$work/contents"; then
  echo "FAILED: the package names example.org"
  failed=1
fi
for module in kelvane-gps.so kelvane-print.so kelvane-share.so; do
  grep -q " \./usr/lib/[^/]*/gps-kelvane/$module\$" "$work/contents" || { echo "FAILED: the package lacks the module $module"; failed=1; }
done

# Hardening, read from the ELF files themselves: read-only relocations bound
# at start and the stack protector in every file, fortified libc calls in
# every program. A module may call no libc function whose size is unknown
# before it runs, and then has nothing to fortify (hardening-check says "only
# unprotected functions" of it: its documented false alarm). Control flow
# protection is compiled in but cannot show: Debian 12's C start files carry
# no IBT/SHSTK note, so the linker gives none to anything linked with them.
# Debian's hardening-check judges the rest too where it is installed
# (devscripts).
fail_on=error
if [ "$hardened" != ON ]; then
  echo "hardening: not checked, the build is not configured with -DKELVANE_DEBIAN_FLAGS=ON (make package is)"
elif ! command -v readelf >/dev/null 2>&1; then
  echo "hardening: not checked, readelf is missing (Debian: binutils)"
else
  fail_on=warning
  dpkg-deb -x "$deb" "$work/root"
  find "$work/root" -type f -exec sh -c 'readelf -h "$1" >/dev/null 2>&1' sh {} \; -print | sort >"$work/elves"
  while read -r file; do
    name=${file#"$work/root"}
    readelf -dW "$file" | grep -Eq "BIND_NOW|FLAGS.*[[:space:]]NOW" || { echo "FAILED: $name is not bound at start (-z now)"; failed=1; }
    readelf -lW "$file" | grep -q GNU_RELRO || { echo "FAILED: $name has no read-only relocations (-z relro)"; failed=1; }
    symbols=$(readelf --dyn-syms -W "$file")
    echo "$symbols" | grep -q " __stack_chk_fail" || { echo "FAILED: $name lacks the stack protector"; failed=1; }
    if readelf -lW "$file" | grep -q INTERP && ! echo "$symbols" | grep -Eq " __[a-z_]+_chk@"; then
      echo "FAILED: $name calls no fortified libc function (-D_FORTIFY_SOURCE)"
      failed=1
    fi
  done <"$work/elves"
  [ -s "$work/elves" ] || { echo "FAILED: no ELF file in the package"; failed=1; }
  echo "hardening: $(wc -l <"$work/elves") ELF files read"
  if command -v hardening-check >/dev/null 2>&1; then
    if ! xargs hardening-check --nocfprotection --nofortify <"$work/elves" >"$work/hardening.log" 2>&1; then
      cat "$work/hardening.log"
      echo "FAILED: hardening-check found missing hardening"
      failed=1
    else
      echo "hardening-check: accepted"
    fi
  else
    echo "hardening-check: not run, it is missing (Debian: devscripts)"
  fi
fi

# lintian warns that it runs as root; that is not a finding about the package.
lintian --fail-on $fail_on --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
status=$?
grep -v "running with root privileges is not recommended" "$work/lintian.log"
if [ $status != 0 ]; then
  echo "FAILED: lintian found findings of level $fail_on or above (status $status)"
  failed=1
fi
[ $failed = 0 ] && echo "lintian: nothing of level $fail_on or above" && rm -rf "$work"
exit $failed
