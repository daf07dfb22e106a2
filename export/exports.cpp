// The export table. Every function that does work catches every error, logs
// one line "<what failed> - <reason>" and reports False: nothing crosses the
// library boundary.

#include <exception>

#include "export/RaindanceTarnholme.h"
#include "export/bookkeeping_file.h"
#include "export/export_error.h"
#include "export/host_record.h"
#include "export/host_sessions.h"
#include "export/invoice_file.h"
#include "framework/framework_units.h"
#include "tools/log_file.h"

namespace {

using rt::exporting::BookKeepingRecord;
using rt::exporting::InvoiceRecord;

// Runs one export's work with every exception caught. The lambda's bool becomes the RtBoolean; any
// throw is logged as the failure text followed by the reason, and the call reports 0.
template <typename Work>
RtBoolean Guarded(const char16_t* failure, Work&& work) noexcept {
  try {
    // The framework starts at the first call that does work: the earliest
    // moment outside the system's loader.
    rt::framework::FrameworkUnits().Start();
    return work() ? 1 : 0;
  } catch (const std::exception& e) {
    // what() supplies the reason for HostRecordError, ExportError and platform errors alike.
    rt::tools::LogErrorWithReason(failure, e.what());
  } catch (...) {
    rt::tools::LogErrorWithReason(failure, "Unknown error");
  }
  return 0;
}

}  // namespace

extern "C" {

RT_EXPORT RtBoolean RT_CALL SetBookKeepingVars(void** recordRef, int32_t /*ignored*/) {
  return Guarded(u"Error : Cannot set BookKeepingVars for RaindanceTarnholme. - ", [&] {
    // The record is reached through a pointer to the record pointer; a nil reference or nil record
    // throws HostRecordError, which is logged.
    BookKeepingRecord record = BookKeepingRecord::FromReference(recordRef);
    rt::exporting::bookkeeping::SetVars(record);
    return true;
  });
}

RT_EXPORT RtBoolean RT_CALL OpenBookKeepingFile(void* record) {
  return Guarded(u"Error : Cannot create Bookkeeping Export File for RaindanceTarnholme. - ", [&] {
    // A nil record address throws in the view's constructor, and the call reports False.
    BookKeepingRecord view(record);
    rt::exporting::bookkeeping::Open(view);
    return true;
  });
}

RT_EXPORT RtBoolean RT_CALL WriteBookKeepingHeader(void* record) {
  return Guarded(u"Error : Cannot write RaindanceTarnholme Header. - ", [&] {
    BookKeepingRecord view(record);
    rt::exporting::bookkeeping::WriteHeader(view);
    return true;
  });
}

RT_EXPORT RtBoolean RT_CALL WriteBookKeepingLine(void* record) {
  return Guarded(u"Error : Cannot write RaindanceTarnholme Line. - ", [&] {
    BookKeepingRecord view(record);
    rt::exporting::bookkeeping::WriteLine(view);
    return true;
  });
}

RT_EXPORT RtBoolean RT_CALL WriteBookKeepingFooter(void** recordRef) {
  return Guarded(u"Error : Cannot write RaindanceTarnholme Footer. - ", [&] {
    BookKeepingRecord record = BookKeepingRecord::FromReference(recordRef);
    // The footer's own result passes through, which is true even when its balancing line could not
    // be written.
    return rt::exporting::bookkeeping::WriteFooter(record);
  });
}

RT_EXPORT RtBoolean RT_CALL CloseBookKeepingFile(void* record) {
  return Guarded(u"Error : Cannot close RaindanceTarnholme Bookkeeping Export File. - ", [&] {
    BookKeepingRecord view(record);
    // On the month's last day this is the merge's result.
    return rt::exporting::bookkeeping::Close(view);
  });
}

// Returns the other of the two separators: a comma gives a period, and any other character gives a
// comma.
RT_EXPORT uint16_t RT_CALL GetDecSep(uint16_t separator) { return separator == u',' ? u'.' : u','; }

RT_EXPORT RtBoolean RT_CALL SetInvoiceVars(void** recordRef, int32_t /*ignored*/) {
  return Guarded(u"Error : Cannot set InvoiceVars for RaindanceTarnholme. - ", [&] {
    InvoiceRecord record = InvoiceRecord::FromReference(recordRef);
    // Stores the quote-comma-quote separator and clears the invoice flag.
    record.SetSeparator();
    record.SetInvoiceFlag(0);
    return true;
  });
}

RT_EXPORT RtBoolean RT_CALL OpenInvoiceFile(void* record) {
  return Guarded(u"Error : Cannot create Invoice Export File for RaindanceTarnholme. - ", [&] {
    InvoiceRecord view(record);
    rt::exporting::invoice::Open(view);
    return true;
  });
}

// The invoice file has no header or footer record: these calls report True without doing any work
// and without starting the framework.
RT_EXPORT RtBoolean RT_CALL WriteInvoiceHeader(int32_t /*ignored*/) { return 1; }

RT_EXPORT RtBoolean RT_CALL WriteInvoiceLine(void* record) {
  return Guarded(u"Error : Cannot write RaindanceTarnholme Invoice Line. - ", [&] {
    InvoiceRecord view(record);
    // A false from the line writer, such as from its item rows, reports False without a log line.
    return rt::exporting::invoice::WriteLine(view);
  });
}

RT_EXPORT RtBoolean RT_CALL WriteInvoiceFooter(int32_t /*ignored*/) { return 1; }

RT_EXPORT RtBoolean RT_CALL CloseInvoiceFile(void* record) {
  return Guarded(u"Error : Cannot close RaindanceTarnholme Invoice Export File. - ", [&] {
    InvoiceRecord view(record);
    rt::exporting::invoice::Close(view);
    return true;
  });
}

// No customer file is written: each customer call reports True.
RT_EXPORT RtBoolean RT_CALL OpenCustomerFile(int32_t /*ignored*/) { return 1; }
RT_EXPORT RtBoolean RT_CALL WriteCustomerHeader(int32_t /*ignored*/) { return 1; }
RT_EXPORT RtBoolean RT_CALL WriteCustomerLine(int32_t /*ignored*/) { return 1; }
RT_EXPORT RtBoolean RT_CALL WriteCustomerFooter(int32_t /*ignored*/) { return 1; }
RT_EXPORT RtBoolean RT_CALL CloseCustomerFile(int32_t /*ignored*/) { return 1; }

RT_EXPORT RtBoolean RT_CALL OpenHostSession(uint32_t* sessionRef) {
  // Zeroed before any work, so a failed open leaves 0, a value ResolveHostSession always refuses.
  if (sessionRef != nullptr) *sessionRef = 0;
  return Guarded(u"Error : Cannot open host session for RaindanceTarnholme. - ", [&] {
    // Thrown inside the guard, so a nil address is logged and reported False.
    if (sessionRef == nullptr) throw rt::exporting::ExportError("The reference's address is nil");
    *sessionRef = rt::exporting::OpenHostSession();
    return true;
  });
}

RT_EXPORT RtBoolean RT_CALL CloseHostSession(uint32_t sessionRef) {
  return Guarded(u"Error : Cannot close host session for RaindanceTarnholme. - ", [&] {
    // An unknown or already closed reference throws, is logged, and the call reports False.
    rt::exporting::CloseHostSession(sessionRef);
    return true;
  });
}

}  // extern "C"
