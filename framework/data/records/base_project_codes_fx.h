#pragma once
// Unit BaseProjectCodesFX: the base of the record class of the table ProjectCodes,
// with its columns in Properties (TProjectCodesAccess).

#include "framework/data/access/project_codes_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseProjectCodesFX : public TBaseRecordFX<TProjectCodesAccess> {
 public:
  explicit TBaseProjectCodesFX(TComponent* AOwner);
  TBaseProjectCodesFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseProjectCodesFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseProjectCodesFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
