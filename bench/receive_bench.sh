#!/usr/bin/env bash
# Applications received a second through a web server and the receiver, against the same
# server sending a 522-byte static file, side by side: lighttpd on 127.0.0.1 (mod_cgi, the
# receiver as the snippet runs it, no per-address limit, no cap), wrk with 2 threads and 8
# connections, RUNS rounds of 5 s each way, interleaved; a fresh inbox a round, on the
# temporary folder's file system (each record flushed to it). With close, every request
# on a new connection (as wrk -H 'Connection: close'), both ways. Prints
#   receive: N/s static: M/s ratio R (medians)
#   bench/receive_bench.sh KOVAPPLY_RECEIVE RECORD [RUNS [close]]
set -euo pipefail
receiver="$1" record="$2" runs="${3:-3}" connections="${4:-keep-alive}"
work="$(mktemp -d "${TMPDIR:-/tmp}/kov-receive-bench.XXXXXX")"
chmod 755 "$work"
server_pid=""
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/docroot" "$work/inbox"
cp "$record" "$work/docroot/record.bin"
cp "$receiver" "$work/kovapply-receive"
user=""
if [ "$(id -u)" -eq 0 ]; then
  user='server.username = "nobody"
server.groupname = "nogroup"'
  chown nobody "$work/inbox"
fi
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/lighttpd.conf" <<CONF
server.document-root = "$work/docroot"
server.bind = "127.0.0.1"
server.port = $port
server.errorlog = "$work/error.log"
server.max-connections = 1024
$user
server.modules += ("mod_alias", "mod_setenv", "mod_cgi")
mimetype.assign = (".bin" => "application/octet-stream")
alias.url += ("/kovapply/apply" => "$work/kovapply-receive")
\$HTTP["url"] == "/kovapply/apply" {
  cgi.assign = ("" => "")
  setenv.add-environment = ("KOVAPPLY_INBOX" => "$work/inbox", "KOVAPPLY_PER_MINUTE" => "1000000000",
                            "KOVAPPLY_QUOTA" => "1000000000", "KOVAPPLY_LOG" => "stderr")
}
CONF
touch "$work/error.log"
[ "$(id -u)" -ne 0 ] || chown nobody "$work/error.log"
lighttpd -D -f "$work/lighttpd.conf" 2>"$work/cgi-stderr.log" &
server_pid=$!
for _ in $(seq 100); do curl -sf -o /dev/null "http://127.0.0.1:$port/record.bin" && break; sleep 0.05; done
cat >"$work/post.lua" <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/octet-stream"
local file = io.open("$record", "rb")
wrk.body = file:read("*a")
file:close()
LUA
rate() {  # rate URL [wrk options]: requests a second; fails on any answer but 2xx
  local out
  local close=()
  [ "$connections" != close ] || close=(-H 'Connection: close')
  out=$(wrk -t2 -c8 -d5s "${close[@]}" "$@" 2>&1)
  if grep -q 'Non-2xx' <<<"$out"; then
    echo "bench: answers other than 2xx: $out" >&2
    return 1
  fi
  sed -nE 's/^Requests\/sec: *([0-9.]+).*/\1/p' <<<"$out"
}
receive=() static=()
for _ in $(seq "$runs"); do
  static+=("$(rate "http://127.0.0.1:$port/record.bin")")
  rm -rf "$work/inbox" && mkdir "$work/inbox" && { [ "$(id -u)" -ne 0 ] || chown nobody "$work/inbox"; }
  receive+=("$(rate -s "$work/post.lua" "http://127.0.0.1:$port/kovapply/apply")")
  files=$(find "$work/inbox" -maxdepth 1 -name '*-web-*.KOV' | wc -l)
  echo "bench: round: static ${static[-1]}/s, receive ${receive[-1]}/s ($files records in the inbox)" >&2
done
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
r=$(median "${receive[@]}") s=$(median "${static[@]}")
echo "receive: $r/s static: $s/s ratio $(echo "scale=3; $r / $s" | bc)"
