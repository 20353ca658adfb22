# kovread over 100,000 records (52 MB).
[ "$bench_phase" = start ] && return

json=$(bench_json kovread_bench)
figures="" worst=0
for mode in plain json csv check; do
  ms=$(gb "$json" "ReadAll/$mode")
  figures+="${figures:+, }$mode $(num "$ms" 0) ms"
  worst=$(awk -v w="$worst" -v m="$ms" 'BEGIN { print (m > w ? m : w) }')
done
row "kovread, 100,000 records (52 MB) to /dev/null, in-process" "under 1 s" "$figures" "$(below "$worst" 1000)"

if have hyperfine jq; then
  records=$bench_work/100000.kov
  for _ in $(seq 100); do cat "$bench_root/../tests/kovread/fixtures/form.kov"; done > "$bench_work/100.kov"
  for _ in $(seq 1000); do cat "$bench_work/100.kov"; done > "$records"
  kovread=$bench_build/kovread/kovread
  json=$(hyperfine_json kovread --output=null "$kovread $records" "$kovread --json $records" "$kovread --csv $records" \
    "$kovread --check $records" "cat $records")
  figures="" worst=0 index=0
  for mode in text JSON CSV --check; do
    s=$(mean "$json" "$index")
    figures+="${figures:+, }$mode $(num "$s * 1000" 0) ms"
    worst=$(awk -v w="$worst" -v m="$s" 'BEGIN { print (m > w ? m : w) }')
    index=$((index + 1))
  done
  row "kovread, 100,000 records, whole process, file in the page cache" "under 1 s, near \`cat\`" \
    "$figures; \`cat\` $(num "$(mean "$json" 4) * 1000" 0) ms" "$(below "$worst" 1)"
else
  missing_row "kovread, 100,000 records, whole process" "under 1 s" "no $missing_tool"
fi
