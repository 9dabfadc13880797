#!/usr/bin/env bash
# Renders the screens to PNG files for a person to look at: offscreen, on a seeded store, at
# 1280x720 and in the narrow layout. Output folder: $1, or screenshots/ in the build folder.
# One screen only: KESTORA_SCREENSHOT_ONLY=<name> (names: the rows of tests/screens/tst_screenshots.cpp,
# where a new screen is added with one row). The screens over the shell (notifications, support-chat,
# legal-pages, each also -narrow) are shown with a few documents put into the local cloud stand-in.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-${KESTORA_BUILD_DIR:-build}/screenshots}")
bash scripts/setup.sh
bash scripts/configure.sh
build=$(realpath -m "${KESTORA_BUILD_DIR:-build}")
cmake --build "$build" --target test_screens_screenshots

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$out"
env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  KESTORA_DOCUMENTS_DIR="$home/Documents" QT_QPA_PLATFORM=offscreen LANG=en_US.UTF-8 TZ=Asia/Kolkata \
  KESTORA_SCREENSHOT_DIR="$out" "$build/tests/test_screens_screenshots"
echo "Screenshots written to $out"
ls "$out"
