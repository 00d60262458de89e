#!/usr/bin/env bash
# completion_test.sh CLI COMPLETION DEMO: the bash completion of tessaport-cli, run as bash
# runs it (COMP_WORDS split at blanks and at the characters of COMP_WORDBREAKS) on the demo
# images (DEMO is scripts/demo): commands, options, -t modes, image names, Macintosh paths
# with and without colons in COMP_WORDBREAKS. Exit 77 (skipped) without bash-completion or
# hfsutils.
set -uo pipefail
cli=$(realpath "$1")
completion=$(realpath "$2")
demo=$(realpath "$3")
helpers=/usr/share/bash-completion/bash_completion
if [ ! -f "$helpers" ]; then
  echo "SKIP: bash-completion is not installed (scripts/setup installs it)"
  exit 77
fi
if ! command -v hmount >/dev/null; then
  echo "SKIP: hfsutils is not installed (scripts/setup installs it); the demo images need it"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
ln -s "$cli" "$scratch/bin/tessaport-cli"
PATH="$scratch/bin:$PATH"
"$demo" "$cli" "$scratch/demo" >/dev/null || { echo "FAIL: scripts/demo"; exit 1; }
cd "$scratch/demo" || exit 1

# shellcheck source=/dev/null
. "$helpers"
# shellcheck source=/dev/null
. "$completion" || { echo "FAIL: $completion does not load"; exit 1; }

# Splits LINE as bash does for a completion at its end: words end at unescaped blanks, and
# each run of COMP_WORDBREAKS characters (':' and '=' here) is a word of its own.
split_line() {
  local line=$1 word= c i breaks=${COMP_WORDBREAKS//[[:space:]]/}
  COMP_WORDS=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ $c == '\' ]]; then
      word+=$c${line:i+1:1}
      ((i++))
    elif [[ $c == ' ' ]]; then
      [[ $word ]] && COMP_WORDS+=("$word")
      word=
    elif [[ $breaks == *"$c"* && ($c == : || $c == =) ]]; then
      if [[ $word && $word != [:=]* ]]; then
        COMP_WORDS+=("$word")
        word=
      fi
      word+=$c
    else
      [[ $word == [:=]* ]] && { COMP_WORDS+=("$word"); word=; }
      word+=$c
    fi
  done
  COMP_WORDS+=("$word")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
}

failures=0
# expect LINE EXPECTED...: completing at the end of LINE gives exactly EXPECTED, in order.
expect() {
  local line=$1
  shift
  split_line "$line"
  COMPREPLY=()
  _tessaport_cli tessaport-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got expected
  got=$(printf '[%s]' "${COMPREPLY[@]}")
  expected=$(printf '[%s]' "$@")
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$line' completes to $got, not $expected"
    failures=$((failures + 1))
  fi
}

COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
commands=(scan devices info ls cat newimage format check rsrc mkdir rm mv settype put get)
expect "tessaport-cli " "${commands[@]}"
expect "tessaport-cli m" mkdir mv
expect "tessaport-cli --v" --version
expect "tessaport-cli put --tr" --translation
expect "tessaport-cli put --al" --allow-device-writes
expect "tessaport-cli get --n" --number
expect "tessaport-cli ls -" -h --help -l -a -R --volume --wait --image-rsrc
expect "tessaport-cli get -t " macbinary binhex applesingle appledouble auto data rsrc text macpaint both
expect "tessaport-cli get --translation=ma" macbinary macpaint
expect "tessaport-cli format demo-floppy.img Disk --medium 1" 1440K
expect "tessaport-cli newimage new.img 7" 720K
expect "tessaport-cli ls demo-f" demo-floppy.img
expect "tessaport-cli ls demo-disk.hda --volume " 0 1

# Macintosh paths: folders (with their colon) before files, as ls lists them; a lone file
# ends the word.
expect "tessaport-cli ls demo-floppy.img " 'Documents:' 'Games:' 'Read\ Me\ First'
expect "tessaport-cli cat demo-floppy.img R" 'Read\ Me\ First '
expect "tessaport-cli cat demo-floppy.img Documents:" 'Old\ Drafts:' 'Budget\ 1994' \
  'Dice' 'Meeting\ Notes' 'Recipe\ Collection' 'Shopping\ List'
expect "tessaport-cli cat demo-floppy.img Documents:Sh" 'Shopping\ List '
expect "tessaport-cli rm demo-floppy.img documents:m" 'Meeting\ Notes '
expect "tessaport-cli ls demo-floppy.img Documents:Old\\ D" 'Old\ Drafts:'
expect "tessaport-cli cat demo-floppy.img Games:Scores:" 'High\ Scores '
expect "tessaport-cli ls demo-floppy.img Nowhere:"
expect "tessaport-cli mv --volume 1 demo-disk.hda Letters:To\\ Alice Pro" 'Projects:'
expect "tessaport-cli get demo-floppy.img Games:Scores:High\\ Scores ./p" './pc'
# put: PC files, then the Macintosh folder (folders only) once a colon is typed.
expect "tessaport-cli put demo-floppy.img pc/n" pc/notes.txt
expect "tessaport-cli put demo-floppy.img pc/notes.txt Documents:" 'Old\ Drafts:'

# Without ':' among the word breaks the whole path is the word.
COMP_WORDBREAKS=$' \t\n"\'><=;|&('
expect "tessaport-cli cat demo-floppy.img Documents:Sh" 'Documents:Shopping\ List '
expect "tessaport-cli ls demo-floppy.img Documents:Old\\ D" 'Documents:Old\ Drafts:'

[ "$failures" -eq 0 ] || exit 1
echo "completion checked"
