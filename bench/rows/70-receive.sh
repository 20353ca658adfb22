# The web's receiver: applications received a second through lighttpd and kovapply-receive
# against the same server sending the 522-byte record as a static file, side by side
# (bench/receive_bench.sh): connections kept alive, and a new connection a request.
[ "$bench_phase" = start ] && return

if have lighttpd wrk bc curl; then
  figures="" ratio_kept=""
  for connections in keep-alive close; do
    line=$("$bench_root/receive_bench.sh" "$bench_build/receiver/kovapply-receive" \
      "$bench_root/../tests/kovread/fixtures/form.kov" 3 "$connections" 2>>"$bench_log" | tail -1)
    received=$(echo "$line" | sed -nE 's/^receive: ([0-9.]+).*/\1/p')
    static=$(echo "$line" | sed -nE 's/.* static: ([0-9.]+).*/\1/p')
    ratio=$(num "$received / $static" 3)
    [ -n "$ratio_kept" ] || ratio_kept=$ratio
    figures+="${figures:+; }$connections: $(num "$received" 0)/s against $(num "$static" 0)/s, $ratio x"
  done
  row "the web's receiver: applications received a second through lighttpd (mod_cgi) and kovapply-receive, against the same server sending a 522-byte static file, side by side (wrk, 8 connections)" \
    "at least 0.2 x the static file's rate" "$figures" "$(above "$ratio_kept" 0.2)"
else
  missing_row "the web's receiver against a static file" "at least 0.2 x the static file's rate" "no $missing_tool"
fi
