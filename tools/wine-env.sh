# shellcheck shell=bash
# Sourced by the scripts that run the tool under Wine: a prefix of their own, a display (a
# headless X server when there is none) and the clean-up of both.
#   wine_env_start STATE_DIR [headless]   sets WINEPREFIX, DISPLAY, TAVI_HEADLESS
#   wine_env_stop

wine_env_start() {
  local state=$1
  mkdir -p "$state/prefix"
  export WINEPREFIX="$state/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
  TAVI_HEADLESS=0
  TAVI_XVFB=
  if [ -z "${DISPLAY:-}" ] || [ "${2:-}" = headless ]; then
    TAVI_HEADLESS=1
    # Xvfb picks a free display and tells its number through the FIFO.
    rm -f "$state/display"
    mkfifo "$state/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$state/display" \
      >"$state/xvfb.log" 2>&1 &
    TAVI_XVFB=$!
    local number
    read -r -t 30 number <"$state/display"
    export DISPLAY=":$number"
  fi
  # Every wine command of the run sees this display; the server keeps the prefix warm.
  timeout 30 wineserver -p >>"$state/wine.log" 2>&1
  timeout 240 wine wineboot -i >>"$state/wine.log" 2>&1
  # Wine's own Marlett (fonts-wine) where Windows keeps its fonts, for the caption buttons' glyphs:
  # Wine's first boot does not put it there.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  timeout 30 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun \
    /d 'WenQuanYi Micro Hei' /f >>"$state/wine.log" 2>&1
  if [ "$TAVI_HEADLESS" = 1 ]; then
    timeout 30 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
      >>"$state/wine.log" 2>&1
  fi
}

wine_env_stop() {
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  [ -z "${TAVI_XVFB:-}" ] || kill "$TAVI_XVFB" 2>/dev/null || true
}
