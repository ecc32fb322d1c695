#!/usr/bin/env bash
# Starts the game in a window, or explains how to run it without a display.
bin="$1"; shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset), so the game cannot open its window."
  echo "Run it headless instead, for example:"
  echo "  $bin --headless --frames 60 --screenshot shot.png"
  echo "or with a script of taps and keys:  $bin --headless --script FILE"
  exit 0
fi
exec "$bin" "$@"
