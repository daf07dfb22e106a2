#!/usr/bin/env python3
"""Writes the seed corpus of exports_fuzzer: the demo's two nights and its
invoice run, and the call orders a careless host makes, in the fuzzer's input
form (an operation byte, then its arguments, integers little-endian; see Run
in exports_fuzzer.cpp). Run it again when that form changes:

    fuzz/exports_seeds.py [fuzz/corpus/exports_fuzzer]
"""

import struct
import sys
from decimal import Decimal
from pathlib import Path

# Indices into the fuzzer's lists (Texts, FuzzAmount, the dates).
TEXTS = ["", "3010", "110", "Logi", "\u00d6resavrundning", "Konferens H\u00f6stm\u00f6te, avslut",
         "Logi\r\n21 3010  110", "\x01\x02\x1f\x7f\x80\x81\x8d", "9" * 255, "\t\x0b\x0c", "1930",
         "19121212-1212", "121212-1212", "(121212) 1212/3", "123 45", "Tarnholme", "Anna", "Lind"]
AMOUNT_INDEX = {0: 0, 1: 1, -1: 2, 40: 3, 49: 4, 50: 5, 51: 6, -50: 7, 150: 8, 250: 9,
                99999999999999900: 13, 99999999999999950: 15, 100000000000000000: 16,
                -100000000000000000: 17, 2**63 - 1: 18, -2**63: 19, -2**63 + 1: 20}
D_2014_11_29, D_2014_11_30, D_2014_12_31, D_2016_02_29, D_2015_01_01, D_1900_01_01, D_9999_12_31 = range(7)
DATE_DAYS = {"2014-11-29": D_2014_11_29, "2014-11-30": D_2014_11_30}

(SET_BK, OPEN_BK, HEADER_BK, LINE_BK, FOOTER_BK, CLOSE_BK, SET_INV, OPEN_INV, HEADER_INV, LINE_INV,
 FOOTER_INV, CLOSE_INV, OPEN_SESSION, CLOSE_SESSION, DEC_SEP, CUSTOMER, AREA, FIELD, FAULT, NIGHT,
 INVOICE_RUN) = range(21)
ZERO, GARBAGE, COPY, SAVE, RESTORE = range(5)
NIL, GIVEN = 0, 1  # the byte that chooses a nil pointer (0) or the record


def u8(v):
    return bytes([v & 0xFF])


def i32(v):
    return struct.pack("<i", v)


def i64(v):
    return struct.pack("<q", v)


def text(value):
    """A short string: a listed text by index, else its length and bytes."""
    if value in TEXTS:
        return u8(TEXTS.index(value))
    data = value.encode("cp1252")
    return u8(0xFE) + u8(len(data)) + data


def amount(value):
    """Ten-thousandths, from a decimal text or an integer count."""
    count = int(Decimal(value) * 10000) if isinstance(value, str) else value
    if count in AMOUNT_INDEX:
        return u8(AMOUNT_INDEX[count])
    return u8(0xFE) + i64(count)


def posting(account, department, text_, value, project=0):
    return text(account) + text(department) + i32(project) + text(text_) + amount(value)


def folder(choice, name=b""):
    out = u8(choice)
    if choice == 7:
        out += u8(len(name)) + name
    return out


def night(record, day, mode, postings, control_total, folder_choice=1):
    out = u8(NIGHT) + u8(record) + folder(folder_choice) + u8(day) + u8(mode) + u8(len(postings))
    return out + b"".join(postings) + amount(control_total)


def invoice(bill, header, booking, payment_days, day, texts, code_selector=0, skip=False, session=3):
    out = u8(bill - 5001 if 5001 <= bill <= 5004 else 0xFE)
    if not 5001 <= bill <= 5004:
        out += i32(bill)
    out += i32(header) + i32(booking) + u8(1 if skip else 0) + i32(payment_days) + u8(day)
    out += b"".join(text(t) for t in texts)
    out += u8(1) if code_selector == 1 else u8(0) + i32(code_selector)
    return out + u8(session)


def invoice_run(record, day, invoices, folder_choice=1):
    out = u8(INVOICE_RUN) + u8(record) + folder(folder_choice) + u8(day) + u8(len(invoices))
    # Each invoice, then the byte that puts the run's session in (non-zero).
    return out + b"".join(inv + u8(1) for inv in invoices)


DAY_29 = [posting("3010", "110", "Logi", "48250.00"),
          posting("3010", "110", "Logi, \u00e5terbetalning", "-1450.00"),
          posting("3020", "210", "Restaurang", "18735.50"),
          posting("3021", "210", "Restaurang, rabatt", "-612.25"),
          posting("3030", "220", "Bar & caf\u00e9", "6120.75"),
          posting("3040", "310", "Konferens H\u00f6stm\u00f6te", "22400.00", 12345),
          posting("3050", "120", "Minibar", "249.5"),
          posting("3990", "110", "\u00d6resavrundning", "1.055")]
