/*
 * Export_Economy_RaindanceTarnholme: the export table and the host records.
 *
 * The night audit loads the library, keeps one binary record per export file
 * family, fills it and passes it on every call. Records are packed,
 * little-endian, and addressed by the byte offsets below; the library reads
 * and writes only the fields named here and leaves every other byte alone.
 *
 * Field types: short string = one length byte and up to 255 bytes in the ANSI
 * code page (256 bytes in all); Integer = int32; Byte = uint8; Date = IEEE
 * double, days since 30 December 1899; Currency = int64 count of
 * ten-thousandths; Reference = 32-bit handle of a host object; file area =
 * 730 bytes the library owns while the family's file is open.
 *
 * On 32-bit Windows the functions are stdcall exports at fixed ordinals; on
 * Linux they are plain C symbols of Export_Economy_RaindanceTarnholme.so.
 */
#ifndef RAINDANCE_TARNHOLME_H
#define RAINDANCE_TARNHOLME_H

#include <stdint.h>

#if defined(_WIN32)
#define RT_CALL __stdcall
#define RT_EXPORT
#else
#define RT_CALL
#define RT_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A Boolean result: 0 is False, 1 is True. */
typedef uint8_t RtBoolean;

/* Bookkeeping record (TBookKeepingVars). */
enum {
  RT_BK_SEPARATOR = 14,                  /* short string, written by SetBookKeepingVars */
  RT_BK_DEPARTMENT_MODE = 270,           /* Byte */
  RT_BK_EXPORT_FOLDER = 3855,            /* short string */
  RT_BK_BUSINESS_DATE = 4488,            /* Date */
  RT_BK_CONTROL_TOTAL = 4496,            /* Currency */
  RT_BK_EXPORT_PROJECT_CODE = 4792,      /* Integer */
  RT_BK_ACCOUNT_NUMBER = 4796,           /* short string */
  RT_BK_EXPORT_ACCOUNT_NUMBER = 5052,    /* short string */
  RT_BK_ACCOUNT_TEXT = 5308,             /* short string */
  RT_BK_DEPARTMENT_NUMBER = 5564,        /* short string */
  RT_BK_EXPORT_DEPARTMENT_NUMBER = 5820, /* short string */
  RT_BK_CODE = 6080,                     /* short string */
  RT_BK_AMOUNT = 6336,                   /* Currency */
  RT_BK_AUX_VALUE = 6344,                /* 8 bytes */
  RT_BK_EXPORT_FILE = 6408,              /* file area */
  RT_BK_RECORD_SIZE = 6408 + 730         /* the least a host may allocate */
};

/* Invoice record (TInvoiceVars). */
enum {
  RT_INV_SEPARATOR = 14,
  RT_INV_EXPORT_FOLDER = 3855,
  RT_INV_BUSINESS_DATE = 4488,
  RT_INV_SESSION_STATE = 4788, /* Reference */
  RT_INV_INVOICE_FLAG = 4792,  /* Byte, written by SetInvoiceVars */
  RT_INV_BILL_NUMBER = 4816,
  RT_INV_HEADER_NUMBER = 4820,
  RT_INV_BOOKING_NUMBER = 6380,
  RT_INV_SKIP_KEY = 6388,
  RT_INV_PAYMENT_DAYS = 6408,
  RT_INV_INVOICE_DATE = 6432,
  RT_INV_NAME_PART1 = 7464,
  RT_INV_NAME_PART2 = 7720,
  RT_INV_ADDRESS_LINE = 7976,
  RT_INV_POSTAL_CODE = 8744,
  RT_INV_CITY = 9000,
  RT_INV_CUSTOMER_TEXT = 9256,
  RT_INV_CUSTOMER_NUMBER_TEXT = 9768,
  RT_INV_CODE_SELECTOR = 12368,
  RT_INV_IDENTITY_NUMBER = 12372,
  RT_INV_EXPORT_FILE = 14948,
  RT_INV_RECORD_SIZE = 14948 + 730
};

enum { RT_FILE_AREA_SIZE = 730, RT_SHORT_STRING_SIZE = 256 };

