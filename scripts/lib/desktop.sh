# shellcheck shell=bash
# The desktop program under a virtual X server of its own, for the scripts
# that drive it as a user would (scripts/screenshot, scripts/gui-latency, the
# desktop test). Sourced, not run:
#   desktop_start WORK               starts a 1024x720 server whose screen is also the
#                                    file $desktop_screen; DISPLAY, HOME, XDG_CONFIG_HOME
#                                    and a private XDG_RUNTIME_DIR point into WORK
#   desktop_open PROGRAM NETWORK LOG starts the program on the network, waits for its
#                                    main window and lays it over the whole screen;
#                                    sets desktop_app (its pid) and desktop_window
#   desktop_stop                     ends the program and the server
#   wait_for SECONDS COMMAND...      runs the command every 0.1 s until it succeeds
# The start functions say why they failed on stderr and return 1.

# shellcheck disable=SC2034  # set here for the scripts that source this file
desktop_xvfb='' desktop_app='' desktop_window='' desktop_screen=''

wait_for() {
  local seconds=$1; shift
  for ((i = 0; i < seconds * 10; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}

desktop_start() {
  local work=$1
  mkdir -p "$work/screen"
  # Xvfb picks a free display and tells its number on a descriptor.
  Xvfb -displayfd 3 -screen 0 1024x720x24 -fbdir "$work/screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  desktop_xvfb=$!
  if ! wait_for 10 test -s "$work/display"; then
    echo "the virtual X server did not start: $(cat "$work/xvfb.log")" >&2
    return 1
  fi
  DISPLAY=:$(head -1 "$work/display")
  export DISPLAY
  unset QT_QPA_PLATFORM
  export XDG_RUNTIME_DIR=$work/runtime HOME=$work XDG_CONFIG_HOME=$work/config
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  desktop_screen=$work/screen/Xvfb_screen0
}

desktop_open() {
  local program=$1 network=$2 log=$3
  "$program" "$network" >"$log" 2>&1 &
  desktop_app=$!
  if ! desktop_window=$(timeout 60 xdotool search --sync --name '(^| - )Corvane R2005$' | head -1) ||
     [ -z "$desktop_window" ]; then
    echo "no main window appeared" >&2
    return 1
  fi
  xdotool windowmove "$desktop_window" 0 0 windowsize "$desktop_window" 1024 720
}

desktop_stop() {
  [ -n "$desktop_app" ] && kill "$desktop_app" 2>/dev/null
  [ -n "$desktop_xvfb" ] && kill "$desktop_xvfb" 2>/dev/null
  desktop_app='' desktop_xvfb=''
}
