#pragma once
// Unit LogMorvaneFX: the record class of the table LogMorvane, the hotel
// database's log: one row per logged event with its time, its user and its
// text.

#include "framework/data/records/base_log_morvane_fx.h"

namespace rt::framework {

class TLogMorvaneFX : public TBaseLogMorvaneFX {
 public:
  explicit TLogMorvaneFX(TComponent* AOwner);
  TLogMorvaneFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TLogMorvaneFX"; }

  // Inserts a log row on AState (the default state when none); its log number.
  static int Log(TXState* AState, db::TDateTime ADateTime, int AUserIDNumber, StringView AText);
};

}  // namespace rt::framework
