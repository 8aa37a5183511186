#!/usr/bin/env bash
# The bash completion of pitwright-cli: commands, sub-commands, options, palette names and the
# files each place takes. Usage: completion_test.sh COMPLETION_SCRIPT

script=$1
[ -f /usr/share/bash-completion/bash_completion ] || { echo "SKIP: bash-completion is not installed"; exit 77; }
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$script"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch CARS.PIX hud.pix intro.flc anim.FLI a.bmp b.png crash.wav CRASH.bak notes.txt
mkdir out

failed=0
# expect "LINE" "EXPECTED WORDS": completes the last word of LINE (a trailing blank starts an
# empty word) and compares the sorted candidates.
expect() {
    local line=$1 want=$2
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _pitwright_cli pitwright-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed 's#/$##' | sort | xargs)
    want=$(printf '%s\n' $want | sort | xargs)
    if [ "$got" != "$want" ]; then
        echo "FAIL: '$line' completed to '$got', expected '$want'"
        failed=1
    fi
}

expect "pitwright-cli " "palettes make-demo pix fli picture wav"
expect "pitwright-cli p" "palettes picture pix"
expect "pitwright-cli pix " "info bmp flip erase export import"
expect "pitwright-cli fli b" "bmp build"
expect "pitwright-cli fli " "info frames bmp export import build delete insert move speed"
expect "pitwright-cli fli move intro.flc 1 2 -" "-o --help"
expect "pitwright-cli wav re" "replace restore"
expect "pitwright-cli fli build x.fli a.bmp --palette " "first menu race optimal"
expect "pitwright-cli pix import CARS.PIX 1 b.png -o o.pix --dither " "none diffuse ordered"
expect "pitwright-cli wav convert crash.wav out.wav --bits " "8 16"
expect "pitwright-cli --v" "--version"
expect "pitwright-cli pix export --" "--palette --frame --data --format --help"
expect "pitwright-cli pix info x --" "--json --help"
expect "pitwright-cli pix export CARS.PIX out --palette " "race menu"
expect "pitwright-cli fli bmp intro.flc 1 x.bmp --palette " "menu race file"
expect "pitwright-cli fli export intro.flc out --palette " "menu race"
expect "pitwright-cli pix export CARS.PIX out --format " "bmp png"
# Files by the place they take: pixelmaps, animations, pictures, sounds, backups, directories.
expect "pitwright-cli pix info " "CARS.PIX hud.pix out"
expect "pitwright-cli fli info " "intro.flc anim.FLI out"
expect "pitwright-cli pix export CARS.PIX " "out"
expect "pitwright-cli pix flip CARS.PIX 3 " "h v"
expect "pitwright-cli pix import CARS.PIX 3 " "a.bmp b.png out"
expect "pitwright-cli fli build new.fli a.bmp " "a.bmp b.png out"
expect "pitwright-cli fli delete " "intro.flc anim.FLI out"
expect "pitwright-cli fli insert intro.flc 2 " "a.bmp b.png out"
expect "pitwright-cli wav restore " "CRASH.bak out"
expect "pitwright-cli wav replace crash.wav " "crash.wav out"
expect "pitwright-cli --palette race pix " "info bmp flip erase export import"
exit $failed
