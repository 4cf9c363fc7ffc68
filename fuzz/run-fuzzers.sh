#!/bin/sh
# Runs every libFuzzer harness for the same time, all at once, and prints one
# summary line for each. A harness stops at its first finding; the others go
# on. The exit status is the number of findings (0: none).
#
#   fuzz/run-fuzzers.sh BUILD_DIR SECONDS NAME...
# Corpus and logs go to BUILD_DIR/fuzz: corpus-NAME, NAME.log, and the
# finding itself to NAME-crash-* (or -leak-, -timeout-, -oom-).
set -u
build=$(cd "$1" && pwd)
seconds=$2
shift 2
dir=$build/fuzz
src=$(cd "$(dirname "$0")" && pwd)

for name in "$@"; do
  mkdir -p "$dir/corpus-$name"
  rm -f "$dir/$name.status"
  (
    "$dir/fuzz_$name" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
      -artifact_prefix="$dir/$name-" "$dir/corpus-$name" "$src/corpus/$name" \
      >"$dir/$name.log" 2>&1
    echo $? >"$dir/$name.status"
  ) &
done
wait

findings=0
for name in "$@"; do
  status=$(cat "$dir/$name.status" 2>/dev/null || echo 1)
  if [ "$status" = 0 ]; then
    printf 'fuzz_%s, %s s: no finding, %s\n' "$name" "$seconds" "$(grep '^Done' "$dir/$name.log" | tail -n 1)"
  else
    findings=$((findings + 1))
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$dir/$name.log" | tail -n 1)
    printf 'fuzz_%s, %s s: FINDING (exit %s) %s, log %s\n' "$name" "$seconds" "$status" "${artifact:-}" "$dir/$name.log"
    grep -m 3 -E '^FINDING|ERROR: |SUMMARY: ' "$dir/$name.log" | sed 's/^/    /'
  fi
done
echo "fuzzing: $findings finding(s) in $# harness(es), $seconds s each"
exit "$findings"
