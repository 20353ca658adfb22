# The page (make web) in headless chromium: its weight, its start, and its CPU share idling
# on the menu with the music beside the native window and the browser's floor (the pages
# of bench/page_floor), all side by side in one run (bench/page_bench.mjs).
page_dir=${KOV_PAGE:-}
page_modules=${KOV_NODE_MODULES:-}
page_bench() {
  node "$bench_root/page_bench.mjs" "$page_dir" "$bench_build/host/kovapply" "$page_modules" "$@"
}
page_ready() {
  [ -f "$page_dir/kovapply.wasm" ] && [ -d "$page_modules/node_modules/puppeteer-core" ] && have node chromium xvfb-run
}
if [ "$bench_phase" = start ]; then
  page_ready && start_cpu_share page page_bench cpu
  return
fi

wasm=${KOV_WASM_SYNTHESIS:-}
if [ -f "$wasm" ] && have node; then
  native_ms=$("$bench_build/bench/synthesis_minute" | sed -nE 's/.* in ([0-9.]+) ms.*/\1/p')
  wasm_ms=$(node "$wasm" | sed -nE 's/.* in ([0-9.]+) ms.*/\1/p')
  row "the page's synthesis: a minute of tune 1 at 44.1 kHz (Nuked), as WebAssembly under node against the same program native (\`synthesis_minute\`)" \
    "" "$(num "$wasm_ms" 0) ms against $(num "$native_ms" 0) ms: $(num "$wasm_ms / $native_ms" 2) x" ""
else
  missing_row "the page's synthesis against native" "" "no WebAssembly build of synthesis_minute (KOV_WASM_SYNTHESIS)"
fi

if ! page_ready; then
  why=${missing_tool:+no $missing_tool}
  why=${why:-no page or no puppeteer-core (KOV_PAGE, KOV_NODE_MODULES: make bench sets them)}
  missing_row "the page: weight, start, CPU share" "under 220 KB gzip; under 150 ms; within 1.5 x the native window" "$why"
  return
fi

line=$(page_bench weight | grep '^weight:')
raw=$(echo "$line" | sed -nE 's/.* ([0-9.]+) KB raw.*/\1/p')
packed=$(echo "$line" | sed -nE 's/.* ([0-9.]+) KB gzip.*/\1/p')
row "the page's weight: every file it loads (gzip -9 each)" "under 220 KB gzip -9, the whole page" \
  "$raw KB raw, $packed KB gzip -9" "$(below "$packed" 220)"

ms=$(page_bench start | sed -nE 's/^start: first frame ([0-9.]+) ms median.*/\1/p')
row "the page's start: navigation to the first frame drawn, headless chromium, a fresh profile a run" \
  "under 150 ms, median of 10" "$ms ms" "$(below "$ms" 150)"

figures=$(grep '^cpu-figures' "$bench_work/cpu-page.txt" || true)
figure() { echo "$figures" | sed -nE "s/.* $1=([0-9.]+).*/\1/p"; }
if [ -n "$figures" ]; then
  page=$(figure page) native=$(figure native) blank=$(figure blank) canvas=$(figure canvas) floor=$(figure audio)
  row "CPU share of the page idling on the menu for 30 s with the music, against the native window, side by side; the browser's floor beside them (a blank page; a canvas of the page's size changed 70 times a second; the same with an AudioWorklet fed from the main thread)" \
    "within 1.5 x the native window" \
    "the page $(num "$page" 2) %, the native window $(num "$native" 2) %: $(num "$page / $native" 2) x; floors: blank $(num "$blank" 2) %, canvas $(num "$canvas" 2) %, canvas and audio $(num "$floor" 2) % ($(num "$floor / $native" 2) x the native window)" \
    "$(below "$page / $native" 1.5001)"
else
  missing_row "CPU share of the page against the native window" "within 1.5 x the native window" \
    "the run failed (build/bench/bench-output.log)"
fi
