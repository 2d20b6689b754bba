#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/: real records, the rare column shapes the conversion
handles, the edge cases of the reading rules and of the range texts, and orbcat.ini files good
and bad. Run it again after a
change here; the files it writes are committed."""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent

CERES = ("     1 Ceres              E. Bowell        3.34  0.12 0.72 913.0 G?      0   0   0   0   0   0 56959 4750 "
         "19960427  80.477333  71.802404  80.659857 10.600303 0.07604100   2.76788714 19960414 2.3E-02  1.4E-04 "
         "19960416 2.7E-02 19960530 3.1E-02 20040111 3.1E-02 20040111")
HERTZSPRUNG = ("  1693 Hertzsprung        E. Bowell       10.97  0.15 0.74  39.5 C       0   0   0   0   0   0 20972   25 "
               "19960427 322.276332 234.698906  70.393559 11.942428 0.27460300   2.79629204 19950513 9.0E-01  7.9E-03 "
               "19960416 1.2E+00 19960610 1.3E+00 20010812 9.0E-01 20010813")


def put(line, column, text):
    """The line with `text` written over it from 1-based `column` on."""
    return line[:column - 1] + text + line[column - 1 + len(text):]


# Selection header: mode (0 all, 1 first 9999, 2 range), range start and end as signed bytes.
ALL = bytes([0, 1, 1])
FIRST = bytes([1, 1, 1])


def range_header(start, end):
    return bytes([2, start & 0xFF, end & 0xFF])


def text(*lines, end="\n"):
    return "".join(line + end for line in lines).encode("latin-1")


CONVERSION = {
    "two-records-lf": ALL + text(CERES, HERTZSPRUNG),
    "two-records-crlf": ALL + text(CERES, HERTZSPRUNG, end="\r\n"),
    "first-9999": FIRST + text(CERES, HERTZSPRUNG, CERES),
    "range-2-3": range_header(2, 3) + text(CERES, HERTZSPRUNG, CERES, HERTZSPRUNG),
    "range-refused": range_header(5, 2) + text(CERES),
    "range-start-zero": range_header(0, 2) + text(CERES),
    "six-digit-number": ALL + text(put(CERES, 1, "123456")),
    "negative-slope": ALL + text(put(CERES, 49, "-0.12")),
    "inclination-over-100": ALL + text(put(CERES, 148, "110.600303")),
    "semimajor-10-au": ALL + text(put(CERES, 169, "  12.76788714")),
    "semimajor-beyond-1000-au": ALL + text(put(CERES, 169, " 1234.5678901")),
    "line-of-178": ALL + text(CERES[:178]),
    "line-of-179": ALL + text(CERES[:179]),
    "short-lines": ALL + text(CERES[:5], CERES[:30], CERES[:120], ""),
    "empty-lines": ALL + b"\n\r\n\n",
    "lone-cr-joins": ALL + CERES[:100].encode() + b"\r" + CERES[100:].encode() + b"\n",
    "cr-before-crlf": ALL + CERES.encode() + b"\r\r\n",
    "no-final-line-end": ALL + text(CERES) + HERTZSPRUNG.encode(),
    "ctrl-z-ends-input": ALL + text(CERES) + b"\x1a\n" + text(HERTZSPRUNG),
    "ctrl-z-inside-line": ALL + CERES[:60].encode() + b"\x1a" + CERES[60:].encode() + b"\n" + text(HERTZSPRUNG),
    "eight-bit-and-nul": ALL + put(CERES, 8, "C\xe9r\x00s\xff").encode("latin-1") + b"\n",
}

RANGE_TEXT = {
    "one": b"1", "five-hundred": b"500", "plus": b"+12", "minus-zero": b"-0", "leading-zeros": b"0009999",
    "int32-max": b"2147483647", "int32-min": b"-2147483648", "beyond-max": b"2147483648",
    "beyond-min": b"-2147483649", "twenty-digits": b"99999999999999999999", "empty": b"", "dot": b".",
    "decimal": b"1.5", "trailing-dot": b"5.", "blank-before": b" 1", "blank-after": b"1 ", "sign-only": b"-",
    "letters": b"abc", "range-1-500": b"1|500", "range-reversed": b"10|5", "range-zero-start": b"0|5",
    "range-bad-end": b"1|x", "range-bad-both": b"x|y", "range-max": b"1|2147483647",
}

EVERY_KEY = ("; orbcat settings\n[sources]\npublisher_url = https://example.org/astorb.dat.gz\n"
             "mirror_host = 127.0.0.1:8080\n[links]\nlink1 = https://example.org/about\n"
             "link2 = http://127.0.0.1:8080/\n[download]\nstall_timeout_seconds = 0060\n")

SETTINGS = {
    "empty": b"",
    "every-key": EVERY_KEY.encode(),
    "every-key-crlf-bom": b"\xef\xbb\xbf" + EVERY_KEY.replace("\n", "\r\n").encode(),
    "comments-and-blanks": b"; a comment\n# another\n\n \t \n",
    "mixed-case": b" [Sources] \n\tMirror_Host\t=  qor2  \n[DOWNLOAD]\nSTALL_TIMEOUT_SECONDS=1\n",
    "no-final-line-end": b"[links]\nlink2=http://qor/home",
    "timeout-under-sources": b"[sources]\nstall_timeout_seconds = 30\n",
    "comments-after-values": (b"[sources] ; where from\nmirror_host = qor                 ; a host\n"
                              b"[download]\t# timing\nstall_timeout_seconds = 60\t# seconds\n"),
    "hash-and-semicolon-in-url": b"[links]\nlink1=https://h/a;b=1\nlink2 = http://qor/#top ; top\n",
    "key-twice": b"[sources]\nmirror_host=a\nmirror_host=b\n",
    "timeout-under-both-sections": b"[sources]\nstall_timeout_seconds=5\n[download]\nstall_timeout_seconds=6\n",
    "comment-without-blank": b"[sources];x\nmirror_host=qor;x\n",
    "host-ports": b"[sources]\nmirror_host=[::1]:8080\n[sources]\nmirror_host=qor:99999\n",
    "host-port-empty": b"[sources]\nmirror_host=qor:\n",
    "equals-in-url": b"[sources]\npublisher_url=http://h/get?file=astorb.dat&x=1\n",
    "ipv6-host": b"[sources]\nmirror_host=[::1]:8080\n",
    "unknown-section": b"; settings\n[mirrors]\n",
    "unclosed-section": b"[sources\n",
    "empty-section-name": b"[]\n",
    "unknown-key": b"[sources]\n\nmirror=qor\n",
    "key-in-wrong-section": b"[links]\nmirror_host=qor\n",
    "key-before-section": b"mirror_host=qor\n",
    "line-without-equals": b"[sources]\nmirror_host qor\n",
    "ftp-url": b"[sources]\npublisher_url=ftp://ftp.lowell.edu/astorb.dat\n",
    "url-without-host": b"[links]\nlink1=https:///astorb\n",
    "url-with-blank": b"[links]\nlink2=http://qor/a b\n",
    "host-with-path": b"[sources]\nmirror_host=qor/public\n",
    "host-with-user": b"[sources]\nmirror_host=qor@example.org\n",
    "timeout-zero": b"[download]\nstall_timeout_seconds=0\n",
    "timeout-too-long": b"[download]\nstall_timeout_seconds=3601\n",
    "timeout-five-digits": b"[download]\nstall_timeout_seconds=00001\n",
    "timeout-negative": b"[download]\nstall_timeout_seconds=-5\n",
    "error-after-good-lines": b"[sources]\nmirror_host=qor\n[links]\nlink1=https://a/\nlink2=x\n",
    "nul-and-eight-bit": b"[sources]\nmirror_host=q\x00r\n[links]\nlink1=http://h/\xe9\xff\n",
    "lone-cr": b"[sources]\rmirror_host=qor\n",
}


def write(folder, seeds):
    path = HERE / "corpus" / folder
    path.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (path / name).write_bytes(data)


write("conversion", CONVERSION)
write("range_text", RANGE_TEXT)
write("settings", SETTINGS)
