# The music: synthesis of a pass of each tune against adplay on the same module and emulator.
[ "$bench_phase" = start ] && return

if have adplay; then
  json=$(bench_json music_bench)
  figures="" worst=0
  emulator=0
  for name in Nuked Woody Ken Satoh; do
    ratios=""
    for tune in 1 2; do
      ours=$(gb "$json" "BM_RenderPass/$tune/$emulator")
      theirs=$(gb "$json" "BM_AdplayPass/$tune/$emulator/iterations:1")
      ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')
      worst=$(awk -v w="$worst" -v r="$ratio" 'BEGIN { print (r > w ? r : w) }')
      ratios+="${ratios:+ and }$(num "$ratio" 2)"
    done
    figures+="${figures:+; }$name $ratios x"
    emulator=$((emulator + 1))
  done
  row "audio synthesis, one pass of each tune against \`adplay\` on the same \`.hsc\` and emulator, side by side" \
    "no more than 1.1 x adplay's time" "$figures" "$(below "$worst" 1.1001)"
else
  missing_row "audio synthesis against adplay" "no more than 1.1 x adplay's time" "no adplay"
fi
