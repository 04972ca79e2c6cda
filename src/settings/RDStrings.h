#pragma once

#include "kit/support/SupportDefs.h"

#include <span>

// The interface texts of one language, indexed by string number. No string
// number is defined yet: every text the program shows is written where it is
// shown, so both tables are empty and the language changes nothing on
// screen. The language is still chosen, kept and saved, so a table that
// gains entries later is picked up without touching the settings.
using RDStringTable = std::span<const char* const>;

extern const RDStringTable EnglishStrings;
extern const RDStringTable FrenchStrings;

// The table of the current language; null until a language is selected.
extern const RDStringTable* StringsRsrc;

// Language 1 is French; every other value, 0 included, is English.
inline constexpr int32 RDFrenchLanguage = 1;

// Points StringsRsrc at the table of the language.
void RDSelectStrings(int32 language);
