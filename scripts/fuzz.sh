#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while (default 5 seconds; set
# FUZZ_SECONDS for longer runs). Does nothing, successfully, when clang is not installed.
#   scripts/fuzz.sh                 # each target 5 s
#   FUZZ_SECONDS=600 scripts/fuzz.sh fuzz_save
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "fuzz: clang is not installed; skipped"
  exit 0
fi
JOBS=${JOBS:-4}
SECONDS_EACH=${FUZZ_SECONDS:-5}
DIR=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_TESTS=OFF -DKV_BENCH=OFF \
  -DKV_FUZZ=ON >/dev/null
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_save fuzz_settings fuzz_script)
cmake --build "$DIR" -j "$JOBS" --target "${targets[@]}"
for t in "${targets[@]}"; do
  corpus="$DIR/corpus/$t"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/$t"
  echo "fuzz: $t for ${SECONDS_EACH}s"
  SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    "$DIR/tests/fuzz/$t" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=20 -rss_limit_mb=3072 \
    -print_final_stats=1 -artifact_prefix="$DIR/" "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | tail -n 12
  # A crash leaves its input beside the corpus and fails the run (pipefail).
done
