#!/usr/bin/env bash
# Checks that the folders of src/ include each other only downwards, as README.md draws them:
#   base < imaging < shell < frames < pix, fli, sound < app      (a folder and its ui/ are one floor)
# An editor (pix, fli, sound) never includes another editor; only app includes the editors; the
# programs beside the editor (cli, thumbnailer, qtplugin) include the core floors only (no ui/
# folder, no app) and nothing includes them; a core file (outside any ui/ folder) includes no ui/
# header, so the core builds without Qt. Both forms of include count, "..." and <...>, when they
# name one of our folders. Prints each include that breaks a rule and exits 1 when there is one.
set -euo pipefail
src=${1:-$(dirname "$(readlink -f "$0")")/../src}
cd "$src"

floor() {
    case $1 in
        base) echo 0 ;; imaging) echo 1 ;; shell) echo 2 ;; frames) echo 3 ;;
        pix | fli | sound) echo 4 ;; app) echo 5 ;; cli | thumbnailer | qtplugin) echo 6 ;; *) echo -1 ;;
    esac
}

bad=0
complain() {
    echo "$1: includes \"$2\": $3"
    bad=1
}

while IFS= read -r file; do
    from=${file%%/*}
    fromFloor=$(floor "$from")
    while IFS= read -r inc; do
        to=${inc%%/*}
        toFloor=$(floor "$to")
        [ "$toFloor" -lt 0 ] && continue  # not one of ours
        if [[ $file != */ui/* && $inc == */ui/* && $from != app ]]; then
            complain "$file" "$inc" "core code includes window code"
        fi
        if [ "$toFloor" -eq 6 ] && [ "$to" != "$from" ]; then
            complain "$file" "$inc" "only $to itself includes $to"
            continue
        fi
        if [ "$fromFloor" -eq 6 ]; then
            if [ "$to" = app ] || [ "$to" = frames ] || [[ $inc == */ui/* ]]; then
                complain "$file" "$inc" "$from uses the core floors only"
            fi
            continue
        fi
        if [ "$toFloor" -gt "$fromFloor" ]; then
            complain "$file" "$inc" "$from is below $to"
        elif [ "$toFloor" -eq 4 ] && [ "$fromFloor" -eq 4 ] && [ "$to" != "$from" ]; then
            complain "$file" "$inc" "an editor never includes another editor"
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]\([^">]*\)[">].*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

if [ "$bad" -ne 0 ]; then
    echo "The include layout is broken; see CONTRIBUTING.md for the floors."
    exit 1
fi
echo "Include layout: every include goes down a floor or stays on its own."
