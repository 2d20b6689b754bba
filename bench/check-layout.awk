# Checks that every line of an astorb.dat file has the published fixed layout: 267 characters,
# blanks between the fields, every field in its columns and written in its format. Prints one
# summary line with how many records show the shapes the converter treats specially, and exits
# 1 if any line is malformed.
#
#   mawk -f bench/check-layout.awk astorb.dat
#
# Written for mawk and POSIX awk: no interval expressions, the field widths come from substr.

function field(first, last) { return substr($0, first, last - first + 1) }

# Each check returns "" when the field is well formed, otherwise why it is not.
function check_fixed(first, last, decimals, name,    text, point) {
  text = field(first, last)
  point = length(text) - decimals
  if (substr(text, point, 1) != ".") return name " has no decimal point where expected: [" text "]"
  if (substr(text, point + 1) !~ /^[0-9]+$/) return name " has bad decimals: [" text "]"
  if (substr(text, 1, point - 1) !~ /^ *-?[0-9]+$/) return name " has a bad integer part: [" text "]"
  return ""
}

function check_integer(first, last, name,    text) {
  text = field(first, last)
  return text ~ /^ *[0-9]+$/ ? "" : name " is not a right-justified integer: [" text "]"
}

function check_identity(    number) {
  number = field(1, 6)
  if (number !~ /^ *[0-9]+$/ && number != "      ") return "bad number [" number "]"
  if (number == "      ") seen_unnumbered = 1
  else if (seen_unnumbered) return "numbered object after unnumbered ones"
  if (substr($0, 8, 1) == " ") return "no name or designation in column 8"
  if (substr($0, 27, 1) == " ") return "no orbit computer in column 27"
  return ""
}

function check_physical(    why, c) {
  if (field(43, 47) !~ /^ *[0-9]+(\.[0-9]+)?$/) return "bad H [" field(43, 47) "]"
  if ((why = check_fixed(49, 53, 2, "G")) != "") return why
  if (field(55, 58) != "    " && (why = check_fixed(55, 58, 2, "B-V")) != "") return why
  if (field(60, 64) != "     " && (why = check_fixed(60, 64, 1, "IRAS diameter")) != "") return why
  for (c = 71; c <= 91; c += 4) if ((why = check_integer(c, c + 3, "code at column " c)) != "") return why
  if ((why = check_integer(96, 100, "arc")) != "") return why
  return check_integer(101, 105, "observations")
}

function check_elements(    epoch, why) {
  epoch = field(107, 114)
  if (epoch !~ /^[12][0-9][0-9][0-9][01][0-9][0-3][0-9]$/) return "bad epoch [" epoch "]"
  if (first_epoch == "") first_epoch = epoch
  else if (epoch != first_epoch) return "epoch " epoch " differs from the first line's " first_epoch
  if ((why = check_fixed(116, 125, 6, "mean anomaly")) != "") return why
  if ((why = check_fixed(127, 136, 6, "argument of perihelion")) != "") return why
  if ((why = check_fixed(138, 147, 6, "ascending node")) != "") return why
  if ((why = check_fixed(148, 157, 6, "inclination")) != "") return why
  if ((why = check_fixed(159, 168, 8, "eccentricity")) != "") return why
  return check_fixed(169, 181, field(169, 181) + 0 >= 1000 ? 7 : 8, "semimajor axis")
}

function check_line(    i, why, c) {
  if (length($0) != 267) return "length " length($0) ", not 267"
  for (i in blanks) if (substr($0, blanks[i], 1) != " ") return "column " blanks[i] " is not blank"
  if ((why = check_identity()) != "" || (why = check_physical()) != "" || (why = check_elements()) != "") return why
  if ((why = check_integer(183, 190, "computation date")) != "") return why
  for (c = 209; c <= 260; c += 17) if ((why = check_integer(c, c + 7, "uncertainty date at column " c)) != "") return why
  return ""
}

BEGIN {
  # Columns that separate fields and are always blank (column 148 is not: 100 degrees fill it).
  split("7 26 42 48 54 59 65 70 95 106 115 126 137 158 182 191 199 200 208 217 225 234 242 251 259", blanks, " ")
}

{
  why = check_line()
  if (why != "") {
    if (++bad <= 10) printf "line %d: %s\n", NR, why > "/dev/stderr"
    next
  }
  records++
  axis = field(169, 181) + 0
  if (substr($0, 1, 1) != " ") six_digit++
  if (substr($0, 49, 1) == "-") negative_g++
  if (substr($0, 148, 1) != " ") inclination_100++
  if (axis >= 10) axis_10++
  if (axis >= 100) axis_100++
  if (axis >= 1000) axis_1000++
  if (field(1, 6) != "      ") numbered++
}

END {
  printf "%d records, %d numbered, %d six-digit numbers, %d negative G, %d inclinations >= 100, " \
         "semimajor axes >= 10/100/1000 AU: %d/%d/%d; %d malformed\n", records, numbered, six_digit,
         negative_g, inclination_100, axis_10, axis_100, axis_1000, bad
  exit bad > 0
}
