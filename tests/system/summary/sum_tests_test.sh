#!/bin/bash
# scripts/sum-tests, the last line of ./test, on a table of made-up suite
# outputs: CTest's summary with failures, skips and time-outs, node's TAP
# with nested and whole-file failures, a browser suite that never ran its
# tests, and a CTest that printed no summary. Each case gives the line and
# the exit code it must give.
set -u
sumTests=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A CTest log: the totals line, then the lists ctest prints after it.
ctestLog() {
    local total=$1 failed=$2 skipped=$3 failures=$4 percent=$(( ($1 - $2) * 100 / $1 ))
    echo "1/$total Test #1: world.reset ....   Passed    0.01 sec"
    echo
    echo "$percent% tests passed, $failed tests failed out of $total"
    echo
    echo "Total Test time (real) =   1.01 sec"
    if [ -n "$skipped" ]; then
        printf '\nThe following tests did not run:\n'
        printf '\t%s\n' $skipped
    fi
    if [ -n "$failures" ]; then
        printf '\nThe following tests FAILED:\n'
        printf '\t%s\n' $failures
        echo "Errors while running CTest"
    fi
}

tapAllPass() {
    printf 'TAP version 13\n# Subtest: a\nok 1 - a\n# Subtest: b\nok 2 - b\n1..2\n'
    printf '# tests 2\n# pass 2\n# fail 0\n# cancelled 0\n# skipped 0\n'
}

# A failure inside a group (the group fails too), a file that failed to load,
# one test passed and one skipped.
tapFailures() {
    cat <<'TAP'
TAP version 13
# Subtest: the page
    # Subtest: plays a level
    ok 1 - plays a level
    # Subtest: refuses a bad \# script
    not ok 2 - refuses a bad \# script
      ---
      error: 'expected a message'
      ...
    1..2
not ok 1 - the page
# Subtest: /work/skeleton/tests/tools/web/keys.test.mjs
not ok 2 - /work/skeleton/tests/tools/web/keys.test.mjs
# Subtest: timedemo
ok 3 - timedemo # SKIP no module
1..3
# tests 4
# pass 1
# fail 2
# cancelled 1
# skipped 1
TAP
}

# Each case: name | CTest log maker and code | TAP maker ("none": ./web ended
# first; "off": --no-web) and code | the line | the exit code.
cases=(
    "both pass|ctestLog 549 0 '' ''|0|tapAllPass|0|test: passed: CTest 549 passed, 0 failed; browser 2 passed, 0 failed|0"
    "skips are no failures|ctestLog 10 0 '4-install.debian_package(Skipped)' ''|0|tapAllPass|0|test: passed: CTest 9 passed, 0 failed, 1 skipped; browser 2 passed, 0 failed|0"
    "CTest failures by name|ctestLog 548 2 '' '258-reliability.ends.robots(Failed) 265-reliability.ends.window-close(Timeout)'|8|tapAllPass|0|test: FAILED: CTest 546 passed, 2 failed (reliability.ends.robots, reliability.ends.window-close); browser 2 passed, 0 failed|1"
    "browser failures by name|ctestLog 549 0 '' ''|0|tapFailures|1|test: FAILED: CTest 549 passed, 0 failed; browser 1 passed, 3 failed, 1 skipped (refuses a bad # script, keys.test.mjs)|1"
    "without the browser|ctestLog 549 0 '' ''|0|off|0|test: passed: CTest 549 passed, 0 failed; browser not run (--no-web)|0"
    "browser build failed|ctestLog 549 0 '' ''|0|none|1|test: FAILED: CTest 549 passed, 0 failed; browser: no results (./web --test ended with exit code 1 before its tests)|1"
    "CTest without a summary|echo 'No tests were found!!!'|8|tapAllPass|0|test: FAILED: CTest: no results (exit code 8); browser 2 passed, 0 failed|1"
    "a code without failures|ctestLog 5 0 '' ''|2|off|0|test: FAILED: CTest 5 passed, 0 failed, exit code 2; browser not run (--no-web)|1"
)

bad=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name ctestMaker ctestCode tapMaker webCode expected expectedCode <<<"$entry"
    # The lists' entries are written NUMBER-NAME(REASON); ctest prints "NUMBER - NAME (REASON)".
    eval "$ctestMaker" | sed -E 's/^\t([0-9]+)-([^(]*)\(/\t\1 - \2 (/' >"$tmp/ctest.log"
    arguments=("$tmp/ctest.log" "$ctestCode")
    case $tapMaker in
        off) ;;
        none) arguments+=("$tmp/missing.tap" "$webCode") ;;
        *) $tapMaker >"$tmp/web.tap"; arguments+=("$tmp/web.tap" "$webCode") ;;
    esac
    got=$(bash "$sumTests" "${arguments[@]}")
    code=$?
    if [ "$got" != "$expected" ] || [ "$code" != "$expectedCode" ]; then
        echo "FAILED: $name"
        echo "  expected ($expectedCode): $expected"
        echo "  got      ($code): $got"
        bad=1
    fi
done

bash "$sumTests" only-one 2>/dev/null
[ $? = 64 ] || { echo "FAILED: a wrong number of arguments is not a usage error"; bad=1; }
[ $bad = 0 ] && echo "sum-tests: every case as expected"
exit $bad
