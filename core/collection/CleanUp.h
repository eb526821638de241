#pragma once
// The candidate list clean-up.

#include <string>
#include <vector>

namespace korimba {

class CandidateList;
class ExtraEndings;

/// One pass over `entries`: at each position j, first the entry after j is
/// removed when it equals entry j exactly; then entry j is removed when it
/// fails kept_by_clean_up, and the entry that moves up into j is not tested in this
/// pass. Linear: the survivors are copied forward once.
/// A run's extra endings, where given, are kept as the keep list's are.
void clean_up_pass(std::vector<std::string>& entries, const ExtraEndings* extra = nullptr);

/// Exactly three passes, no more: runs of up to eight equal entries shrink to
/// one, and what three passes leave in place stays.
void clean_up(CandidateList& list, const ExtraEndings* extra = nullptr);

}  // namespace korimba