DAY_30 = [posting("3010", "110", "Logi", "-51380.00"),
          posting("3020", "210", "Restaurang", "-21460.25"),
          posting("3030", "220", "Bar & caf\u00e9", "-7315.40"),
          posting("3040", "310", "Konferens H\u00f6stm\u00f6te, avslut", "-15800.00", 12345),
          posting("3040", "310", "Konferens, \u00e4ndrad bokning", "2200.00", 12345),
          posting("1930", "", "Bank, dagskassa", "93755.65"),
          posting("3020", "210", "S\u00f6ndagsbrunch, delad 1/3", "-33.3333"),
          posting("3020", "210", "S\u00f6ndagsbrunch, delad 2/3", "-33.3333"),
          posting("3020", "210", "S\u00f6ndagsbrunch, delad 3/3", "-33.3334"),
          posting("1910", "", "Kassa, s\u00f6ndagsbrunch", "100")]
INVOICES_30 = [
    invoice(5001, 1001, 7001, 30, D_2014_11_30, ["Anna", "Lindstr\u00f6m", "Storgatan 1", "123 45", "Tarnholme",
                                                  "Privat", "10042", "5001011234"]),
    invoice(5002, 1002, 7002, 20, D_2014_11_30, ["Tarnholme Konsult AB", "", "Box 17", "12345", "Tarnholme",
                                                  "H\u00f6stm\u00f6te", "20017", "556677-8899"], code_selector=1),
    invoice(5003, 1003, 7003, 30, D_2014_11_30, ["Per", "Berg", "\u00c5gatan 3", "123 46", "Tarnholme", "Privat",
                                                  "10043", "19700202-5678"], skip=True),
    invoice(5004, 1004, 7004, 10, D_2014_11_29, ["Eva", "Ek", "Parkv\u00e4gen 9", "12347", "Tarnholme", "Privat",
                                                  "10044", "(721224) 1234"]),
]

