# bash completion for kelvorin and kelvorin-pclview.

_kelvorin() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        --png) compopt -o filenames; COMPREPLY=($(compgen -f -X '!*.[pP][nN][gG]' -- "$cur") $(compgen -d -- "$cur")); return ;;
        --svg) compopt -o filenames; COMPREPLY=($(compgen -f -X '!*.[sS][vV][gG]' -- "$cur") $(compgen -d -- "$cur")); return ;;
        --pdf) compopt -o filenames; COMPREPLY=($(compgen -f -X '!*.[pP][dD][fF]' -- "$cur") $(compgen -d -- "$cur")); return ;;
        --text) compopt -o filenames; COMPREPLY=($(compgen -W '-' -- "$cur") $(compgen -f -X '!*.[tT][xX][tT]' -- "$cur") $(compgen -d -- "$cur")); return ;;
        --size) COMPREPLY=($(compgen -W '640x480 800x600 1280x960 1600x1200 1920x1440' -- "$cur")); return ;;
        --cells) COMPREPLY=($(compgen -W '80x24 100x30 120x40 160x50' -- "$cur")); return ;;
        --theme) COMPREPLY=($(compgen -W 'dark light auto' -- "$cur")); return ;;
        --help|-h|--version) return ;;
    esac
    # --color=WHEN, whether or not "=" splits the words.
    if [[ $prev == = && ${COMP_WORDS[COMP_CWORD-2]} == --color ]]; then
        COMPREPLY=($(compgen -W 'auto always never' -- "$cur"))
        return
    fi
    if [[ $cur == --color=* ]]; then
        COMPREPLY=($(compgen -W '--color=auto --color=always --color=never' -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--batch -q --quiet --png --svg --pdf --text --size --cells --color --color= --theme --classic --no-live -h --help --version' -- "$cur"))
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
        return
    fi
    # The command file: .FUN files first, any file when none matches.
    compopt -o filenames
    COMPREPLY=($(compgen -f -X '!*.[fF][uU][nN]' -- "$cur") $(compgen -d -- "$cur"))
    [[ ${#COMPREPLY[@]} -eq 0 ]] && COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _kelvorin kelvorin

_kelvorin_pclview() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-h --help --version' -- "$cur"))
        return
    fi
    compopt -o filenames
    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -f -X '!*.[pP][cC][lL]' -- "$cur") $(compgen -d -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _kelvorin_pclview kelvorin-pclview
