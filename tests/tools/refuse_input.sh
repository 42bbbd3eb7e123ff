#!/usr/bin/env bash
# The tools and the runner given what is not a regular file (a directory, a FIFO, a
# device) or a file too large: a clear error naming it and a failure exit, never a
# hang, a crash or an empty result. Also the settings file named by the environment.
#   refuse_input.sh ZU-SHADERPACK ZU-ZMLC ZU-RCC ZMLRUN VERDANT-PROBE
set -u
shaderpack=$1 zmlc=$2 rcc=$3 zmlrun=$4 probe=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/dir"
mkfifo "$work/fifo"
printf x > "$work/code"
failures=0

# expect STATUS TEXT COMMAND...: the command exits with STATUS within 20 s and its
# output holds TEXT.
expect() {
  local status=$1 text=$2
  shift 2
  local out rc
  out=$(timeout 20 "$@" 2>&1 </dev/null)
  rc=$?
  if [ "$rc" -ne "$status" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAILED: $* (exit $rc, expected $status with \"$text\"):"
    echo "$out" | head -5
    failures=$((failures + 1))
  fi
}

for bad in "$work/dir" "$work/fifo" /dev/zero; do
  expect 1 "$bad: cannot read" "$shaderpack" --list "$bad"
  expect 1 "$bad: cannot read" "$shaderpack" --reflect "$bad" --output "$work/out.zsb" \
    --variant spirv 100 main "$work/code"
  expect 1 "$bad: cannot read the document" "$zmlc" --name X --unit "$work/x.cpp" --table "$work/x.inc" "$bad"
  expect 1 "cannot read $bad" "$rcc" --name X -o "$work/x.cpp" "$bad"
  printf 'a.txt %s 0\n' "$bad" > "$work/list"
  expect 1 "list:1: cannot read $bad" "$rcc" --name X -o "$work/x.cpp" "$work/list"
  expect 1 "$bad: cannot read the document" "$zmlrun" "$bad"
done
expect 1 "is a directory" "$shaderpack" --list "$work/dir"
expect 1 "is not a regular file" "$zmlc" --name X --unit "$work/x.cpp" --table "$work/x.inc" /dev/zero
test ! -e "$work/x.cpp" || { echo "FAILED: an output was written"; failures=$((failures + 1)); }

# The settings file: refused with one warning, and the process carries on.
for bad in "$work/dir" "$work/fifo" /dev/zero "$work/missing.conf"; do
  out=$(ZU_VIREO_CONTROLS_CONF=$bad timeout 20 "$probe" 2>&1 </dev/null)
  rc=$?
  n=$(grep -c "^ZU_VIREO_CONTROLS_CONF: $bad" <<<"$out")
  if [ "$rc" -ne 0 ] || [ "$n" -ne 1 ]; then
    echo "FAILED: ZU_VIREO_CONTROLS_CONF=$bad (exit $rc, $n warnings)"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
