# Helpers for the rows of make bench's table, sourced by bench/run.sh before bench/rows/*.sh.
# A row file is read twice (bench/run.sh): bench_phase=start, where it starts the CPU
# shares it wants (start_cpu_share) and returns; then bench_phase=measure, where it
# measures and calls
#   row FIGURE GOAL MEASURED MET     one line of the table (MET: yes, no, or empty)
# with what these give (all from this run; a benchmark executable runs once, however many
# rows read it):
#   bench_json NAME [ARGS...]        runs build/bench/bench/NAME, says its JSON file
#   gb JSON BENCHMARK [FIELD]        a field of one benchmark there (real_time by default)
#   hyperfine_json KEY COMMAND...    hyperfine over the commands, says its JSON file
#   mean JSON [INDEX]                a command's mean there, in seconds
#   cpu_share KEY                    the result of a CPU-share run started by start_cpu_share
#   num VALUE [DIGITS]               VALUE (a number or arithmetic) rounded, 1 digit by default
#   below VALUE LIMIT, above ...     yes or no
#   have TOOL...                     all the tools are there (else the row says which is not)
# The benchmarks' own output goes to the log, not to the table.

table_rows=()

row() {
  table_rows+=("| $1 | $2 | $3 | $4 |")
}

# A row that could not be measured here: the reason in place of the figure.
missing_row() {
  row "$1" "$2" "not measured: $3" ""
}

bench_json() {
  local name=$1
  shift
  local key
  key=$(echo "$name $*" | tr -c 'A-Za-z0-9\n' '_')
  local json="$bench_work/$key.json"
  if [ ! -f "$json" ]; then
    echo "== $name $*" >> "$bench_log"
    "$bench_build/bench/$name" --benchmark_out="$json" --benchmark_out_format=json "$@" >> "$bench_log" 2>&1
  fi
  echo "$json"
}

gb() {
  jq -r --arg name "$2" --arg field "${3:-real_time}" \
    '[.benchmarks[] | select(.name == $name and (.aggregate_name // "median") == "median")][0][$field]' "$1"
}

hyperfine_json() {
  local json="$bench_work/$1.json"
  shift
  if [ ! -f "$json" ]; then
    echo "== hyperfine $*" >> "$bench_log"
    hyperfine -N -i --warmup 2 --export-json "$json" "$@" >> "$bench_log" 2>&1
  fi
  echo "$json"
}

mean() {
  jq -r ".results[${2:-0}].mean" "$1"
}

# VALUE, LIMIT: numbers or arithmetic on them ("60 / 0.0123"), as awk reads it.
num() {
  awk "BEGIN { printf \"%.${2:-1}f\", ($1) }"
}

below() {
  awk "BEGIN { print (($1) < ($2) ? \"yes\" : \"no\") }"
}

above() {
  awk "BEGIN { print (($1) > ($2) ? \"yes\" : \"no\") }"
}

have() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" > /dev/null; then
      missing_tool=$tool
      return 1
    fi
  done
}

# CPU shares take 30 s of idling each: they are started first and run side by side.
start_cpu_share() {  # start_cpu_share KEY COMMAND...
  local key=$1
  shift
  ("$@" > "$bench_work/cpu-$key.txt" 2>> "$bench_log" || echo "failed" > "$bench_work/cpu-$key.txt") &
  cpu_share_pids+=($!)
}

cpu_share() {  # the last number the run printed
  grep -oE '[0-9]*\.?[0-9]+ %' "$bench_work/cpu-$1.txt" | tail -1 | cut -d' ' -f1
}

print_table() {
  echo "| figure | goal | this run | met |"
  echo "|---|---|---|---|"
  printf '%s\n' "${table_rows[@]}"
}
