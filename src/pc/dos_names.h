// DOS file names: the 8.3 rule, short aliases for host names that break it,
// and wildcard matching.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// True for a name DOS accepts as it is: 1-8 characters, optionally a dot and
// 1-3 more, none of them forbidden. Case does not matter.
bool IsValidShortName(std::string_view name);

std::string UpperAscii(std::string_view text);

// Gives each host name of one directory its DOS name. Names that are valid
// 8.3 keep their upper-case form; the rest (and later names that clash with
// an earlier one in all but case) get BASI~XYZ.EXT aliases: four characters
// of the name, a tilde and three characters of a hash of the whole name. An
// alias depends on its own name (and, after a rare hash collision, on the
// other names), so listings agree and other entries coming and going leave
// it alone.
// Returns DOS names in the order of `host_names`.
std::vector<std::string> AssignShortNames(const std::vector<std::string>& host_names);

// DOS wildcard match of an 8.3 name against a pattern with * and ?. The base
// and extension are matched separately, as DOS does; "*" alone matches every
// name.
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace pc
