// albers suggest: the Albers definition for a region, with its largest
// scale error, that of the one-sixth rule, and optionally a map.
#pragma once

namespace albers::cli {

/// RunSuggest: the subcommand, given its own arguments (argv[0] is
/// "suggest").  Exit status: 0 done; 1 the map could not be written; 2 a
/// usage error or a region without a cone (message on standard error).
int RunSuggest(int argc, char** argv);

}  // namespace albers::cli
