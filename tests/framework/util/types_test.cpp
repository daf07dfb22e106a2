/*
 * Tests for the framework's utility types: exception messages, the printf-style FormatText, enum
 * ordinals and text tables, date and time formats built from locale parts, login information with
 * an optional snapshot of earlier values, and the colour helpers. Most checks pin fixed values
 * such as ordinals, table positions, colour constants and exact formatted text. As a result,
 * reordering a declaration or table, or changing a formatting rule, fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/util/color_cl.h"
#include "framework/util/date_time_formats.h"
#include "framework/util/identity_type.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/personel_types.h"
#include "framework/util/system_constants.h"
#include "framework/util/system_types.h"
#include "framework/util/text_format.h"

namespace rt::framework {
namespace {

std::string U8(StringView text) { return ToUtf8(text); }

// --- Exceptions ---------------------------------------------------------------

TEST(MorvaneExceptionTest, MessageIsClassPointOperationColonBlankText) {
  // what() must give the same text as Message in narrow form.
  const EMorvaneException e(u"A", u"B", u"C");
  EXPECT_EQ(U8(e.Message()), "A.B: C");
  EXPECT_STREQ(e.what(), "A.B: C");
}

// Only the third argument is used as a pattern. The class and operation names are copied
// literally, and text inserted from an argument is not scanned again for patterns.
TEST(MorvaneExceptionTest, CreateFmtFormatsOnlyTheText) {
  const auto e =
      EMorvaneException::CreateFmt(u"TXState", u"Get", u"State %s not found after %d tries", {String(u"Night"), 3});
  EXPECT_EQ(U8(e.Message()), "TXState.Get: State Night not found after 3 tries");

  // A percent sign in the class or operation name is never read as a pattern.
  const auto named = EMorvaneException::CreateFmt(u"T%s%d", u"Op%n", u"%s", {String(u"x")});
  EXPECT_EQ(U8(named.Message()), "T%s%d.Op%n: x");

  // Text from an argument is inserted as it is, even when it looks like a pattern.
  const auto inserted = EMorvaneException::CreateFmt(u"C", u"P", u"<%s>", {String(u"%d%s")});
  EXPECT_EQ(U8(inserted.Message()), "C.P: <%d%s>");
}

// Unlike FormatText, which throws FormatError on such mismatches, CreateFmt falls back to the raw
// pattern, so building the exception does not itself fail.
TEST(MorvaneExceptionTest, CreateFmtKeepsTextThatDoesNotFitItsArguments) {
  const auto missing = EMorvaneException::CreateFmt(u"C", u"P", u"%s and %s", {String(u"one")});
  EXPECT_EQ(U8(missing.Message()), "C.P: %s and %s");
  const auto wrongKind = EMorvaneException::CreateFmt(u"C", u"P", u"%d", {String(u"x")});
  EXPECT_EQ(U8(wrongKind.Message()), "C.P: %d");
}

// The derived exception formats its text like CreateFmt and, when caught as the base type, keeps
// its own dynamic type.
TEST(MorvaneExceptionTest, BrokenConnectionIsAFrameworkException) {
  try {
    throw EBrokenConnectionException(u"TDbState", u"ExecSQL", u"link down %d", {10054});
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(U8(e.Message()), "TDbState.ExecSQL: link down 10054");
    EXPECT_NE(dynamic_cast<const EBrokenConnectionException*>(&e), nullptr);
  }
}

// --- Format -----------------------------------------------------------------

struct FormatCase {
  const char16_t* pattern;
  std::vector<FormatArg> args;
  const char* expected;
};

// Worked cases: %.5d pads -42 to five digits after the sign, giving -00042. In %.*d the 4 is taken
// as the precision for 7, giving 0007. %u prints -1 as 4294967295, that is 2^32 - 1. After %1:s
// and %0:s, a plain %s continues with index 1, giving b a b.
TEST(FormatTextTest, FormatsEachTypeAsTheHostPlatformDoes) {
  const std::vector<FormatCase> cases = {
      {u"%s.%s: %s", {u"A", u"B", u"C"}, "A.B: C"},
      {u"100%% %s", {u"sure"}, "100% sure"},
      {u"[%5s|%-5s]", {u"ab", u"cd"}, "[   ab|cd   ]"},
      {u"%.2s", {u"abcdef"}, "ab"},
      {u"%s", {char16_t{u'z'}}, "z"},
      {u"%d %d", {42, -7}, "42 -7"},
      {u"%.5d|%.*d", {-42, 4, 7}, "-00042|0007"},
      {u"%*d", {6, 123}, "   123"},
      {u"%u", {-1}, "4294967295"},
      {u"%x|%.4x", {255, 10}, "FF|000A"},
      {u"%1:s %0:s %s", {u"a", u"b"}, "b a b"},
      {u"%f|%.3f|%.0f", {1.5, -2.0, 2.4}, "1.50|-2.000|2"},
      {u"%n", {1234567.891}, "1,234,567.89"},
      {u"%e", {12345.678}, "1.23456780000000E+004"},
      {u"%.3e", {-0.00012}, "-1.20E-004"},
      {u"%g|%g|%g|%g", {0.1, 100.0, 1e20, 0.00001}, "0.1|100|1E20|0.00001"},
      {u"%g|%g", {0.000001, -123.456}, "1E-6|-123.456"},
      {u"%d", {std::int64_t{-9223372036854775807LL - 1}}, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(FormatText(c.pattern, std::span<const FormatArg>(c.args))), c.expected) << U8(c.pattern);
  }
}

// The first separator is the decimal mark and the second the thousands mark, as 1234.5 becoming 1
// 234,50 shows.
TEST(FormatTextTest, UsesTheSeparatorsItIsGiven) {
  const NumberSeparators swedish{u',', u' '};
  EXPECT_EQ(U8(FormatText(u"%n|%g", {1234.5, 0.25}, swedish)), "1 234,50|0,25");
}

// Each case must throw: a type mismatch either way, including an integer given to %f, too few
// arguments, an unknown conversion, a lone trailing percent sign, %p, and an index past the last
// argument.
TEST(FormatTextTest, RejectsPatternsThatDoNotFit) {
  const std::vector<FormatCase> cases = {
      {u"%d", {u"text"}, ""}, {u"%s", {5}, ""},   {u"%f", {5}, ""}, {u"%s %s", {u"one"}, ""},
      {u"%q", {5}, ""},       {u"abc %", {}, ""}, {u"%p", {5}, ""}, {u"%3:s", {u"a"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(FormatText(c.pattern, std::span<const FormatArg>(c.args)), FormatError) << U8(c.pattern);
  }
}

// --- Enumerations and tables -----------------------------------------------

TEST(SystemTypesTest, ProgramPartsKeepTheirOrdinalsAndTexts) {
  const std::vector<std::pair<TProgramPart, const char*>> parts = {
      {TProgramPart::ppMarketing, "Marketing"},
      {TProgramPart::ppHotelSetup, "Hotel Setup"},
      {TProgramPart::ppAll, "All"},
      {TProgramPart::ppNightAudit, "NightAudit"},
      {TProgramPart::ppUnknown, "Unknown"},
      {TProgramPart::ppNightAuditStub, "MorvaneNALoader"},
  };
  // The texts need not follow the member names.
  for (const auto& [part, text] : parts) EXPECT_EQ(U8(ProgramPartText(part)), text);
  // The ordinals have gaps, so the positions of the members between them matter too.
  EXPECT_EQ(static_cast<int>(TProgramPart::ppHotelSetup), 4);
  EXPECT_EQ(static_cast<int>(TProgramPart::ppNightAudit), 12);
  EXPECT_EQ(static_cast<int>(TProgramPart::ppNightAuditStub), 16);
}

// Inserting a member before any of these shifts its ordinal and fails here.
TEST(SystemTypesTest, OrdinalsFollowTheDeclaredOrder) {
  EXPECT_EQ(static_cast<int>(TCentralOfficeType::cotMPMS), 7);
  EXPECT_EQ(static_cast<int>(TAccessLevel::alNoAccess), 2);
  EXPECT_EQ(static_cast<int>(TDot::dotOutOfOrder), 9);
  EXPECT_EQ(static_cast<int>(TDot::dotNotSalable), 15);
  EXPECT_EQ(static_cast<int>(TReservationStatus::rsNoShow), 8);
  EXPECT_EQ(static_cast<int>(TReservationType::rtNone), 8);
  EXPECT_EQ(static_cast<int>(TUserType::utChannelBooking), 8);
  EXPECT_EQ(static_cast<int>(TLoginError::erMasterPasswordRequired), 5);
  EXPECT_EQ(static_cast<int>(TSelectorAreaFunctions::afExecDummy), 8);
}

TEST(SystemTypesTest, IdentityNamesByType) {
  EXPECT_EQ(U8(IdentityName(TIdentityType::idtAllotment)), "ALLOTMENTIDENTITY");
  EXPECT_EQ(U8(IdentityName(TIdentityType::idtStaff)), "PERSONELIDENTITY");
  EXPECT_EQ(U8(IdentityName(TIdentityType::idtCreditCard)), "Interface.CreditCard.SeqNo");
  // This ordinal, 36, is the one whose bit the set test below expects above bit 31.
  EXPECT_EQ(static_cast<int>(TIdentityType::idtCashBoxXReportPrint), 36);
  EXPECT_EQ(U8(IdentityName(TIdentityType::idtCashBoxXReportPrint)), "CASHBOXXREPORTPRINTIDENTITY");
}

TEST(SystemTypesTest, InstallPackageExtensions) {
  EXPECT_EQ(U8(InstallPackageFileExtension(TInstallPackageFileAttr::ipfaService)), ".exe");
  EXPECT_EQ(U8(InstallPackageFileExtension(TInstallPackageFileAttr::ipfaConfig)), ".config");
  EXPECT_EQ(U8(InstallPackageFileExtension(TInstallPackageFileAttr::ipfaBat)), ".bat");
}

TEST(SystemTypesTest, TextTablesKeepTheirOrder) {
  EXPECT_EQ(U8(kCommandTexts[5]), "Open Folio");
  // Positions 5 and 12 hold the same text, so entries can repeat and only their position tells
  // them apart.
  EXPECT_EQ(U8(kCommandTexts[12]), "Open Folio");
  EXPECT_EQ(U8(kCommandTexts[23]), "Open Course report");
  EXPECT_EQ(U8(kReservationActionTexts[10]), "Cancelling it");
  EXPECT_EQ(U8(kObjectKindTexts[6]), "Attachments");
  EXPECT_EQ(U8(kDocumentDeliveryTexts[8]), "Mail Body");
  EXPECT_EQ(U8(kShortDocumentKindTexts[4]), "P");
}

TEST(SystemTypesTest, EnumSetHoldsOrdinals) {
  TIdentityTypeSet set{TIdentityType::idtBill, TIdentityType::idtCashBoxXReportPrint};
  EXPECT_TRUE(set.Contains(TIdentityType::idtCashBoxXReportPrint));
  EXPECT_FALSE(set.Contains(TIdentityType::idtAllotment));
  // Bit n stands for ordinal n: 36 gives 1 << 36, and the 2 is idtBill's bit at ordinal 1. This
  // needs a 64-bit mask.
  EXPECT_EQ(set.Bits(), (std::uint64_t{1} << 36) | 2u);
  set.Exclude(TIdentityType::idtBill);
  EXPECT_EQ(set, TIdentityTypeSet{TIdentityType::idtCashBoxXReportPrint});
}

// --- Date and time formats ----------------------------------------------------

TEST(DateTimeFormatsTest, ComposedFromTheLocale) {
  // The inputs are the short date, the date separator, the long time and the short time. The
  // day-month forms use the separator with lower-case mm, the combined forms join date and time
  // with a blank, and the compact forms ignore the separator.
  const auto f = TDateTimeFormats::FromLocale({u"yyyy-MM-dd", u'-', u"HH:mm:ss", u"HH:mm"});
  EXPECT_EQ(U8(f.DateFormatShort), "yyyy-MM-dd");
  EXPECT_EQ(U8(f.DateFormatDayMonth), "dd-mm");
  EXPECT_EQ(U8(f.DateFormatDayMonthYear), "dd-mm-yy");
  EXPECT_EQ(U8(f.DateTimeFormatLong), "yyyy-MM-dd HH:mm:ss");
  EXPECT_EQ(U8(f.TimeFormatShort), "HH:mm");
  EXPECT_EQ(U8(f.DateTimeFormatShort), "yyyy-MM-dd HH:mm");
  EXPECT_EQ(U8(f.DateFormatCompact), "yyyymmdd");
  EXPECT_EQ(U8(f.DateFormatCompactDayFirst), "ddmmyyyy");
  // Index 6 of the day names is Sunday and index 0 of the abbreviations is Mon., so both tables
  // start the week on Monday.
  EXPECT_EQ(U8(kDayNames[6]) + U8(kDayAbbreviations[0]) + U8(kMonthNames[11]), "SundayMon.December");
}

// --- Login information ----------------------------------------------------------

TEST(LoginInfoClassTest, OldKeepsThePreviousValues) {
  // With true the object keeps an Old snapshot, one level deep, and each setter first copies the
  // current value into it. After setting 7 and then 9, Old holds 7. A field set only once leaves
  // Old at its default, such as ugNone.
  TLoginInfoClass info(true);
  ASSERT_NE(info.Old(), nullptr);
  EXPECT_EQ(info.Old()->Old(), nullptr);
  info.SetUserId(7);
  info.SetUserId(9);
  EXPECT_EQ(info.UserId(), 9);
  EXPECT_EQ(info.Old()->UserId(), 7);

  info.SetUserLogin(u"anna");
  info.SetUserLogin(u"bo");
  info.SetUserGroup(TUserGroup::ugSupervisor);
  EXPECT_EQ(U8(info.Old()->UserLogin()), "anna");
  EXPECT_EQ(info.Old()->UserGroup(), TUserGroup::ugNone);

  info.ProjectID = 5;
  info.ProjectID = 6;
  // The public field is assigned directly, bypassing the setters, so Old keeps 0.
  EXPECT_EQ(info.Old()->ProjectID, 0);  // not followed by Old
}

TEST(LoginInfoClassTest, WithoutOldTheSettersJustStore) {
  TLoginInfoClass info(false);
  EXPECT_EQ(info.Old(), nullptr);
  info.SetTerminal(u"T1");
  info.SetTerminal(u"T2");
  EXPECT_EQ(U8(info.Terminal()), "T2");
}

// --- Colours ------------------------------------------------------------------

TEST(ColorCLTest, BookingPlanColours) {
  struct Case {
    TDot dot;
    TColor background, text;
  };
  const std::vector<Case> cases = {
      {TDot::dotFree, 0x000000, 0x000000},       {TDot::dotDeparture, 0x40C0FF, 0x000000},
      {TDot::dotOutOfHouse, 0x40C0FF, 0x000000}, {TDot::dotTentative, 0x008000, 0xFFFFFF},
      {TDot::dotDayroom, 0x848284, 0xFFFFFF},    {TDot::dotProvisional, 0x40FF40, 0x000000},
      {TDot::dotConfirmed, 0x00FFFF, 0x000000},  {TDot::dotGuaranteed, 0xC000C0, 0xFFFFFF},
      {TDot::dotInhouse, 0x0000FF, 0xFFFFFF},    {TDot::dotOutOfOrder, 0xFFBB19, 0x000000},
      {TDot::dotLinkedHall, 0x808080, 0xFFFFFF}, {TDot::dotNotSalable, 0x577AB9, 0xFFFFFF},
      {TDot::dotMarkingOOO, 0x800000, 0xFFFFFF}, {TDot::dotOutForService, 0x800000, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    // The case number printed on failure is the dot's ordinal.
    EXPECT_EQ(TColorCL::ResCol(c.dot), c.background) << static_cast<int>(c.dot);
    EXPECT_EQ(TColorCL::ResColFG(c.dot), c.text) << static_cast<int>(c.dot);
  }
  EXPECT_EQ(TColorCL::ReservationStatusToColor(TReservationStatus::rsNoShow), 0xFF0000u);
  EXPECT_EQ(TColorCL::ReservationStatusToColor(TReservationStatus::rsOutOfHouse), 0x40C0FFu);
  EXPECT_EQ(TColorCL::ReservationStatusToColor(TReservationStatus::rsCancelled), 0x000000u);
}

TEST(ColorCLTest, DotNames) {
  EXPECT_EQ(U8(TColorCL::DotToString(TDot::dotDeparture)), "dotDeparture");
  EXPECT_EQ(U8(TColorCL::DotToString(TDot::dotOutOfHouse)), "dotOutOfHouse");
  EXPECT_EQ(U8(TColorCL::DotToString(TDot::dotMarking)), "dotMarking/OOO");
  EXPECT_EQ(U8(TColorCL::DotToString(TDot::dotMarkingOOO)), "dotMarking/OOO");
  for (TDot dot : {TDot::dotFree, TDot::dotOutForService, TDot::dotNotSalable}) {
    // Dots without a name of their own, including the first and last ones checked here, fall back
    // to this text.
    EXPECT_EQ(U8(TColorCL::DotToString(dot)), "dotUnknown!?");
  }
}

TEST(ColorCLTest, ContrastDarkerLighter) {
  EXPECT_EQ(TColorCL::GetContrastingColor(0x00FFFF), 0x000000u);  // yellow
  EXPECT_EQ(TColorCL::GetContrastingColor(0x800000), 0xFFFFFFu);  // navy
  // With blue at zero, red plus green of 255 + 129 = 384 gives black, while 383 gives white.
  EXPECT_EQ(TColorCL::GetContrastingColor(0x0081FF), 0x000000u);  // 255 + 129 = 384
  EXPECT_EQ(TColorCL::GetContrastingColor(0x0080FF), 0xFFFFFFu);  // 383
  // Each channel loses its own percentage: 100 and 200 lose 10 and 20, and 255 loses 25.5, rounded
  // to 26. That gives 5A, B4 and E5. Results clamp at 0, as the 200 percent case shows.
  EXPECT_EQ(TColorCL::Darker(0x64C8FF, 10), 0x5AB4E5u);           // 25.5 off 255 rounds to 26 (even)
  EXPECT_EQ(TColorCL::Darker(0x64C8FF, 200), 0x000000u);
  // Lighter adds the percentage of the distance to 255 and clamps at 255.
  EXPECT_EQ(TColorCL::Lighter(0x000000, 50), 0x808080u);  // 127.5 rounds to 128 (even)
  EXPECT_EQ(TColorCL::Lighter(0x10FF00, 250), 0xFFFFFFu);
}

TEST(ColorCLTest, HexRoundTrip) {
  // The value's low byte comes first in the text, so 0x40C0FF reads FFC040; HexToTColor reverses
  // this and accepts lower case.
  EXPECT_EQ(U8(TColorCL::TColorToHex(0x40C0FF)), "FFC040");
  EXPECT_EQ(TColorCL::HexToTColor(u"FFC040"), 0x40C0FFu);
  EXPECT_EQ(TColorCL::HexToTColor(u"0a0B0c"), 0x0C0B0Au);
  // Anything other than exactly six hex digits fails both the test function and the conversion.
  for (const char16_t* bad : {u"", u"FFC04", u"FFC0400", u"GGGGGG", u" FFC04"}) {
    EXPECT_FALSE(TColorCL::HexToTColorConvertable(bad)) << U8(bad);
    EXPECT_THROW(TColorCL::HexToTColor(bad), EMorvaneException);
  }
}

TEST(ColorCLTest, CenterBitmap) {
  // The rectangle is left, top, right and bottom, so it is 100 by 100. The 10 by 20 bitmap starts
  // at 100 + 90 / 2 = 145 and 50 + 80 / 2 = 90. A bitmap larger than its rectangle gives 0, 0
  // rather than a negative offset.
  EXPECT_EQ(TColorCL::CenterBitmap({10, 20}, {100, 50, 200, 150}), (TPoint{145, 90}));
  EXPECT_EQ(TColorCL::CenterBitmap({300, 300}, {0, 0, 100, 100}), (TPoint{0, 0}));
}

}  // namespace
}  // namespace rt::framework
