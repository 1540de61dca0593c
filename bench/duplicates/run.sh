#!/usr/bin/env bash
# Side-by-side duplicate search on one reproducible corpus, warm cache: our scanner (tavio-bench) in its
# default mode, with one thread and with the pool forced on, against a generic pipeline doing the same
# work (find + sha256sum over the files of equal size with xargs -P, see pipeline.sh). Minimum sizes
# 1 byte and 1 MiB; hidden files excluded, hard-linked files left out, empty files excluded, links not
# followed. Runs are interleaved in rotating order; medians and per-round ratios are reported.
#
#   bash bench/duplicates/run.sh
#
# The corpus (about 108,000 files, 7.4 GB) goes to $TAVIO_BENCH_DIR/corpus (default
# /tmp/tavio-bench-duplicates/corpus) and is reused by later runs; delete that folder when done.
# TAVIO_BUILD_DIR names the build (default ./build); TAVIO_BENCH_REPEAT the rounds (default 5);
# TAVIO_BENCH_SCALE the size of the corpus (default 1, see corpus.py); TAVIO_BENCH_CORPUS an existing
# folder to search instead of the generated corpus (a copy of /usr/share and /usr/lib, say: the walk
# needs a tree without hidden or hard-linked files for the pipeline to find the same groups).
# After the duplicate search, the application and leftover scans are timed against du (bench/scan_vs_du)
# on a fake home grown once in $TAVIO_BENCH_DIR/home (at the default scale).
# Besides the pipeline, each round times a bare `find` of the same folders (the walk's reference), `cat` of
# the candidates on one process per core (reading the bytes without hashing them: the ceiling of a hashing
# stage that reads through the page cache), our search of an empty folder (the fixed cost of a run, for the
# memory per searched file) and our search of 32 small files (the fixed cost with every hashing worker and
# the hashing code in memory).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="${TAVIO_BENCH_DIR:-/tmp/tavio-bench-duplicates}"
build="${TAVIO_BUILD_DIR:-$root/build}"
repeat="${TAVIO_BENCH_REPEAT:-5}"
min_sizes=(1 1048576)

# --- tools -----------------------------------------------------------------------------------------------
bash "$root/scripts/install-deps.sh" time openssl python3 findutils coreutils mawk

bench="$build/bench/tavio-bench"
if [ ! -x "$bench" ]; then
  TAVIO_BUILD_DIR="$build" bash "$root/scripts/build.sh" -DTAVIO_BUILD_BENCH=ON
fi

# --- corpus ----------------------------------------------------------------------------------------------
mkdir -p "$work"
work="$(cd "$work" && pwd -P)"
corpus="$work/corpus"
if [ -n "${TAVIO_BENCH_CORPUS:-}" ]; then
  corpus="$(cd "$TAVIO_BENCH_CORPUS" && pwd -P)"
  version="given"
  echo "$version" > "$work/corpus.version.given"
else
version="$(python3 "$here/corpus.py" version)"
if [ "$(cat "$work/corpus.version" 2>/dev/null || true)" != "$version" ]; then
  rm -rf "$corpus" "$work/corpus.version"
  free_kb="$(df -Pk "$work" | awk 'NR==2 {print $4}')"
  need_kb="$(python3 -c "print(int(9 * 1024 * 1024 * float('${TAVIO_BENCH_SCALE:-1}')))")"
  if [ "$free_kb" -lt "$need_kb" ]; then
    echo "Not enough space in $work: the corpus needs about $((need_kb / 1024 / 1024)) GB free." >&2
    exit 1
  fi
  echo "Generating the corpus in $corpus …"
  python3 "$here/corpus.py" generate "$corpus"
  echo "$version" > "$work/corpus.version"
fi
fi
empty="$work/empty"
mkdir -p "$empty"
pairs="$work/pairs"
if [ ! -f "$pairs/15b" ]; then
  mkdir -p "$pairs"
  for i in $(seq 0 15); do
    head -c 4096 /dev/urandom > "$pairs/${i}a"
    head -c 4096 /dev/urandom > "$pairs/${i}b"
  done
fi

