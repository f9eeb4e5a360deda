#!/bin/sh
# The installed `seqdeck` command. SEQDECK starts in its program directory,
# where its settings file lives, as it did under DOS; a song named relative
# to the caller's directory is made absolute first so it still opens.
program_dir="@SEQDECK_INSTALL_DIR@"
n=$#
while [ "$n" -gt 0 ]; do
  arg=$1
  shift
  case "$arg" in
    /*|-*) ;;
    *) if [ -e "$arg" ]; then arg="$(pwd)/$arg"; fi ;;
  esac
  set -- "$@" "$arg"
  n=$((n - 1))
done
cd "$program_dir" || exit 1
exec ./seqdeck "$@"
