#!/usr/bin/env bash
# Side-by-side duplicate search: our scanner (tavio-bench) against jdupes, rdfind, fdupes and rmlint on
# one reproducible corpus, warm cache, equivalent options: recursive, minimum size 1 MiB, hidden files
# excluded, hard-linked files left out, empty files excluded, links not followed.
#
#   bash bench/duplicates/run.sh
#
# The corpus (about 108,000 files, 7.4 GB) goes to $TAVIO_BENCH_DIR/corpus (default
# /tmp/tavio-bench-duplicates/corpus) and is reused by later runs; delete that folder when done.
# TAVIO_BUILD_DIR names the build (default ./build); TAVIO_BENCH_REPEAT the runs per tool (default 3,
# the median is shown).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="${TAVIO_BENCH_DIR:-/tmp/tavio-bench-duplicates}"
build="${TAVIO_BUILD_DIR:-$root/build}"
repeat="${TAVIO_BENCH_REPEAT:-3}"
min_size=1048576

# --- tools -----------------------------------------------------------------------------------------------
bash "$root/scripts/install-deps.sh" jdupes rdfind fdupes rmlint time openssl python3

bench="$build/bench/tavio-bench"
if [ ! -x "$bench" ]; then
  TAVIO_BUILD_DIR="$build" bash "$root/scripts/build.sh" -DTAVIO_BUILD_BENCH=ON
fi

# --- corpus ----------------------------------------------------------------------------------------------
mkdir -p "$work"
work="$(cd "$work" && pwd -P)"
corpus="$work/corpus"
version="$(python3 "$here/corpus.py" version)"
if [ "$(cat "$work/corpus.version" 2>/dev/null || true)" != "$version" ]; then
  rm -rf "$corpus" "$work/corpus.version"
  free_kb="$(df -Pk "$work" | awk 'NR==2 {print $4}')"
  if [ "$free_kb" -lt $((9 * 1024 * 1024)) ]; then
    echo "Not enough space in $work: the corpus needs about 7.5 GB (9 GB free asked)." >&2
    exit 1
  fi
  echo "Generating the corpus in $corpus …"
  python3 "$here/corpus.py" generate "$corpus"
  echo "$version" > "$work/corpus.version"
fi

out="$work/results"
rm -rf "$out"
mkdir -p "$out"

python3 "$here/corpus.py" facts "$corpus" "$min_size" > "$out/facts.json"

# Whether the corpus lies on a disk that says it rotates; the scanner then hashes on one thread.
dev="$(stat -c '%d' "$corpus")"
rotational="unknown"
sysdev="/sys/dev/block/$((dev >> 8)):$((dev & 255))"
if [ -e "$sysdev/queue/rotational" ]; then
  rotational="$(cat "$sysdev/queue/rotational")"
elif [ -e "$sysdev/../queue/rotational" ]; then
  rotational="$(cat "$sysdev/../queue/rotational")"
fi
echo "$rotational" > "$out/rotational"

# --- warm cache: every file's content and every folder's entries once --------------------------------------
echo "Warming the cache …"
find "$corpus" -type f -print0 | xargs -0 -P 8 -n 2000 cat > /dev/null

# --- OpenSSL's own SHA-256 speed on 1 MiB blocks, in this run -------------------------------------------------
openssl speed -evp sha256 -bytes 1048576 -seconds 3 > "$out/openssl.txt" 2>/dev/null

# --- runs ------------------------------------------------------------------------------------------------
# Each run: stdout to NAME.N.out, /usr/bin/time -v report to NAME.N.time, stderr to NAME.N.err.
run() {
  local name="$1"; shift
  local i
  for ((i = 1; i <= repeat; i++)); do
    (cd "$out" && /usr/bin/time -v -o "$out/$name.$i.time" "$@" > "$out/$name.$i.out" 2> "$out/$name.$i.err") || {
      echo "$name failed, see $out/$name.$i.err" >&2
      return 1
    }
  done
  echo "  $name done"
}

echo "Running every tool $repeat times …"
threads="$(nproc)"
pool=$((threads < 8 ? threads : 8))
run tavio "$bench" duplicates --min-size "$min_size" --groups "$corpus"
TAVIO_BENCH_THREADS=1 run tavio-1-thread "$bench" duplicates --min-size "$min_size" --groups "$corpus"
TAVIO_BENCH_THREADS="$pool" run "tavio-$pool-threads" "$bench" duplicates --min-size "$min_size" --groups "$corpus"
run jdupes jdupes -q -r -A -X "size+=:1M" "$corpus"
run fdupes fdupes -q -r -n -A -G "$min_size" "$corpus"
# rdfind: -ignoreempty first, it would reset -minsize to 1 if it came after it.
run rdfind rdfind -ignoreempty true -minsize "$min_size" -followsymlinks false -removeidentinode true \
  -makeresultsfile true -outputname "$out/rdfind.results" "$corpus"
cp "$out/rdfind.results" "$out/rdfind.groups"
run rmlint rmlint -T df -s 1MB -L -F -R -o "fdupes:$out/rmlint.groups" "$corpus"

python3 "$here/report.py" "$out" "$corpus" "$min_size" "$repeat" "$pool"
echo
echo "The corpus stays in $corpus for later runs; remove $work to free its space."
