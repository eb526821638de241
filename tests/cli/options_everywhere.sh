#!/usr/bin/env bash
# The build makes korimba-cli's --help, manual page and bash, zsh and fish
# completions from one option table; this checks that each shell reads what
# was made as meant and offers the same options as --help, that man renders
# the page without a warning, that the README tells the exit statuses of
# --help, and that both manuals carry the program's version. The bash and fish
# completions offer files and folders for a PATH and for the FILE of -o and
# --files-from, nothing for --days and --newest, and the words of --time.
# Usage: options_everywhere.sh KORIMBA_CLI SOURCE_DIR CLI_BUILD_DIR
set -euo pipefail
cli=$(realpath "$1")
src=$(realpath "$2")
made=$(realpath "$3")
manual=$made/korimba-cli.1
bash_completion=$made/completions/korimba-cli.bash
zsh_completion=$made/completions/_korimba-cli
fish_completion=$made/completions/korimba-cli.fish
export LC_ALL=C.UTF-8 MANWIDTH=100

failures=0
fail() { echo "options: FAIL: $*" >&2; failures=$((failures + 1)); }

# The option words at the start of each line of an option list: "-o, --output FILE" gives -o and --output.
leading_options() {
  sed -E 's/^ +//' | while read -r -a words; do
    for word in "${words[@]}"; do
      word=${word%,}
      [[ $word == -?* ]] || break
      echo "$word"
    done
  done | sort -u
}

same_as_help() {
  local where=$1 got=$2
  if [ "$got" != "$help" ]; then
    fail "$where and --help name other options:$(diff <(echo "$help") <(echo "$got") | grep '^[<>]' | tr '\n' ' ')"
  fi
}

help=$("$cli" --help | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//' | leading_options)
[ -n "$help" ] || fail "--help names no option"

rendered=$(man --warnings -l "$manual" 2>"${TMPDIR:-/tmp}/korimba-man-$$.err")
warnings=$(cat "${TMPDIR:-/tmp}/korimba-man-$$.err")
rm -f "${TMPDIR:-/tmp}/korimba-man-$$.err"
[ -z "$warnings" ] || fail "man warns about korimba-cli.1: $warnings"
same_as_help "the manual" "$(echo "$rendered" | sed -n '/^OPTIONS/,/^[A-Z]/p' | grep -E '^ {7}-' | leading_options)"

# The README's exit statuses, as --help tells them.
statuses=$("$cli" --help | sed -n '/^Exit status:/,$p')
readme_statuses=$(sed -n '/^    Exit status:/,/^$/p' "$src/README.md" | sed -E 's/^    //; /^$/d')
[ "$statuses" = "$readme_statuses" ] ||
  fail "the README's exit statuses differ from --help's:$(diff <(echo "$statuses") <(echo "$readme_statuses") | grep '^[<>]' | tr '\n' ' ')"

# The window's manual: its Japanese texts in a UTF-8 locale, their reading and
# no warning in the C locale.
grep -qF "ファイルを追加しますか？" <(man -l "$src/app/korimba.1") || fail "korimba.1 does not show its Japanese texts"
[ -z "$(LC_ALL=C man --warnings -l "$src/app/korimba.1" 2>&1 >/dev/null)" ] ||
  fail "man in the C locale warns about korimba.1: $(LC_ALL=C man --warnings -l "$src/app/korimba.1" 2>&1 >/dev/null | head -n3)"

version=$("$cli" --version | sed -n 's/^korimba-cli //p')
for page in "$src/cli/korimba-cli.1.in" "$src/app/korimba.1"; do
  grep -q "^\.TH .* \"Korimba $version\"" "$page" || fail "$(basename "$page") is not of version $version"
done

# bash: the completion as bash-completion loads it, asked as the shell asks.
bash_complete() {
  bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    COMP_LINE=$2 COMP_POINT=${#2}
    read -ra COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _korimba_cli korimba-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$bash_completion" "$1" | sed '/^$/d' | sort
}
fish_complete() {
  fish --no-config -c "source '$fish_completion'; complete -C '$1'" | cut -f1 | sort
}

same_as_help "the bash completion" "$(bash_complete 'korimba-cli -' | sort -u)"
same_as_help "the fish completion" "$(fish_complete 'korimba-cli -' | sort -u)"
zsh -n "$zsh_completion" || fail "zsh cannot read _korimba-cli"
# zsh: the option specs of _arguments, without their descriptions.
same_as_help "the zsh completion" "$(grep -E "^ +'" "$zsh_completion" | sed -E 's/\[[^]]*\]//g' |
  grep -oE "(^|[^a-z0-9-])--?[a-z0-9][a-z0-9-]*" | sed -E 's/^[^-]+//' | sort -u)"

# Files and folders, blanks in their names included.
folder=$(mktemp -d "${TMPDIR:-/tmp}/korimba-complete-XXXXXX")
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/Music dir"
: >"$folder/a b.m3u"
cd "$folder"
files=$'Music dir\na b.m3u'
for line in 'korimba-cli ' 'korimba-cli -o ' 'korimba-cli --output ' 'korimba-cli --files-from ' 'korimba-cli -q -- '; do
  got=$(bash_complete "$line")
  [ "$got" = "$files" ] || fail "bash completes '$line' with: $(echo "$got" | tr '\n' '|')"
done
for line in 'korimba-cli ' 'korimba-cli -o ' 'korimba-cli --files-from '; do
  got=$(fish_complete "$line")
  [ "$got" = $'Music dir/\na b.m3u' ] || fail "fish completes '$line' with: $(echo "$got" | tr '\n' '|')"
done
[ -z "$(bash_complete 'korimba-cli --days ')" ] || fail "bash offers something for --days"
[ -z "$(fish_complete 'korimba-cli --days ')" ] || fail "fish offers something for --days"

[ -z "$(bash_complete 'korimba-cli --newest ')" ] || fail "bash offers something for --newest"
[ -z "$(bash_complete 'korimba-cli --ext ')" ] || fail "bash offers something for --ext"
for shell in bash fish; do
  got=$(${shell}_complete 'korimba-cli --time ')
  [ "$got" = $'added\nmodified' ] || fail "$shell completes '--time ' with: $(echo "$got" | tr '\n' '|')"
done
grep -qF "'--time=[the time --days and --newest go by]:time:(added modified)'" "$zsh_completion" ||
  fail "zsh does not offer the words of --time"

[ "$failures" -eq 0 ] || exit 1
echo "options: ok"
