#pragma once
// The empty common base of the framework's stateless utility classes
// (TString, TFileCL, TWin32CL, TColorCL, ...). Their operations are all static;
// nothing ever makes an instance.

namespace rt::framework {

class TBaseCL {
 protected:
  TBaseCL() = delete;
};

}  // namespace rt::framework
