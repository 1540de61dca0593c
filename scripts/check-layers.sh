#!/usr/bin/env bash
# Fails when an include runs back up the order Shell → Screens → Model → Components → Theme, Desktop →
# CleanCore, when one screen reaches into another instead of through Screens/Kit, when the engine's
# Platform/ reaches above the file and text helpers it stands on, or when an include names its header
# with ".." (which would walk around every rule here).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root/Sources"

found=0
# forbid FOLDER REGEX: no file below FOLDER includes a header whose path matches REGEX.
forbid() {
    local hits
    if [ ! -e "$1" ]; then
        echo "layers: $1 is not there: the rules above need mending" >&2
        exit 1
    fi
    hits="$(grep -rnHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($2)" "$1" || true)"
    if [ -n "$hits" ]; then
        echo "$hits"
        found=1
    fi
}

app="(Components|Model|Screens|Shell|Theme|Desktop)/"
forbid CleanCore "$app"
forbid Pellistrander/Theme "(Components|Model|Screens|Shell|Desktop)/"
forbid Pellistrander/Desktop "(Components|Model|Screens|Shell|Theme)/"
forbid Pellistrander/Components "(Model|Screens|Shell)/"
forbid Pellistrander/Model "(Screens|Shell)/"
forbid Pellistrander/Screens "Shell/"
# Platform/ stands on the engine's file and text helpers alone, and they on nothing of the engine but each
# other and Platform/: the scanners, hashing, the cleanup service and the journal sit above both.
base="FileError|PathNames|PathSafety|RegularFile|TextRules|UniqueFd"
above="$(ls CleanCore/*.h | xargs -n1 basename | sed 's/\.h$//' | grep -vxE "$base" | paste -sd '|')"
forbid CleanCore/Platform "($above)\.h"
for helper in $(ls CleanCore/*.h CleanCore/*.cpp | grep -E "/($base)\.(h|cpp)$"); do
    forbid "$helper" "($above)\.h"
done
# Every include names its header from an include folder, never by a path that climbs out of one.
for folder in . ../Tests ../bench ../fuzz; do
    forbid "$folder" '[^>"]*\.\.'
done
# Kit serves every screen and knows none of them; a screen knows Kit and itself.
for screen in Pellistrander/Screens/*/; do
    name="$(basename "$screen")"
    others="$(ls Pellistrander/Screens | grep -vxE "Kit|$name" | paste -sd '|')"
    forbid "$screen" "Screens/($others)/"
done

if [ "$found" -ne 0 ]; then
    echo "layers: the includes above run against the order of the folders" >&2
    exit 1
fi
echo "layers: clean"