out="$work/results"
rm -rf "$out"
mkdir -p "$out"
for min in "${min_sizes[@]}"; do
  python3 "$here/corpus.py" facts "$corpus" "$min" > "$out/facts.$min.json"
  python3 "$here/corpus.py" candidates "$corpus" "$min" > "$out/candidates.$min"
done

# --- warm cache: every file's content and every folder's entries once --------------------------------------
echo "Warming the cache …"
find "$corpus" -type f -print0 | xargs -0 -P 8 -n 2000 cat > /dev/null

# --- OpenSSL's own SHA-256 speed on 1 MiB blocks, in this run -------------------------------------------------
openssl speed -evp sha256 -bytes 1048576 -seconds 3 > "$out/openssl.txt" 2>/dev/null

# --- runs ------------------------------------------------------------------------------------------------
threads="$(nproc)"
pool=$((threads < 8 ? threads : 8))
contenders=(tavio tavio-1-thread "tavio-$pool-threads" pipeline find read tavio-empty tavio-pairs)

# One run: stdout to NAME.MIN.N.out, /usr/bin/time -v report to .time, stderr to .err.
run_one() {
  local name="$1" min="$2" i="$3"
  local base="$out/$name.$min.$i"
  local -a command
  case "$name" in
    tavio) command=(env -u TAVIO_BENCH_THREADS "$bench" duplicates --min-size "$min" --groups "$corpus") ;;
    tavio-1-thread) command=(env TAVIO_BENCH_THREADS=1 TAVIO_BENCH_WALK_THREADS=1 "$bench" duplicates --min-size "$min" --groups "$corpus") ;;
    tavio-*-threads) command=(env TAVIO_BENCH_THREADS="$pool" "$bench" duplicates --min-size "$min" --groups "$corpus") ;;
    pipeline) command=(bash "$here/pipeline.sh" "$corpus" "$min" "$pool") ;;
    find) command=(find "$corpus" -name '.*' -prune -o -type f -printf '%s %p\n') ;;
    read) command=(xargs -0 -r -P "$threads" -n 256 -a "$out/candidates.$min" cat) ;;
    tavio-empty) command=(env -u TAVIO_BENCH_THREADS "$bench" duplicates --min-size "$min" --groups "$empty") ;;
    tavio-pairs) command=(env -u TAVIO_BENCH_THREADS "$bench" duplicates --min-size 1 --groups "$pairs") ;;
  esac
  local to="$base.out"
  [ "$name" != read ] || to=/dev/null
  (cd "$out" && /usr/bin/time -v -o "$base.time" "${command[@]}" > "$to" 2> "$base.err") || {
    echo "$name failed, see $base.err" >&2
    return 1
  }
}

echo "Running ${#contenders[@]} contenders × ${#min_sizes[@]} minimum sizes × $repeat rounds, interleaved …"
for min in "${min_sizes[@]}"; do
  for ((i = 1; i <= repeat; i++)); do
    n=${#contenders[@]}
    for ((k = 0; k < n; k++)); do
      run_one "${contenders[$(((k + i) % n))]}" "$min" "$i"
    done
  done
  echo "  min size $min done"
done

python3 "$here/report.py" "$out" "$corpus" "$repeat" "$pool" "$threads" "${min_sizes[@]}"

# --- the application and leftover scans against du, on a fake home grown once ------------------------------
# (a scaled-down run uses the benchmark's own small synthetic home instead, built anew each time).
home=()
if [ "${TAVIO_BENCH_SCALE:-1}" = 1 ]; then
  home=("$work/home")
  if [ ! -d "$work/home/Applications" ]; then
    echo "Growing the fake home in $work/home …"
    python3 "$here/corpus.py" home "$work/home" > /dev/null
  fi
fi
scan_vs_du="$build/bench/scan_vs_du"
if [ -x "$scan_vs_du" ]; then
  echo
  echo "Application and leftover scans:"
  TAVIO_BENCH_ROUNDS="$repeat" "$scan_vs_du" "${home[@]}"
fi
echo
echo "The corpus stays in $corpus for later runs; remove $work to free its space."
