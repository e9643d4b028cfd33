#!/usr/bin/env bash
# The configuration form as a window (see form_window_bench.cc) on Qt's offscreen platform
# (raster painting, as under X without a GPU), beside the form's model alone.
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target form_window_bench >/dev/null
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1400x900x24" "$build/bench/app/forms/form_window_bench"
else
  QT_QPA_PLATFORM=offscreen "$build/bench/app/forms/form_window_bench"
fi
