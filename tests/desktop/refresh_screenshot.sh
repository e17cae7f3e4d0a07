#!/usr/bin/env bash
# Takes docs/window-dialog.png anew: the main dialog in its desktop window,
# on an X server of its own, with the hosts and the tapped row of
# win32/screenshot.scn, the state docs/win32-dialog.png shows of the Win32
# build (scripts/win32-test takes that one).
#
#   tests/desktop/refresh_screenshot.sh [BUILD]    default build/release
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
scripts/setup test
/usr/bin/python3 tests/desktop/desktop_session.py "$build/ui/ferrowyn" \
  "$build/tools/ferrowyn-device/ferrowyn-device" tests/scenarios/geometry_session.scn \
  --portrait win32/screenshot.scn docs/window-dialog.png
