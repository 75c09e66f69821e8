#!/usr/bin/env bash
# Script files in a git repository, as an author uses them: the attributes and
# the settings of the README, then git diff, git log -p and git merge.
#   git_test.sh QXS WORKDIR
set -u
QXS=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
WORK=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 1
git init -q repo && cd repo || exit 1
git config user.name "Test Author"
git config user.email "author@example.invalid"
git config commit.gpgsign false
# The lines of the README, with this build's qxs.
echo '*.qxs diff=qxs merge=qxs' > .gitattributes
git config diff.qxs.textconv "\"$QXS\" textconv"
git config merge.qxs.name "script files"
git config merge.qxs.driver "\"$QXS\" merge %O %A %B"

lines() {  # lines N [LINE=TEXT ...]: N numbered CR LF lines with replacements
  local n=$1; shift
  for ((i = 1; i <= n; i++)); do
    local text="Print $i"
    for r in "$@"; do [ "${r%%=*}" = "$i" ] && text="${r#*=}"; done
    printf '%s\r\n' "$text"
  done
}

lines 12 > ../v1.bas
"$QXS" pack ../v1.bas main.qxs --author Ann --title "Main script" || fail "pack"
git add .gitattributes main.qxs && git commit -qm "first" || fail "commit"

lines 12 "5=MsgBox \"changed\"" > ../v2.bas
"$QXS" unpack main.qxs ../u || fail "unpack"
"$QXS" pack ../v2.bas main.qxs --props ../u/main.props || fail "pack --props"
diff_out=$(git diff main.qxs)
echo "$diff_out" | grep -q '^-Print 5' || fail "git diff shows the removed line: $diff_out"
echo "$diff_out" | grep -q '^+MsgBox "changed"' || fail "git diff shows the added line"
echo "$diff_out" | grep -q 'Binary files' && fail "git diff calls the script binary"
git commit -qam "second" && git tag second || fail "commit 2"
log_out=$(git log -p --format=%s main.qxs)
echo "$log_out" | grep -q '^+MsgBox "changed"' || fail "git log -p shows the change"
echo "$log_out" | grep -q '^+Print 1' || fail "git log -p shows the first version's text"

# A clean merge and a conflict, through the merge driver.
git checkout -q -b other
lines 12 "5=MsgBox \"changed\"" "11=Print \"other\"" > ../o.bas
"$QXS" unpack main.qxs ../uo && "$QXS" pack ../o.bas main.qxs --props ../uo/main.props
git commit -qam "other changes line 11"
git checkout -q -
lines 12 "2=Print \"ours\"" "5=MsgBox \"changed\"" > ../m.bas
"$QXS" unpack main.qxs ../um && "$QXS" pack ../m.bas main.qxs --props ../um/main.props
git commit -qam "ours changes line 2"
git merge -q --no-edit other >/dev/null 2>&1 || fail "a clean merge of script files"
merged=$("$QXS" cat main.qxs)
[ "$merged" = "$(lines 12 "2=Print \"ours\"" "5=MsgBox \"changed\"" "11=Print \"other\"")" ] ||
  fail "the merged text: $merged"
"$QXS" info main.qxs | grep -q '^summary 9 30 "2"$' || fail "the merge counts the revision on"

git checkout -q -b rival second
lines 12 "2=Print \"rival\"" "5=MsgBox \"changed\"" > ../r.bas
"$QXS" unpack main.qxs ../ur && "$QXS" pack ../r.bas main.qxs --props ../ur/main.props
git commit -qam "rival changes line 2"
git checkout -q -
if git merge -q --no-edit rival >/dev/null 2>&1; then fail "a conflicting merge succeeds"; fi
"$QXS" cat main.qxs | grep -q '^<<<<<<< ours' || fail "conflict markers in the script's text"
"$QXS" cat main.qxs | grep -q '^Print "rival"' || fail "their side in the conflict"
git status --porcelain | grep -q '^UU main.qxs' || fail "git reports the conflict"

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all git checks passed"
