/*
 * Compares a name with a '?'/'*' pattern in one forward pass, retrying from the last '*' whenever
 * characters disagree.
 */
#include "platform/wildcard.h"

namespace rt::platform {

bool MatchesWildcard(StringView name, StringView pattern) {
  // Greedy matching with one back-track point: the last '*' seen.
  std::size_t n = 0, p = 0;
  std::size_t starP = StringView::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != StringView::npos) {
      // On a mismatch after a star, that star takes one more name character. For name "ab" and
      // pattern "*b", the retry restarts at n=1, p=1, which then matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace rt::platform
