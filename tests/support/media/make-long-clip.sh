#!/usr/bin/env bash
# Writes the long test clip: ten minutes of a 256x144 test picture at 5 frames a second, two
# audio tracks (Spanish: a 440 Hz tone; English: 660 Hz) and one Spanish subtitle track (a line
# every 10 s), about 2 MB. The demo world's links and the player's tests play it.
#   make-long-clip.sh <ffmpeg> <output.mp4>
set -euo pipefail
ffmpeg="$1"
output="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

seconds=600
{
  for ((i = 0; i < seconds / 10; i++)); do
    start=$((i * 10))
    printf '%d\n00:%02d:%02d,000 --> 00:%02d:%02d,000\nSubt\xc3\xadtulo %d: minuto %d, segundo %d\n\n' \
      $((i + 1)) $((start / 60)) $((start % 60)) $(((start + 8) / 60)) $(((start + 8) % 60)) \
      $((i + 1)) $((start / 60)) $((start % 60))
  done
} >"$work/subtitles.srt"

"$ffmpeg" -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "testsrc=size=256x144:rate=5" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000,volume=0.25" \
  -f lavfi -i "sine=frequency=660:sample_rate=48000,volume=0.25" \
  -i "$work/subtitles.srt" \
  -t "$seconds" -map 0:v -map 1:a -map 2:a -map 3:s \
  -c:v libx264 -preset veryfast -crf 40 -g 50 -pix_fmt yuv420p -threads 2 \
  -c:a libopus -b:a 8k -ac 1 \
  -c:s mov_text \
  -metadata:s:a:0 language=spa -metadata:s:a:1 language=eng -metadata:s:s:0 language=spa \
  -disposition:a:0 default -disposition:a:1 0 -disposition:s:0 0 \
  -movflags +faststart "$work/clip.mp4"
mv "$work/clip.mp4" "$output"
