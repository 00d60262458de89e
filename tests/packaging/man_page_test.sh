#!/usr/bin/env bash
# man_page_test.sh CLI PAGE: tessaport-cli(1) describes every command that
# `tessaport-cli --help` lists, each in a section of its own (.SS COMMAND), and every option
# that `tessaport-cli COMMAND --help` lists appears in that command's section.
set -euo pipefail
cli=$1
page=$2

mapfile -t commands < <("$cli" --help | awk '
  /^[A-Za-z].*:$/ { section = $0; next }
  section == "Subcommands:" && /^  [a-z]/ { print $1 }')
if [ ${#commands[@]} -lt 10 ]; then
  echo "FAIL: tessaport-cli --help lists ${#commands[@]} commands: the listing was not understood"
  exit 1
fi

failures=0
checked=0
for command in "${commands[@]}"; do
  # The section's source, from ".SS command" to the next section; options as written in roff
  # ("\-\-volume"), read as plain text.
  section=$(awk -v title=".SS $command" '
    $0 == title { inside = 1; next }
    inside && /^\.S[SH]/ { exit }
    inside { print }' "$page" | sed 's/\\-/-/g')
  if [ -z "$section" ]; then
    echo "FAIL: tessaport-cli(1) has no section '.SS $command'"
    failures=$((failures + 1))
    continue
  fi
  # "  -t,--translation TEXT:{...}   ..." -> -t and --translation; --help is described once
  # for every command.
  mapfile -t options < <("$cli" "$command" --help | awk '
    /^[A-Za-z].*:$/ { section = $0; next }
    section == "Options:" && /^  -/ {
      n = split($1, names, ",")
      for (i = 1; i <= n; i++) if (names[i] != "-h" && names[i] != "--help") print names[i]
    }')
  for option in "${options[@]}"; do
    checked=$((checked + 1))
    if ! grep -Eq -- "(^|[^-[:alnum:]])${option}([^-[:alnum:]]|$)" <<<"$section"; then
      echo "FAIL: tessaport-cli $command --help lists $option; tessaport-cli(1) does not describe it there"
      failures=$((failures + 1))
    fi
  done
done
echo "${#commands[@]} commands, $checked options checked, $failures missing"
[ "$failures" -eq 0 ]
