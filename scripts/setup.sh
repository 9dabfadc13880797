#!/usr/bin/env bash
# Installs every system package the build, the program and the tests need.
# Idempotent: packages already present are left alone. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git clang-format ccache
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-pdf-dev qt6-httpserver-dev
  qt6-websockets-dev qt6-svg-dev qcoro-qt6-dev qtkeychain-qt6-dev
  nlohmann-json3-dev libsqlitecpp-dev libsqlite3-dev sqlite3
  libzint-dev libbenchmark-dev libgl-dev
  fonts-dejavu-core poppler-utils zbar-tools
  dbus gnome-keyring libsecret-tools
)

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: all system packages present"
fi

# The identity peer of the cloud tests: the Firebase Auth emulator from npm's firebase-tools, pinned
# by tools/package-lock.json. Install scripts are skipped: the emulator needs none of the native
# add-ons they would compile. Node and npm come with the machine.
tools_dir="$(cd "$(dirname "$0")/.." && pwd)/tools"
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: node and npm are needed for the identity emulator of the tests" >&2
  exit 1
fi
stamp="$tools_dir/node_modules/.kestora-installed"
wanted="$(sha256sum "$tools_dir/package-lock.json" | cut -d' ' -f1) node $(node --version)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  echo "setup: firebase-tools present"
else
  echo "setup: installing firebase-tools into tools/ (npm ci)"
  (cd "$tools_dir" && npm ci --ignore-scripts --prefer-offline --no-audit --no-fund --loglevel=error)
  echo "$wanted" > "$stamp"
fi
