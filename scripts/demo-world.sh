# Starts the demo world in the background and loads its service settings into this shell.
# Sourced by run.sh and screenshots.sh: `start_demo_world <folder>`; the world stops when the
# calling script exits.
start_demo_world() {
  local folder="$1"
  rm -rf "$folder"
  mkdir -p "$folder"
  ./build/demo/trevanto-demo-world --env-file "$folder/services.env" &
  DEMO_WORLD_PID=$!
  trap 'kill "$DEMO_WORLD_PID" 2>/dev/null; wait "$DEMO_WORLD_PID" 2>/dev/null || true' EXIT
  for _ in $(seq 1 300); do
    [ -f "$folder/services.env" ] && break
    if ! kill -0 "$DEMO_WORLD_PID" 2>/dev/null; then
      echo "The demo world did not start." >&2
      return 1
    fi
    sleep 0.1
  done
  if [ ! -f "$folder/services.env" ]; then
    echo "The demo world did not come up in 30 s." >&2
    return 1
  fi
  # shellcheck disable=SC1091
  source "$folder/services.env"
  # The app keeps its database and user defaults apart from the user's own.
  export TREVANTO_DATA_DIR="$folder/data" TREVANTO_DEFAULTS_FILE="$folder/defaults.json"
}
