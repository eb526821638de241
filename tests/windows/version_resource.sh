# Sourced by the package checks: the Properties, Details of a Windows program,
# read from the strings of its version resource (UTF-16 in the file), each
# key followed by its value. The caller defines fail().

version_value() { strings -n 3 -el "$1" | grep -A1 -x "$2" | sed -n 2p; }

# check_version_resource PROGRAM VERSION
check_version_resource() {
  local program=$1 version=$2 field
  for field in FileDescription CompanyName LegalCopyright; do
    [ -n "$(version_value "$program" "$field")" ] || fail "$(basename "$program") has no $field"
  done
  [ "$(version_value "$program" ProductName)" = Korimba ] || fail "$(basename "$program"): ProductName is not Korimba"
  for field in FileVersion ProductVersion; do
    [ "$(version_value "$program" "$field")" = "$version" ] ||
      fail "$(basename "$program"): $field '$(version_value "$program" "$field")', not $version"
  done
}
