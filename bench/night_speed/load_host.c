/* The load row's host: a plain C program, as the night audit is no C++
 * program, so that loading the library also counts loading whatever C++
 * runtime and other libraries it needs. Loads the library, makes the first
 * call that does work (SetBookKeepingVars, which starts the framework) and
 * unloads it, with callgrind counting only that part.
 *
 *   night_speed_load_host LIBRARY
 */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "export/RaindanceTarnholme.h"

#if defined(RT_HAVE_CALLGRIND)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

static uint8_t record[RT_BK_RECORD_SIZE];

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  void* recordRef = record;
  const char* loadError = NULL;
  int found = 0;
  RtBoolean result = 0;
  CALLGRIND_START_INSTRUMENTATION;
  void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (handle != NULL) {
    RtSetVarsFn setVars;
    void* symbol = dlsym(handle, "SetBookKeepingVars");
    memcpy(&setVars, &symbol, sizeof setVars);
    if (symbol != NULL) {
      found = 1;
      result = setVars(&recordRef, 0);
    }
    dlclose(handle);
  } else {
    loadError = dlerror();
  }
  CALLGRIND_STOP_INSTRUMENTATION;
  if (handle == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], loadError != NULL ? loadError : "unknown reason");
    return 1;
  }
  if (!found) {
    fprintf(stderr, "%s has no SetBookKeepingVars\n", argv[1]);
    return 1;
  }
  /* What SetBookKeepingVars leaves in the record's separator field. */
  if (result != 1 || record[RT_BK_SEPARATOR] != 3 || memcmp(record + RT_BK_SEPARATOR + 1, "\",\"", 3) != 0) {
    fprintf(stderr, "SetBookKeepingVars of %s returned %d and left no separator\n", argv[1], (int)result);
    return 1;
  }
  return 0;
}
