// --crs: the projection as a coordinate reference system of a GIS (an
// authority code, WKT, PROJJSON, a PROJ string or a file holding one), and
// `albers info`, which writes any definition in those forms.
#pragma once

#include <string>

#include "definition.h"
#include "gis/crs.h"

namespace CLI {
class App;
}

namespace albers::cli {

/// AddCrsOption: declares --crs SPEC, stored in a.crs.
void AddCrsOption(CLI::App& app, DefinitionArgs& a);

/// ReadCrsOption: the system of --crs, with the checks of a whole
/// definition (RefuseSeparateOptions, WholeDefinition); its notes go to
/// standard error once.  Throws CLI::ValidationError("--crs", ...) with
/// read_crs's message for anything read_crs refuses.
CrsDefinition ReadCrsOption(const DefinitionArgs& a);

/// FromCrs: the command's definition of --crs.
Definition FromCrs(const DefinitionArgs& a);

/// The --format option of info and suggest: proj, wkt2, esri, projjson.
void AddFormatOption(CLI::App& app, std::string& format, const std::string& what);

/// The help text's paragraphs on the forms --crs reads in this build and
/// on axis order, each line ending in a newline.
std::string CrsFooter();

/// RunInfo: `albers info`, given its own arguments (argv[0] is "info").
/// Exit status: 0 written; 2 a usage error (nothing written).
int RunInfo(int argc, char** argv);

}  // namespace albers::cli
