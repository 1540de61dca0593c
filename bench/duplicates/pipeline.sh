#!/usr/bin/env bash
# The duplicate search done with generic tools, as the side-by-side reference of run.sh: the same rules
# as ours (regular files only, not hidden anywhere below the root, at least MIN_SIZE bytes and never
# empty, one link, links not followed), sizes first, SHA-256 only of files whose size occurs twice,
# hashed on THREADS processes. Prints the groups as sha256sum lines, groups separated by empty lines.
#
#   pipeline.sh ROOT MIN_SIZE THREADS
#
# Paths go through line-based tools, so they must not hold a tab or a line break (the corpus has none).
set -euo pipefail
root="$1"
min_size="$2"
threads="$3"
[ "$min_size" -ge 1 ] || min_size=1
list="$(mktemp)"
trap 'rm -f "$list"' EXIT
find "$root" -name '.*' -prune -o -type f -links 1 -size +$((min_size - 1))c -printf '%s\t%p\n' > "$list"
awk -F'\t' 'NR == FNR { count[$1]++; next } count[$1] >= 2 { print $2 }' "$list" "$list" \
  | tr '\n' '\0' \
  | xargs -0 -r -P "$threads" -n 256 sha256sum \
  | sort \
  | uniq -w64 --all-repeated=separate
