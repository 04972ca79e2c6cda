/*
 * Holds one empty table per language and repoints the shared pointer between them.
 */
#include "settings/RDStrings.h"

const RDStringTable EnglishStrings {};
const RDStringTable FrenchStrings {};

const RDStringTable* StringsRsrc = nullptr;

void RDSelectStrings(int32 language)
{
    StringsRsrc = language == RDFrenchLanguage ? &FrenchStrings : &EnglishStrings;
}
