#!/usr/bin/env bash
# Pictures of the login, main, settings, pass page and visit notice windows under Xvfb with a Korean font,
# into docs/screenshots (build first with scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots}"
xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb build/tests/app/window_screenshots "$out"
ls -1 "$out"
