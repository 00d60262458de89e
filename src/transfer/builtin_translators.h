// The translations this program has, one object each; the translator registry lists them.
#pragma once

#include "transfer/translator.h"

namespace tessaport {

// The five translation types, in TranslationType order.
const Translator& DataForkTranslator();
const Translator& ResourceForkTranslator();
const Translator& AsciiTextTranslator();
const Translator& MacPaintPcxTranslator();
const Translator& DataAndResourceForksTranslator();

const Translator& MacBinaryTranslator();
const Translator& BinHexTranslator();
const Translator& AppleSingleTranslator();
const Translator& AppleDoubleTranslator();

// The facts of a new Macintosh file from an AppleSingle file or AppleDouble header: as the
// entries give them, with the type and creator of the PC extension's row when there is no
// Finder info, and the Finder flags a new file takes.
MacFileFacts ContainerFacts(const AppleSingleFile& container, const PcFileIn& in);

}  // namespace tessaport
