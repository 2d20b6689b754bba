# Compares orbcat-cli's asteroid.cat with the one convert.awk made from the same astorb.dat:
#
#   mawk -f bench/compare-with-awk.awk astorb.dat asteroid.cat awk.cat
#
# Where a value reaches into the part of its field that the fixed catalogue columns leave out
# (a six-digit number, a semimajor axis of 10 AU or more, an inclination of 100 degrees or
# more, a negative slope parameter), orbcat-cli keeps the value whole and its record must
# differ; every other record must be byte-identical. Exits 1 otherwise.
FILENAME == ARGV[1] {
  kept_whole[FNR] = substr($0, 1, 1) != " " || substr($0, 169, 3) != "   " ||
                    substr($0, 148, 1) != " " || substr($0, 49, 1) != " "
  input_lines = FNR
  next
}
FILENAME == ARGV[2] { orbcat[FNR] = $0; orbcat_lines = FNR; next }
{
  awk_lines = FNR
  if (kept_whole[FNR]) {
    if ($0 != orbcat[FNR]) differing++
    else if (++wrong <= 5) printf "record %d: expected a value kept whole, got the cut one\n", FNR
  } else {
    if ($0 == orbcat[FNR]) identical++
    else if (++wrong <= 5) printf "record %d differs from the plain cut-and-join\n", FNR
  }
}
END {
  if (input_lines != orbcat_lines || orbcat_lines != awk_lines) {
    printf "line counts differ: %d in, %d from orbcat-cli, %d from awk\n", input_lines, orbcat_lines, awk_lines
    exit 1
  }
  printf "orbcat-cli vs plain cut-and-join: %d records identical, %d with values kept whole, %d wrong\n",
         identical, differing, wrong
  exit wrong > 0
}
