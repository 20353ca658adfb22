#!/usr/bin/env bash
# The mail unit's command (kovapply-mail.service's ExecStart) run with a stand-in sendmail
# on PATH that keeps what it is given: one mail an application, to the address set, its
# text printable whatever the record holds; each application mailed once, a failed mail
# tried again; an address that is not plain refused.
#   mail_unit_test.sh MAIL_COMMAND SERVICE_UNIT KOVREAD RECORD
set -euo pipefail
command="$1" unit="$2" kovread="$3" record="$4"
export LC_ALL=C.UTF-8

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

grep -qE '^ExecStart=.*/kovapply/kovapply-mail$' "$unit" || fail "$unit does not run kovapply-mail"

work="$(mktemp -d "${TMPDIR:-/tmp}/kov-mail.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/inbox/sub" "$work/state" "$work/mails"
# The stand-in: each mail a file, its arguments the first line; MAIL_FAILS makes it fail.
cat >"$work/bin/sendmail" <<'STANDIN'
#!/bin/sh
[ -z "${MAIL_FAILS:-}" ] || exit 75
n=$(ls "$MAILS" | wc -l)
{ printf 'ARGS: %s\n' "$*"; cat; } >"$MAILS/mail-$((n + 1))"
STANDIN
chmod +x "$work/bin/sendmail"

# A record with a handle of control codes (ESC [ 2 J, a bell), as a hostile page might send.
with_handle() {
  { head -c 40 "$record"; printf "\\$(printf %03o ${#1})%s" "$1"; head -c $((25 - ${#1})) /dev/zero
    tail -c +67 "$record"; } >"$2"
}
with_handle "Zed" "$work/inbox/20270101-000000.000-web-p1-1.KOV"
with_handle $'\e[2J\aX' "$work/inbox/20270101-000001.000-web-p2-1.KOV"
cp "$record" "$work/inbox/.hidden"
cp "$record" "$work/inbox/sub/inner.KOV"
cp "$record" "$work/inbox/a name with blanks"

run() {
  env PATH="$work/bin:$PATH" MAILS="$work/mails" KOVAPPLY_MAIL_TO="${TO:-sysop@kov.example}" \
    KOVAPPLY_INBOX="$work/inbox" STATE_DIRECTORY="$work/state" KOVREAD="$kovread" "$command"
}
mails() { ls "$work/mails" | wc -l; }

run || fail "the first run failed"
[ "$(mails)" = 2 ] || fail "the first run sent $(mails) mails, not 2"
for mail in "$work/mails"/*; do
  head -1 "$mail" | grep -qx 'ARGS: -oi -- sysop@kov.example' || fail "$(basename "$mail"): $(head -1 "$mail")"
  grep -qx 'To: sysop@kov.example' "$mail" || fail "$(basename "$mail") has no To line"
  grep -q '^Subject: KOV application 2027' "$mail" || fail "$(basename "$mail") has no subject naming the file"
  grep -q '^Handle:' "$mail" || fail "$(basename "$mail") holds no application text"
  iconv -f UTF-8 -t UTF-8 "$mail" >/dev/null 2>&1 || fail "$(basename "$mail") is not UTF-8"
  if LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$mail"); then fail "$(basename "$mail") holds a control code"; fi
done
grep -q 'Handle: *Zed$' "$work/mails/mail-1" || fail "the first mail is not the first application"

run || fail "the second run failed"
[ "$(mails)" = 2 ] || fail "an application was mailed twice"

with_handle "Third" "$work/inbox/20270101-000002.000-web-p3-1.KOV"
MAIL_FAILS=1 run 2>/dev/null && fail "a failed mail was not a failed run"
[ "$(mails)" = 2 ] || fail "the failed mail was kept"
run || fail "the run after a failed mail failed"
[ "$(mails)" = 3 ] && grep -q 'Handle: *Third$' "$work/mails/mail-3" || fail "the application whose mail failed was not mailed again"

TO='-oQ/tmp/x' run 2>/dev/null && fail "an address that is an option was taken"
TO='a@b.example, c@d.example' run 2>/dev/null && fail "two addresses were taken"
[ "$(mails)" = 3 ] || fail "a refused address was mailed to"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the mail unit's command: one printable mail an application, each once"
