#pragma once
// Unit HotelSMX: a hotel's name, address and key figures, whichever set-up
// the database runs in. In a multi-hotel (cotMPMS) set-up they come from the
// hotel's customer row in the shared hotel list and the settings of that
// hotel customer; otherwise from the general settings, and the hotel number
// is ignored. A hotel number that is no hotel gives empty texts, 0 and
// false.

#include "platform/text.h"

namespace rt::framework {

class THotelSMX {
 public:
  static constexpr const char16_t* kClassName = u"THotelSMX";
  // The delimiter of the relaxed name: every hotel's name.
  static constexpr const char16_t* kRelaxedDelimiter = u" / ";

  // With ARelaxed an empty name becomes HotelNames(" / ").
  static String HotelName(int AHotelNumber, bool ARelaxed = false);
  // The names of all hotels in the list's order, joined with ADelimiter.
  static String HotelNames(StringView ADelimiter);
  static String Address(int AHotelNumber);
  static String ZipCode(int AHotelNumber);
  static String City(int AHotelNumber);
  // Multi-hotel: the hotel customer's default mail address; with ARelaxed
  // an empty one becomes the general hsEMail.
  static String EmailAddress(int AHotelNumber, bool ARelaxed = false);
  static String PhoneNumber(int AHotelNumber);
  static String CVRNumber(int AHotelNumber);
  static String JournalNumber(int AHotelNumber);
  static int CountryNumber(int AHotelNumber);
  // The code of CountryNumber in the shared country list; empty when unknown.
  static String CountryCode(int AHotelNumber);

  // Multi-hotel: whether the hotel customer's setting reads as an integer
  // (N is 0 when it does not); otherwise the general value, always true.
  static bool GetNumberOfBeds(int AHotelNumber, int& N);
  static bool GetNumberOfConferenceRooms(int AHotelNumber, int& N);
  static bool GetNumberOfConferenceSquareMeters(int AHotelNumber, int& N);
  static bool GetNumberOfConferenceParticipants(int AHotelNumber, int& N);
  static bool GetNumberOfStars(int AHotelNumber, int& N);
  // GetNumberOfBeds, 0 when it fails.
  static int NumberOfBeds(int AHotelNumber);

  // hsHotelCurrency; where that is -1, hsCountryCode.
  static int Currency();
};

}  // namespace rt::framework
