#!/usr/bin/env bash
# Measures a clean `make test` the way docs/build.md records it: a fresh clone of a commit, an
# empty private compiler cache, `taskset -c 0,1 make test JOBS=2`, then the
# wall-clock and CPU time, the build and test shares and the load before and after.
#
#   tools/measure-clean-build.sh [COMMIT]          # default: HEAD of this checkout
#
# CPUS (default 0,1) and JOBS (default 2) choose the cores and jobs; TARGET=build measures what
# `make run` builds before its first frame instead of `make test` (e.g. CPUS=0-5 JOBS=6
# TARGET=build); KEEP=1 keeps the clone and its log; WORK chooses the folder (default: a new
# one under /tmp). Only committed work is
# measured. On a machine shared with other builds CPU time is the figure to compare; wall
# clock is meaningful only when the machine is otherwise quiet (see the load lines).
set -euo pipefail

# The whole script is read before it runs, so editing this file during a measurement (which
# takes the better part of an hour) cannot change the run under way.
main() {

source_repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$source_repo" rev-parse --verify "${1:-HEAD}^{commit}")
cpus=${CPUS:-0,1}
jobs=${JOBS:-2}
target=${TARGET:-test}
work=${WORK:-$(mktemp -d /tmp/tilvan-clean.XXXXXX)}
mkdir -p "$work"
# mktemp makes the folder for its owner alone; a test that installs as another account (run as
# root, the install test plays the player as nobody) must read the clone, as in any checkout.
chmod 755 "$work"
log=$work/make-$target.log
times=$work/time.txt

git clone --quiet --no-checkout "$source_repo" "$work/src"
git -C "$work/src" checkout --quiet --detach "$commit"

# Nothing an earlier build left may help this one.
export CCACHE_DIR=$work/ccache
rm -rf "$CCACHE_DIR"

echo "commit      $(git -C "$work/src" log -1 --format='%h %cs %s' | cut -c1-90)"
echo "machine     $(nproc) cores, $(free -g | awk '/^Mem:/ {print $2}') GB; make $target on cores $cpus, JOBS=$jobs"
echo "load before $(cut -d' ' -f1-3 /proc/loadavg)"
echo "started     $(date '+%F %T')"

status=0
( cd "$work/src" &&
  /usr/bin/time -f '%e %U %S' -o "$times" taskset -c "$cpus" make "$target" JOBS="$jobs" ) \
  > "$log" 2>&1 || status=$?

# time puts "Command exited with non-zero status N" above its figures when the make failed.
read -r wall user sys < <(tail -n 1 "$times") || { wall=0 user=0 sys=0; }
test_wall=$(sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec.*/\1/p' "$log" | tail -n 1)
summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
skipped=$(grep -cE '\*\*\*Skipped|Not Run' "$log" || true)

minutes() { awk -v s="$1" 'BEGIN { printf "%d min %02d s", s / 60, s % 60 }'; }
echo "finished    $(date '+%F %T'), exit status $status"
echo "load after  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "wall        $(minutes "$wall")"
if [ -n "$test_wall" ]; then
  echo "  build     $(minutes "$(awk -v a="$wall" -v b="$test_wall" 'BEGIN { print a - b }')") (everything before the test run)"
  echo "  tests     $(minutes "$test_wall")"
fi
awk -v u="$user" -v s="$sys" \
  'BEGIN { printf "CPU         %.1f CPU-min (user %.1f, system %.1f)\n", (u + s) / 60, u / 60, s / 60 }'
echo "tests       ${summary:-no summary line}; $skipped skipped"
if [ "${KEEP:-0}" = 1 ] || [ "$status" -ne 0 ]; then
  echo "log         $log"
else
  rm -rf "$work"
fi
return "$status"
}

main "$@"
exit
