# Sourced by the CPU-share benchmarks: what a running process costs, in per cent of one core.

# CPU nanoseconds of every thread of process $1 so far (a thread that ended is not counted);
# %.0f, as mawk's %d stops at 2^31 (2.1 s).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {printf "%.0f", ns}'; }

# The share of one core that process $2 uses over the next $1 seconds.
cpu_share_over() {
  local before after t0 t1
  before=$(cpu_ns "$2") t0=$(date +%s.%N)
  sleep "$1"
  after=$(cpu_ns "$2") t1=$(date +%s.%N)
  echo "scale=2; ($after - $before) / 10000000 / ($t1 - $t0)" | bc
}
