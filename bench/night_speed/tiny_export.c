/* The floor of the load row: a C shared object with nothing but the
 * library's first call, SetBookKeepingVars, doing what that call leaves in
 * the record (the separator). Loading, calling and unloading it is what the
 * system's loader costs by itself. */

#include <string.h>

#include "export/RaindanceTarnholme.h"

RT_EXPORT RtBoolean RT_CALL SetBookKeepingVars(void** recordRef, int32_t ignored) {
  static const char separator[] = "\",\"";
  unsigned char* field;
  (void)ignored;
  if (recordRef == NULL || *recordRef == NULL) return 0;
  field = (unsigned char*)*recordRef + RT_BK_SEPARATOR;
  field[0] = (unsigned char)(sizeof separator - 1);
  memcpy(field + 1, separator, sizeof separator - 1);
  return 1;
}
