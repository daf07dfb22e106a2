// A stand-in library that exports the customer family and GetDecSep only, so
// the loader's report of missing exports can be seen.

#include "export/RaindanceTarnholme.h"

extern "C" {
RT_EXPORT uint16_t RT_CALL GetDecSep(uint16_t separator) { return separator; }
RT_EXPORT RtBoolean RT_CALL OpenCustomerFile(int32_t) { return 1; }
RT_EXPORT RtBoolean RT_CALL WriteCustomerHeader(int32_t) { return 1; }
RT_EXPORT RtBoolean RT_CALL WriteCustomerLine(int32_t) { return 1; }
RT_EXPORT RtBoolean RT_CALL WriteCustomerFooter(int32_t) { return 1; }
RT_EXPORT RtBoolean RT_CALL CloseCustomerFile(int32_t) { return 1; }
}
