#!/usr/bin/env bash
# Sets up the machine, builds the program (Release) and starts it.
#
# Trial setup (the default): the program runs against a local cloud on loopback, so it works on a
# machine without internet access. This script starts and stops both local peers:
#   - the Firebase Auth emulator (accounts kept across runs through its import/export),
#   - the document-store stand-in, keeping its documents in a file.
# Their data lives in $KESTORA_TRIAL_DIR (default: ~/.local/share/kestora-trial):
#   auth/            the emulator's exported accounts
#   firestore.json   the stand-in's documents
# A new trial cloud gets a few platform notices and the legal texts (scripts/trial-cloud-seed.json);
# documents already there are left as they are.
#
# Production: `bash scripts/run.sh --production` starts no peers and runs the program against the
# cloud endpoints it was built with (KESTORA_WEB_API_KEY must then be set, as a build value or in the
# environment; the other KESTORA_… variables override single endpoints).
#
# Every other argument is passed on to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

production=0
args=()
for arg in "$@"; do
  if [ "$arg" = "--production" ]; then production=1; else args+=("$arg"); fi
done

bash scripts/setup.sh
# The build folder the tests use too: after `scripts/test.sh` this compiles nothing. The
# document-store stand-in is built with the test peers.
bash scripts/configure.sh
build=$(realpath -m "${KESTORA_BUILD_DIR:-build}")
cmake --build "$build" --target kestora kestora_firestore_standin

if [ "$production" = 1 ]; then
  exec "$build/shell/kestora" "${args[@]}"
fi

trial=${KESTORA_TRIAL_DIR:-$HOME/.local/share/kestora-trial}
auth_port=${KESTORA_TRIAL_AUTH_PORT:-9099}
store_port=${KESTORA_TRIAL_STORE_PORT:-8085}
project=demo-kestora
key=${KESTORA_WEB_API_KEY:-trial-web-api-key}
mkdir -p "$trial/auth" "$trial/emulator"

cat > "$trial/emulator/firebase.json" <<JSON
{ "emulators": {
    "auth": { "host": "127.0.0.1", "port": $auth_port },
    "hub": { "host": "127.0.0.1", "port": $((auth_port + 1)) },
    "logging": { "host": "127.0.0.1", "port": $((auth_port + 2)) },
    "ui": { "enabled": false },
    "singleProjectMode": true } }
JSON

# GET / of the emulator, without needing curl.
emulator_ready() {
  local answer
  { exec 3<>"/dev/tcp/127.0.0.1/$auth_port"; } 2>/dev/null || return 1
  printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
  answer=$(cat <&3 2>/dev/null || true)
  exec 3<&- 3>&-
  # The emulator prints its JSON with spaces ("ready": true).
  grep -Eq '"ready": *true' <<<"$answer"
}

emulator_pid=""
store_pid=""
stop_peers() {
  # The emulator writes its accounts on a graceful stop.
  if [ -n "$emulator_pid" ] && kill -0 "$emulator_pid" 2>/dev/null; then
    kill -INT "$emulator_pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$emulator_pid" 2>/dev/null || break; sleep 0.2; done
  fi
  if [ -n "$store_pid" ] && kill -0 "$store_pid" 2>/dev/null; then
    kill "$store_pid" 2>/dev/null || true
    wait "$store_pid" 2>/dev/null || true
  fi
}
trap stop_peers EXIT

import=()
if [ -f "$trial/auth/firebase-export-metadata.json" ]; then import=(--import "$trial/auth"); fi
echo "Starting the identity emulator on 127.0.0.1:$auth_port (accounts in $trial/auth)"
(cd "$trial/emulator" && NO_UPDATE_NOTIFIER=1 CI=true exec "$root/tools/node_modules/.bin/firebase" \
  emulators:start --only auth --project "$project" --config firebase.json \
  "${import[@]}" --export-on-exit "$trial/auth") > "$trial/emulator/emulator.log" 2>&1 &
emulator_pid=$!

echo "Starting the document store on 127.0.0.1:$store_port (documents in $trial/firestore.json)"
"$build/tests/peers/kestora_firestore_standin" --data "$trial/firestore.json" --port "$store_port" \
  --project "$project" --key "$key" --seed scripts/trial-cloud-seed.json > "$trial/firestore.log" 2>&1 &
store_pid=$!

ready=0
for _ in $(seq 1 600); do
  if emulator_ready; then ready=1; break; fi
  if ! kill -0 "$emulator_pid" 2>/dev/null; then
    echo "The identity emulator stopped; see $trial/emulator/emulator.log" >&2; exit 1
  fi
  sleep 0.2
done
if [ "$ready" = 0 ]; then
  echo "The identity emulator was not ready within 2 minutes; see $trial/emulator/emulator.log" >&2; exit 1
fi

export KESTORA_IDENTITY_ENDPOINT="http://127.0.0.1:$auth_port/identitytoolkit.googleapis.com"
export KESTORA_SECURE_TOKEN_ENDPOINT="http://127.0.0.1:$auth_port/securetoken.googleapis.com"
export KESTORA_FIRESTORE_ENDPOINT="http://127.0.0.1:$store_port"
export KESTORA_PROJECT_ID="$project"
export KESTORA_WEB_API_KEY="$key"
export KESTORA_SYNC_ENDPOINT_LABEL="Local trial cloud (127.0.0.1)"
"$build/shell/kestora" "${args[@]}"
