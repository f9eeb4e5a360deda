#!/bin/sh
# The installed `seqdeck` command. SEQDECK starts in its program directory,
# where its settings file lives, as it did under DOS; songs and the files of
# host flags named relative to the caller's directory are made absolute
# first, so they still mean the same files.
program_dir="@SEQDECK_INSTALL_DIR@"
here=$(pwd)
n=$#
while [ "$n" -gt 0 ]; do
  arg=$1
  shift
  case "$arg" in
    --machine=/*|--play=/*|--capture-midi=/*|--wav=/*|--script=/*) ;;
    --machine=*|--play=*|--capture-midi=*|--wav=*|--script=*) arg="${arg%%=*}=$here/${arg#*=}" ;;
    /*|-*) ;;
    *.mid|*.MID|*.midi|*.MIDI|*.kar|*.KAR|*.smf|*.SMF) arg="$here/$arg" ;;
    *) if [ -e "$arg" ]; then arg="$here/$arg"; fi ;;
  esac
  set -- "$@" "$arg"
  n=$((n - 1))
done
cd "$program_dir" || exit 1
exec ./seqdeck "$@"