/* Bookkeeping family, in calling order. `record` is the record's address;
 * `recordRef` the address of the host's variable that holds it. */
RT_EXPORT RtBoolean RT_CALL SetBookKeepingVars(void** recordRef, int32_t ignored); /* @19 */
RT_EXPORT RtBoolean RT_CALL OpenBookKeepingFile(void* record);                     /* @18 */
RT_EXPORT RtBoolean RT_CALL WriteBookKeepingHeader(void* record);                  /* @17 */
RT_EXPORT RtBoolean RT_CALL WriteBookKeepingLine(void* record);                    /* @16 */
RT_EXPORT RtBoolean RT_CALL WriteBookKeepingFooter(void** recordRef);              /* @15 */
RT_EXPORT RtBoolean RT_CALL CloseBookKeepingFile(void* record);                    /* @14 */

/* "." for ",", "," for anything else. */
RT_EXPORT uint16_t RT_CALL GetDecSep(uint16_t separator); /* @13 */

/* Invoice family. */
RT_EXPORT RtBoolean RT_CALL SetInvoiceVars(void** recordRef, int32_t ignored); /* @12 */
RT_EXPORT RtBoolean RT_CALL OpenInvoiceFile(void* record);                     /* @11 */
RT_EXPORT RtBoolean RT_CALL WriteInvoiceHeader(int32_t ignored);               /* @10 */
RT_EXPORT RtBoolean RT_CALL WriteInvoiceLine(void* record);                    /* @9 */
RT_EXPORT RtBoolean RT_CALL WriteInvoiceFooter(int32_t ignored);               /* @8 */
RT_EXPORT RtBoolean RT_CALL CloseInvoiceFile(void* record);                    /* @7 */

/* Customer family: no file; every call returns True at once. */
RT_EXPORT RtBoolean RT_CALL OpenCustomerFile(int32_t ignored);    /* @6 */
RT_EXPORT RtBoolean RT_CALL WriteCustomerHeader(int32_t ignored); /* @5 */
RT_EXPORT RtBoolean RT_CALL WriteCustomerLine(int32_t ignored);   /* @4 */
RT_EXPORT RtBoolean RT_CALL WriteCustomerFooter(int32_t ignored); /* @3 */
RT_EXPORT RtBoolean RT_CALL CloseCustomerFile(int32_t ignored);   /* @2 */

/* Extension of the export table: the host's database session.
 *
 * The invoice record's SessionState field carries the host's open session,
 * on which WriteInvoiceLine reads the invoice's item rows. A host obtains one
 * here: OpenHostSession opens a session on the hotel database of the
 * connection file UserId.Sys (searched beside the host program, beside the
 * library, in the host's parent folder, then in MORVANE_HOME) and stores its
 * reference in *sessionRef; CloseHostSession rolls back whatever the session
 * left open and closes it. On 32-bit Windows the reference is the session
 * object's address; on 64-bit builds a 32-bit handle. The library accepts only
 * references it handed out and has not closed: any other value, 0 included,
 * makes the invoice call fail and log, never touching memory. Both return
 * False after a log line on failure (*sessionRef is then 0). */
RT_EXPORT RtBoolean RT_CALL OpenHostSession(uint32_t* sessionRef); /* @20 */
RT_EXPORT RtBoolean RT_CALL CloseHostSession(uint32_t sessionRef); /* @21 */

/* Pointer types for a host that loads the library at run time. */
typedef RtBoolean(RT_CALL* RtSetVarsFn)(void**, int32_t);
typedef RtBoolean(RT_CALL* RtRecordFn)(void*);
typedef RtBoolean(RT_CALL* RtRecordRefFn)(void**);
typedef RtBoolean(RT_CALL* RtIgnoredFn)(int32_t);
typedef uint16_t(RT_CALL* RtDecSepFn)(uint16_t);
typedef RtBoolean(RT_CALL* RtOpenSessionFn)(uint32_t*);
typedef RtBoolean(RT_CALL* RtCloseSessionFn)(uint32_t);

#ifdef __cplusplus
}
#endif

#endif /* RAINDANCE_TARNHOLME_H */
