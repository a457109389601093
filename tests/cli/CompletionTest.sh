#!/usr/bin/env bash
# klztool's bash completion, asked as bash asks it: COMP_WORDS, COMP_CWORD,
# COMP_LINE and COMP_POINT set for a command line, then the completion
# function called. Each case is a command line and what it must offer.
#
# usage: CompletionTest.sh COMPLETION_FILE [BASH_COMPLETION]
# BASH_COMPLETION is bash-completion's main script; by default the system's,
# and without it a stand-in for the one helper the completion calls.

completion=$1
library=${2:-/usr/share/bash-completion/bash_completion}

if [[ -r $library ]]; then
    # shellcheck source=/dev/null
    source "$library"
    echo "with bash-completion from $library"
else
    # What _init_completion gives for a line without redirections: it sets
    # the completion function's own locals.
    # shellcheck disable=SC2034
    _init_completion() {
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
    }
    echo "without bash-completion: a stand-in for _init_completion"
fi
# shellcheck source=/dev/null
source "$completion"

# File names are offered through _filedir; the stand-in marks where it is called.
_filedir() { COMPREPLY+=("<files>"); }

failures=0

# expect OFFERS WORD...: completing the last WORD (the others before it)
# offers OFFERS, space-separated in any order ("" for nothing).
expect() {
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _klztool
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
    # shellcheck disable=SC2086 # split into its words
    want=$(printf '%s\n' $want | sed '/^$/d' | sort | tr '\n' ' ')
    if [[ $got != "$want" ]]; then
        printf 'FAIL: %s|\n  offered:  %s\n  expected: %s\n' "$COMP_LINE" "$got" "$want"
        failures=$((failures + 1))
    fi
}

kinds="Mesh4ds RotationalCube Cube Sphere Plane Cylinder"
files="<files>"

# The command and the options before it.
expect "info names find check delete restore add-cube set-cube remove-cube set-size-limit apply history undo redo sample \
    materials \
    --version --help" \
    klztool ""
expect "check" klztool ch
expect "--version --help" klztool --

# delete FILE X Z KIND ENTRY: kinds after two coordinates, whatever their sign.
expect "$files" klztool delete ""
expect "" klztool delete t.klz ""
expect "" klztool delete t.klz 5 ""
expect "$kinds" klztool delete t.klz 5 35 ""
expect "Cube Cylinder" klztool delete t.klz -5 35 C
expect "$kinds" klztool delete t.klz -5 -35 ""
expect "$kinds" klztool delete t.klz -.5 -1e3 ""
expect "$kinds" klztool delete t.klz +5 -35.25 ""
expect "Sphere" klztool delete --json t.klz -5 -35 S
expect "Sphere" klztool delete t.klz --json -5 -35 S
expect "Sphere" klztool delete t.klz -- -5 -35 S
expect "" klztool delete t.klz -5 -35 Cube ""
expect "" klztool delete t.klz -5 -35 Cube 1 ""
expect "--json --help" klztool delete t.klz -5 -35 -

# restore FILE KIND INDEX HEX
expect "$files" klztool restore ""
expect "$kinds" klztool restore t.klz ""
expect "RotationalCube" klztool restore --json t.klz R
expect "" klztool restore t.klz Cube ""
expect "" klztool restore t.klz Cube 0 ""

# find FILE... X Z: file names until a coordinate is typed.
expect "$files" klztool find ""
expect "$files" klztool find t.klz ""
expect "$files" klztool find t.klz 2024-level.klz ""
expect "" klztool find t.klz -5 ""
expect "" klztool find t.klz 5 ""
expect "" klztool find t.klz -5 -35 ""
expect "" klztool find a.klz b.klz -.5 ""

# The read-only commands take files, and their own options.
expect "$files" klztool info a.klz ""
expect "$files" klztool check a.klz b.klz ""
expect "$files" klztool names -0 a.klz ""
expect "--json --help --codepage -0" klztool names a.klz -
expect "--codepage" klztool info --c
expect "windows-1250 windows-1251 windows-1252 windows-1253 windows-1254 windows-1255 windows-1256 windows-1257 windows-1258" \
    klztool names --codepage win
expect "$files" klztool names --codepage windows-1251 ""

# The writers take one file, then their own arguments.
expect "$files" klztool set-size-limit ""
expect "" klztool set-size-limit t.klz ""
expect "" klztool set-size-limit t.klz -abc ""
expect "$files" klztool add-cube ""
expect "" klztool add-cube t.klz ""
expect "" klztool add-cube t.klz --center ""
expect "" klztool add-cube t.klz --center -5,1,5 --size 4,2,4 --name -x ""
expect "3 30 31 32 33 34 35 36 37 38 39" klztool add-cube t.klz --material 3
expect "" klztool add-cube t.klz --cells ""
expect "--cells --center --codepage" klztool add-cube t.klz --c
expect "$files" klztool set-cube ""
expect "" klztool set-cube t.klz ""
expect "" klztool set-cube t.klz 62 --center -5,0,5 ""
expect "--center --cells" klztool set-cube t.klz 62 --c
expect "$files" klztool remove-cube ""
expect "" klztool remove-cube t.klz ""
# apply FILE EDITS: two files, then nothing.
expect "$files" klztool apply ""
expect "$files" klztool apply t.klz ""
expect "" klztool apply t.klz edits.jsonl ""
expect "--codepage" klztool apply t.klz --c
expect "$files" klztool undo ""
expect "--json --help --steps" klztool undo t.klz -
expect "" klztool redo t.klz --steps ""
expect "$files" klztool history ""
expect "$files" klztool sample ""
expect "" klztool sample big.klz ""
expect "" klztool sample --cells 4,4 big.klz ""
expect "$files" klztool sample --cells 4,4 ""
expect "" klztool materials ""

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "every case offered what it should"
