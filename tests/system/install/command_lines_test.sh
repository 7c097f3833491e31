#!/bin/bash
# One command-line convention for every program: --help on standard output
# with exit 0, --version as "NAME VERSION", a usage error as one line naming
# the program and then the usage on standard error with exit 64. A program
# with a manual page in MAN_DIR must name the same options there as in its
# --help.
#
# Usage: command_lines_test.sh VERSION MAN_DIR NAME=PROGRAM=BAD_WORD...
set -u
version=$1
man_dir=$2
shift 2
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The options a text names: words starting with - or -- and a letter, not
# inside another word (so "full-screen" and "skeleton-bspc" are not options).
options_in() {
    grep -oE -- '(^|[^A-Za-z0-9_./-])--?[a-z][a-z0-9-]*' | sed -E 's/^[^-]+//' | sort -u
}
# A manual page's text, roff escapes of the minus sign and fonts undone;
# without EXAMPLES, whose commands are often other programs'.
man_text() {
    awk '/^\.SH/ { skip = ($2 == "EXAMPLES") } !skip' "$1" | sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\\(..//g'
}

for entry in "$@"; do
    name=${entry%%=*}
    rest=${entry#*=}
    program=${rest%=*}
    bad=${rest##*=}
    tmp=$(mktemp -d)

    "$program" --help >"$tmp/out" 2>"$tmp/err"
    code=$?
    [ $code = 0 ] || fail "$name --help: exit code $code"
    [ -s "$tmp/out" ] || fail "$name --help: nothing on standard output"
    [ -s "$tmp/err" ] && fail "$name --help: wrote to standard error: $(cat "$tmp/err")"
    cp "$tmp/out" "$tmp/help"

    "$program" --version >"$tmp/out" 2>"$tmp/err"
    code=$?
    [ $code = 0 ] || fail "$name --version: exit code $code"
    [ "$(cat "$tmp/out")" = "$name $version" ] || fail "$name --version: '$(cat "$tmp/out")', expected '$name $version'"

    # The usage error must not create a file named after the bad word.
    (cd "$tmp" && exec "$program" "$bad") >"$tmp/out" 2>"$tmp/err"
    code=$?
    [ $code = 64 ] || fail "$name $bad: exit code $code, expected 64"
    [ -s "$tmp/out" ] && fail "$name $bad: wrote to standard output: $(head -3 "$tmp/out")"
    head -1 "$tmp/err" | grep -q "^$name: " || fail "$name $bad: first line does not say what is wrong: $(head -1 "$tmp/err")"
    sed -n 2p "$tmp/err" | grep -q "^usage: $name" || fail "$name $bad: no usage after the message: $(cat "$tmp/err")"
    [ -e "$tmp/$bad" ] && fail "$name $bad: wrote a file named $bad"

    page=$man_dir/$name.6
    if [ -f "$page" ]; then
        diff <(options_in <"$tmp/help") <(man_text "$page" | options_in) >"$tmp/diff" ||
            fail "$name: --help (<) and $name.6 (>) name different options:"$'\n'"$(grep '^[<>]' "$tmp/diff")"
    fi
    rm -rf "$tmp"
done

# Every manual page belongs to a program that was checked.
for page in "$man_dir"/*.6; do
    name=$(basename "$page" .6)
    printf '%s\n' "$@" | grep -q "^$name=" || fail "$name.6: no such program among those checked"
done

[ $failures = 0 ] && echo "command lines: $# programs follow the convention"
exit $((failures > 0))
