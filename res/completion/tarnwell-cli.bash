# bash completion for tarnwell-cli. The commands and their options are read from the program's
# own help, so they are always those of the installed program.

_tarnwell_cli() {
    local cur prev words cword
    _init_completion || return

    local command="" i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            command=${words[i]}
            break
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$("$1" --help 2>/dev/null |
                sed -n 's/^  \([a-z][a-z0-9-]*\) .*/\1/p' | sort -u)" -- "$cur"))
        fi
        return
    fi

    case $prev in
        --folder | --drive)
            _filedir -d
            return
            ;;
        --start | --end | --password | --count | --part-mib | --hour)
            return
            ;;
        --yuv)
            _filedir yuv
            return
            ;;
        -o)
            case $command in
                audio) _filedir wav ;;
                decode) _filedir -d ;;
                export)
                    if [[ " ${words[*]} " == *" --lossless "* ]]; then
                        _filedir '@(mkv|)'
                    else
                        _filedir avi
                    fi
                    ;;
                *) _filedir ;;
            esac
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$("$1" "$command" --help 2>/dev/null |
            grep -o -- '--\?-[a-z][a-z0-9-]*' | sort -u)" -- "$cur"))
        return
    fi

    case $command in
        rdx) _filedir -d ;;
        verify) _filedir '@(avi|mkv)' ;;
        search) ;;
        export) _filedir ssf; COMPREPLY+=($(compgen -d -- "$cur")) ;;
        *) _filedir ssf ;;
    esac
}
complete -F _tarnwell_cli tarnwell-cli

# The player takes one backup file or folder.
_tarnwell() {
    local cur prev words cword
    _init_completion || return
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
    else
        _filedir ssf
    fi
}
complete -F _tarnwell tarnwell
