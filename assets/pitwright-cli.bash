# bash completion for pitwright-cli                                     -*- shell-script -*-
# Installed as share/bash-completion/completions/pitwright-cli.

_pitwright_cli()
{
    local cur prev words cword
    _init_completion || return

    # The command words typed so far (options and their values left out).
    local -a cmd=()
    local i w
    for ((i = 1; i < cword; i++)); do
        w=${words[i]}
        case $w in
            --palette | --data | --format | --frame | -o | --speed | --race | --menu | --dither | --avoid | \
                --transparent | --like | --rate | --channels | --bits)
                ((i++)) ;;
            -*) ;;
            *) cmd+=("$w") ;;
        esac
    done

    case $prev in
        --palette)
            if [[ ${cmd[0]-} == fli && ${cmd[1]-} == bmp ]]; then
                COMPREPLY=($(compgen -W 'menu race file' -- "$cur"))
            elif [[ ${cmd[0]-} == fli && ${cmd[1]-} == build ]]; then
                COMPREPLY=($(compgen -W 'first menu race optimal' -- "$cur"))
            elif [[ ${cmd[0]-} == fli ]]; then
                COMPREPLY=($(compgen -W 'menu race' -- "$cur"))
            else
                COMPREPLY=($(compgen -W 'race menu' -- "$cur"))
            fi
            return ;;
        --format)
            COMPREPLY=($(compgen -W 'bmp png' -- "$cur"))
            return ;;
        --dither)
            COMPREPLY=($(compgen -W 'none diffuse ordered' -- "$cur"))
            return ;;
        --bits)
            COMPREPLY=($(compgen -W '8 16' -- "$cur"))
            return ;;
        --like)
            _filedir wav
            return ;;
        --frame | --speed | --avoid | --transparent | --rate | --channels)
            return ;;
        --data)
            _filedir dat
            return ;;
        --race | --menu)
            _filedir '@(bmp|pal|raw)'
            return ;;
        -o)
            _filedir
            return ;;
    esac

    local opts=""
    case "${cmd[0]-} ${cmd[1]-}" in
        "palettes build") opts="--race --menu -o" ;;
        "pix info" | "fli info") opts="--json" ;;
        "pix bmp") opts="--palette --data --format" ;;
        "pix flip" | "pix erase") opts="-o" ;;
        "pix import") opts="-o --dither --palette --avoid --transparent --data" ;;
        "pix export") opts="--palette --frame --data --format" ;;
        "fli bmp") opts="--palette --data" ;;
        "fli export") opts="--palette --data --format" ;;
        "fli import") opts="-o --frame --dither --palette --avoid --transparent --data" ;;
        "fli build") opts="--speed --palette --dither --avoid --transparent --data" ;;
        "fli delete" | "fli move" | "fli speed") opts="-o" ;;
        "fli insert") opts="-o --dither --palette --avoid --transparent --data" ;;
        "picture map") opts="--palette --dither --avoid --transparent --data" ;;
        "wav convert") opts="--like --rate --channels --bits" ;;
        "wav replace") opts="--backup --convert" ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$opts --help" -- "$cur"))
        [[ ${#cmd[@]} -eq 0 ]] && COMPREPLY+=($(compgen -W '--version' -- "$cur"))
        return
    fi

    case ${#cmd[@]} in
        0)
            COMPREPLY=($(compgen -W 'palettes make-demo pix fli picture wav' -- "$cur"))
            return ;;
        1)
            case ${cmd[0]-} in
                palettes) COMPREPLY=($(compgen -W 'build' -- "$cur")) ;;
                pix) COMPREPLY=($(compgen -W 'info bmp flip erase export import' -- "$cur")) ;;
                fli) COMPREPLY=($(compgen -W 'info frames bmp export import build delete insert move speed' -- "$cur")) ;;
                picture) COMPREPLY=($(compgen -W 'map' -- "$cur")) ;;
                wav) COMPREPLY=($(compgen -W 'info convert replace restore export' -- "$cur")) ;;
                make-demo) _filedir -d ;;
            esac
            return ;;
    esac

    # Positional arguments: the word's place after the command decides what it is.
    local n=$((${#cmd[@]} - 2))  # arguments before this one
    case "${cmd[0]-} ${cmd[1]-}" in
        "pix info" | "pix bmp" | "pix flip" | "pix erase" | "pix export" | "pix import")
            case "${cmd[1]-}:$n" in
                *:0) _filedir pix ;;
                export:1) _filedir -d ;;
                import:2) _filedir '@(bmp|png|jpg|jpeg|gif)' ;;
                flip:2) COMPREPLY=($(compgen -W 'h v' -- "$cur")) ;;
                bmp:2) _filedir '@(bmp|png)' ;;
            esac ;;
        "fli info" | "fli frames" | "fli bmp" | "fli export" | "fli import" | "fli delete" | "fli insert" | "fli move" | "fli speed")
            case "${cmd[1]-}:$n" in
                *:0) _filedir '@(fli|flc)' ;;
                insert:2) _filedir '@(bmp|png|jpg|jpeg|gif)' ;;
                export:1) _filedir -d ;;
                import:1) _filedir '@(bmp|png|jpg|jpeg|gif)' ;;
                frames:1) _filedir raw ;;
                bmp:2) _filedir bmp ;;
            esac ;;
        "fli build")
            if ((n == 0)); then _filedir '@(fli|flc)'; else _filedir '@(bmp|png|jpg|jpeg|gif)'; fi ;;
        "picture map")
            if ((n == 0)); then _filedir '@(bmp|png|jpg|jpeg|gif)'; elif ((n == 1)); then _filedir '@(png|bmp)'; fi ;;
        "wav info")
            ((n == 0)) && _filedir '@(wav|flac|ogg|oga|opus|mp3)' ;;
        "wav convert")
            if ((n == 0)); then _filedir '@(wav|flac|ogg|oga|opus|mp3)'; elif ((n == 1)); then _filedir wav; fi ;;
        "wav replace")
            case $n in
                0) _filedir wav ;;
                1) _filedir '@(wav|flac|ogg|oga|opus|mp3)' ;;
            esac ;;
        "wav restore")
            ((n == 0)) && _filedir bak ;;
        "wav export")
            case $n in
                0) _filedir wav ;;
                1) _filedir -d ;;
            esac ;;
    esac
} &&
    complete -F _pitwright_cli pitwright-cli

# ex: filetype=sh
