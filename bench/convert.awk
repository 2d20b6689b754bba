# The astorb.dat -> asteroid.cat conversion as a plain awk cut-and-join, the yardstick the
# benchmark compares orbcat-cli with. Run it with ORS set to CR LF:
#
#   LC_ALL=C mawk -v 'ORS=\r\n' -f bench/convert.awk astorb.dat > asteroid.cat
#
# It takes every field from its fixed columns only. It does not keep values that reach into
# the wider part of their field whole, as orbcat-cli does (numbers of 100000 and above,
# semimajor axes of 10 AU and more, inclinations of 100 degrees and more, negative slope
# parameters), so on those records its output differs; on all others it is byte-identical.
{
  print "  " substr($0, 2, 5) ")" substr($0, 7, 19) "                    " \
        substr($0, 107, 4) " " substr($0, 111, 2) " " substr($0, 113, 2) ".0 " \
        substr($0, 116, 8) "  " substr($0, 172, 8) " " substr($0, 159, 10) " " \
        substr($0, 127, 10) "  " substr($0, 138, 10) "  " substr($0, 149, 9) "  " \
        substr($0, 43, 5) "  " substr($0, 50, 4)
}
