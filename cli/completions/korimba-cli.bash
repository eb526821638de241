# bash completion for korimba-cli: its options; files and folders for each
# PATH and for the FILE of -o, --files-from and --settings.

_korimba_cli() {
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -o | --output | --files-from | --settings)
            _filedir
            return
            ;;
        --days)
            return  # a number of days: nothing to offer
            ;;
    esac
    $split && return

    # After "--" every word is a PATH, also one that starts with "-".
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir
            return
        fi
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-o --output --files-from -0 --null --html --m3u --days --settings
            -q --quiet -h --help --version' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir
}
complete -F _korimba_cli korimba-cli