SEEDS = {
    # The demo: two nights into one folder (the 30th is a month end, so the
    # merge runs and the footer balances 0.01), then the invoices.
    "demo-night-2014-11-29": night(0, D_2014_11_29, 0, DAY_29, "93694.55"),
    "demo-night-2014-11-30": night(0, D_2014_11_30, 2, DAY_30, "0.00"),
    "demo-invoices-2014-11-30": invoice_run(2, D_2014_11_30, INVOICES_30),
    "demo-whole": night(0, D_2014_11_29, 0, DAY_29, "93694.55") + night(0, D_2014_11_30, 2, DAY_30, "0.00")
                  + invoice_run(2, D_2014_11_30, INVOICES_30),
    # A day whose control total the postings miss by more than rounding.
    "night-control-total-off": night(1, D_2014_12_31, 3, DAY_29[:3], "1234.56"),
    # Amounts at the ends of the amount field and of the type.
    "night-extreme-amounts": night(0, D_2015_01_01, 1, [posting("3010", "110", "Logi", v) for v in
                                                          (99999999999999900, 99999999999999950,
                                                           100000000000000000, 2**63 - 1, -2**63, 50, -50)],
                                   -100000000000000000),
    # Texts with line breaks and control characters.
    "night-control-characters": night(1, D_2014_11_29, 0,
                                      [posting("Logi\r\n21 3010  110", "\t\x0b\x0c", "\x01\x02\x1f\x7f\x80\x81\x8d",
                                               "12.34"),
                                       posting("9" * 255, "110", "Logi\r\n21 3010  110", "-0.005")], "12.33"),
    # The calls in every wrong order, and nil pointers.
    "call-order": (u8(LINE_BK) + u8(0) + u8(GIVEN) + posting("3010", "110", "Logi", "1")
                   + u8(HEADER_BK) + u8(0) + u8(GIVEN) + u8(FOOTER_BK) + u8(0) + u8(GIVEN)
                   + u8(CLOSE_BK) + u8(0) + u8(GIVEN) + u8(OPEN_BK) + u8(0) + u8(GIVEN)
                   + u8(HEADER_BK) + u8(0) + u8(GIVEN) + u8(HEADER_BK) + u8(0) + u8(GIVEN)
                   + u8(CLOSE_BK) + u8(0) + u8(GIVEN) + u8(CLOSE_BK) + u8(0) + u8(GIVEN)
                   + u8(SET_BK) + u8(1) + u8(1) + u8(SET_BK) + u8(1) + u8(2) + u8(OPEN_BK) + u8(1) + u8(NIL)
                   + u8(HEADER_BK) + u8(1) + u8(NIL) + u8(FOOTER_BK) + u8(1) + u8(NIL) + u8(CLOSE_BK) + u8(1) + u8(NIL)
                   + u8(SET_INV) + u8(0) + u8(1) + u8(OPEN_INV) + u8(0) + u8(NIL) + u8(CLOSE_INV) + u8(0) + u8(GIVEN)
                   + u8(OPEN_SESSION) + u8(NIL) + u8(HEADER_INV) + i32(-1) + u8(FOOTER_INV) + i32(7)
                   + u8(DEC_SEP) + struct.pack("<H", ord(",")) + u8(DEC_SEP) + struct.pack("<H", ord("."))
                   + u8(CUSTOMER) + i32(0)),
    # An open area copied into another record: the copy is no open file.
    "copied-area": (u8(SET_BK) + u8(0) + u8(0) + u8(OPEN_BK) + u8(0) + u8(GIVEN)
                    + u8(HEADER_BK) + u8(0) + u8(GIVEN) + u8(AREA) + u8(COPY) + u8(0) + u8(1)
                    + u8(LINE_BK) + u8(1) + u8(GIVEN) + posting("3010", "110", "Logi", "100")
                    + u8(HEADER_BK) + u8(1) + u8(GIVEN) + u8(FOOTER_BK) + u8(1) + u8(GIVEN)
                    + u8(CLOSE_BK) + u8(1) + u8(GIVEN) + u8(AREA) + u8(COPY) + u8(0) + u8(2)
                    + u8(LINE_INV) + u8(0) + u8(GIVEN) + invoice(5001, 1, 1, 30, D_2014_11_30, ["Anna"] * 8)
                    + u8(LINE_BK) + u8(0) + u8(GIVEN) + posting("3010", "110", "Logi", "100")
                    + u8(CLOSE_BK) + u8(0) + u8(GIVEN)),
    # Zeroed, garbage and stale areas.
    "stale-areas": (u8(OPEN_BK) + u8(0) + u8(GIVEN) + u8(AREA) + u8(SAVE) + u8(0) + u8(0)
                    + u8(CLOSE_BK) + u8(0) + u8(GIVEN) + u8(AREA) + u8(RESTORE) + u8(0) + u8(0) + u8(0)
                    + u8(LINE_BK) + u8(0) + u8(GIVEN) + posting("3010", "110", "Logi", "1")
                    + u8(OPEN_BK) + u8(1) + u8(GIVEN) + u8(AREA) + u8(ZERO) + u8(1) + u8(1)
                    + u8(HEADER_BK) + u8(1) + u8(GIVEN) + u8(OPEN_BK) + u8(1) + u8(GIVEN)
                    + u8(AREA) + u8(GARBAGE) + u8(1) + u8(1) + b"RTFILE01\x01\x00\x00\x00"
                    + u8(CLOSE_BK) + u8(1) + u8(GIVEN)),
    # Sessions: closed, foreign and none.
    "sessions": (u8(OPEN_SESSION) + u8(GIVEN) + u8(OPEN_SESSION) + u8(GIVEN) + u8(CLOSE_SESSION) + u8(3)
                 + u8(SET_INV) + u8(0) + u8(0) + u8(OPEN_INV) + u8(0) + u8(GIVEN)
                 + u8(LINE_INV) + u8(0) + u8(GIVEN)
                 + invoice(5001, 1, 1, 30, D_2014_11_30, ["Anna"] * 8, session=2)
                 + u8(LINE_INV) + u8(0) + u8(GIVEN)
                 + invoice(5002, 2, 2, 30, D_2014_11_30, ["Anna"] * 8, session=0)
                 + u8(LINE_INV) + u8(0) + u8(GIVEN)
                 + invoice(5004, 3, 3, 30, D_2014_11_30, ["Anna"] * 8, session=3)
                 + u8(CLOSE_SESSION) + u8(1) + struct.pack("<I", 0xDEADBEEF)
                 + u8(CLOSE_INV) + u8(0) + u8(GIVEN)),
    # The disk fills in the middle of a night, and the merge cannot read.
    "disk-full": (u8(FAULT) + u8(0) + struct.pack("<H", 200) + u8(FAULT) + u8(1)
                  + night(0, D_2014_11_30, 2, DAY_30, "0.00") + u8(FAULT) + u8(2)
                  + invoice_run(3, D_2014_11_30, INVOICES_30)),
    # Dates at the ends of the calendar, and a folder name of the input's own.
    "dates-and-folders": (night(1, D_9999_12_31, 0, DAY_29[:2], "0", folder_choice=2)
                          + night(0, D_1900_01_01, 0, DAY_30[:2], "0", folder_choice=6)
                          + night(1, D_2016_02_29, 0, DAY_30[:1], "0", folder_choice=3)
                          + u8(FIELD) + u8(0) + u8(0) + folder(7, b"d\xe4g \x01\x7f") + u8(OPEN_BK) + u8(0) + u8(GIVEN)
                          + u8(FIELD) + u8(0) + u8(1) + u8(0xFE) + struct.pack("<d", 2958466.0)
                          + u8(OPEN_BK) + u8(0) + u8(GIVEN) + u8(HEADER_BK) + u8(0) + u8(GIVEN)),
}


def main():
    target = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent / "corpus" / "exports_fuzzer")
    target.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (target / name).write_bytes(data)


if __name__ == "__main__":
    main()
