// The test of one record against one line, which every faster way of finding references must
// agree with.
#ifndef DEADSYM_ANALYSIS_IS_REFERENCE_H_
#define DEADSYM_ANALYSIS_IS_REFERENCE_H_

#include <string_view>

#include "text/match.h"

namespace deadsym {

// Whether `text` references a symbol called `name`: the name occurs in it with case counting,
// and some occurrence, in any case, is followed by the end of the text or a word delimiter.
// With `isLabel`, a text whose first exact occurrence is followed by ':' defines the label and
// does not reference it. With WordRule::kMasm, an occurrence must stand whole by that rule.
bool isReference(std::string_view text, std::string_view name, bool isLabel,
                 WordRule rule = WordRule::kPlain);

}  // namespace deadsym

#endif  // DEADSYM_ANALYSIS_IS_REFERENCE_H_
