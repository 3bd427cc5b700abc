#!/usr/bin/env bash
# Times the reference export (MP4, x264 medium CRF 23) in a process of its own
# against FFmpeg's own x264 encode of the same sources, each right after an
# x265 encode of those sources (a cold start: memory another heavy process has
# just given back) and the export once more straight after itself (warm), in
# interleaved rounds. Prints wall, user and system time and peak resident
# memory of every run, then the medians and their ratios. Given several builds
# of the benchmark (one before a change, one after), runs them by turns.
#
#   bench/reference_export/run-cold-and-warm.sh [rounds] [bench_reference_export...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
rounds="${1:-3}"
shift $(( $# > 0 ? 1 : 0 ))
benches=("$@")
[ ${#benches[@]} -gt 0 ] ||
  benches=("$root/build/release/bench/reference_export/bench_reference_export")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
encoder=(-preset medium -crf 23)
exporter=(--preset medium --crf 23)
command -v ffmpeg >/dev/null || { echo "needs FFmpeg's command-line program (ffmpeg)" >&2; exit 2; }

"${benches[0]}" --write-sources "$work" 2>/dev/null
concat=(-i "$work/a.mp4" -i "$work/b.mp4" -filter_complex
        "[0:v][0:a][1:v][1:a]concat=n=2:v=1:a=1[v][a]" -map "[v]" -map "[a]")

# Runs a command under /usr/bin/time and appends "label wall user sys rss_mib".
timed() {
  local label="$1"; shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >"$work/out" 2>&1 ||
    { cat "$work/out" >&2; exit 1; }
  read -r wall user sys rss <"$work/time"
  awk -v l="$label" -v w="$wall" -v u="$user" -v s="$sys" -v r="$rss" \
    'BEGIN { printf "%-15s %7.2f %7.2f %7.2f %7.0f\n", l, w, u, s, r / 1024 }' |
    tee -a "$work/runs"
}
heavy() {
  ffmpeg -nostdin -loglevel error -y "${concat[@]}" -c:v libx265 -preset fast -x265-params \
    log-level=error -c:a aac "$work/heavy.mp4"
}

printf '%-15s %7s %7s %7s %7s\n' run wall user sys MiB
for ((round = 1; round <= rounds; ++round)); do
  for ((b = 0; b < ${#benches[@]}; ++b)); do
    heavy
    timed "export$b-cold" "${benches[b]}" "$work/a.mp4" "$work/b.mp4" "$work/overlay.png" \
      --export-once "${exporter[@]}"
    timed "export$b-warm" "${benches[b]}" "$work/a.mp4" "$work/b.mp4" "$work/overlay.png" \
      --export-once "${exporter[@]}"
  done
  heavy
  timed x264-cold ffmpeg -nostdin -loglevel error -y "${concat[@]}" -c:v libx264 \
    "${encoder[@]}" -c:a aac "$work/x264.mp4"
done

# Medians by run, then the export's against the encoder's.
median() {
  awk -v label="$1" -v column="$2" '$1 == label { print $column }' "$work/runs" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
labels=(x264-cold)
for ((b = 0; b < ${#benches[@]}; ++b)); do
  echo "export$b: ${benches[b]}"
  labels+=("export$b-cold" "export$b-warm")
done
echo "medians of $rounds rounds:"
for label in "${labels[@]}"; do
  printf '%-15s %7.2f %7.2f %7.2f %7.0f\n' "$label" "$(median "$label" 2)" "$(median "$label" 3)" \
    "$(median "$label" 4)" "$(median "$label" 5)"
done
for label in "${labels[@]:1}"; do
  awk -v l="$label" -v w="$(median "$label" 2)" -v u="$(median "$label" 3)" \
    -v s="$(median "$label" 4)" -v fw="$(median x264-cold 2)" -v fu="$(median x264-cold 3)" \
    -v fs="$(median x264-cold 4)" \
    'BEGIN { printf "%s / x264-cold: wall %.2f, CPU %.2f\n", l, w / fw, (u + s) / (fu + fs) }'
done
