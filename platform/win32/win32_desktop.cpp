// The desktop's window metrics and COM for a thread.
#include <windows.h>
#include <objbase.h>

#include "platform/win32/win32_env.h"

namespace rt::platform::win32 {

WindowFrameMetrics Win32Env::FrameMetrics() {
  return {GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CYCAPTION)};
}

bool Win32Env::InitializeCom() {
  // S_FALSE: the thread had COM in this model already; it still counts.
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  return result == S_OK || result == S_FALSE;
}

void Win32Env::UninitializeCom() { CoUninitialize(); }

}  // namespace rt::platform::win32
