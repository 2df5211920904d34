#!/usr/bin/env bash
# The one recipe for a Wine session of this project, for the tests, tools/run.sh and the
# benchmark: a prefix of its own under STATE_DIR, a display (a headless X server when there is
# none, or when asked) and the clean-up of both.
#
# Sourced by the scripts:
#   wine_env_start STATE_DIR [headless]   exports the session's settings; sets TAVI_HEADLESS
#   wine_env_stop                         ends the session started in this shell
# Run by a program that cannot source it (the test harness):
#   wine-env.sh start STATE_DIR [headless]   prints the settings as "set NAME=value" and
#                                            "unset NAME" lines
#   wine-env.sh stop STATE_DIR
# Either way, a failing step says why on stderr and gives a non-zero status.

wine_env_fail() {
  echo "wine-env: $1" >&2
  return 1
}

# A wine command that may meet a server still busy with the first boot: tried three times.
wine_env_retry() {
  local try
  for try in 1 2 3; do
    timeout 60 "$@" >>"$TAVI_STATE/wine.log" 2>&1 && return 0
    sleep "$try"
  done
  return 1
}

wine_env_settings() {
  # A 64-bit prefix unless the caller asks for another (a 32-bit Wine needs win32).
  export WINEPREFIX="$TAVI_STATE/prefix" WINEARCH="${WINEARCH:-win64}" WINEDEBUG=-all
  export LC_ALL=C.UTF-8
  # No Mono or Gecko: their installers would ask for a download.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset WAYLAND_DISPLAY
}

wine_env_start() {
  TAVI_STATE=$1
  TAVI_HEADLESS=0
  mkdir -p "$TAVI_STATE/prefix" || wine_env_fail "cannot make $TAVI_STATE/prefix" || return
  wine_env_settings
  if [ -z "${DISPLAY:-}" ] || [ "${2:-}" = headless ]; then
    TAVI_HEADLESS=1
    # Xvfb picks a free display and tells its number through the FIFO.
    rm -f "$TAVI_STATE/display"
    mkfifo "$TAVI_STATE/display" || wine_env_fail "cannot make a FIFO in $TAVI_STATE" || return
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$TAVI_STATE/display" \
      </dev/null >"$TAVI_STATE/xvfb.log" 2>&1 &
    echo $! >"$TAVI_STATE/xvfb.pid"
    local number=
    read -r -t 30 number <"$TAVI_STATE/display" || true
    [ -n "$number" ] || wine_env_fail "Xvfb did not start (see $TAVI_STATE/xvfb.log)" || return
    export DISPLAY=":$number"
  fi
  # Every wine command of the session sees this display; the server keeps the prefix warm.
  timeout 30 wineserver -p >>"$TAVI_STATE/wine.log" 2>&1 ||
    wine_env_fail "wineserver -p failed (see $TAVI_STATE/wine.log)" || return
  timeout 240 wine wineboot -i >>"$TAVI_STATE/wine.log" 2>&1 ||
    wine_env_fail "wineboot -i failed (see $TAVI_STATE/wine.log)" || return
  # Wine's own Marlett (fonts-wine) where Windows keeps its fonts, for the caption buttons' glyphs:
  # Wine's first boot does not put it there.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" ||
    wine_env_fail "cannot copy Wine's Marlett into the prefix" || return
  # Chinese text needs a CJK font behind the dialog font's fallback.
  wine_env_retry wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun \
    /d 'WenQuanYi Micro Hei' /f || wine_env_fail "setting the CJK font failed" || return
  if [ "$TAVI_HEADLESS" = 1 ]; then
    # Without a window manager: windows close at once and Wine draws their captions.
    wine_env_retry wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f ||
      wine_env_fail "turning off managed windows failed" || return
  fi
}

wine_env_stop() {
  [ -n "${TAVI_STATE:-}" ] || return 0
  if [ -n "${WINEPREFIX:-}" ]; then
    timeout 20 wineserver -k >/dev/null 2>&1 || true
    timeout 20 wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -f "$TAVI_STATE/xvfb.pid" ]; then
    kill "$(cat "$TAVI_STATE/xvfb.pid")" 2>/dev/null || true
    rm -f "$TAVI_STATE/xvfb.pid"
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  case "${1:-}" in
    start)
      [ $# -ge 2 ] || wine_env_fail "usage: wine-env.sh start STATE_DIR [headless]" || exit 2
      if ! wine_env_start "$2" "${3:-}"; then
        wine_env_stop
        exit 1
      fi
      for name in WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES LC_ALL DISPLAY; do
        echo "set $name=${!name}"
      done
      echo "unset WAYLAND_DISPLAY"
      ;;
    stop)
      [ $# -ge 2 ] || wine_env_fail "usage: wine-env.sh stop STATE_DIR" || exit 2
      TAVI_STATE=$2
      wine_env_settings
      wine_env_stop
      ;;
    *) wine_env_fail "usage: wine-env.sh (start STATE_DIR [headless] | stop STATE_DIR)"; exit 2 ;;
  esac
fi
